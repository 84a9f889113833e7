#pragma once
// A credit pack in the shop: pays its price, then the shop grants the reward and stores both.
#include "shop/ui_purchase_item.h"

class UiPurchaseCredit : public UiPurchaseItem {
 public:
  void Initialize(std::shared_ptr<const DataStoreItem> item) override;
  void BuyItemCredits() override;
  void BuyItemPremiumCredits() override;

 private:
  void PayAndGrant(bool premium);
};
