#pragma once
// A skin in the shop: shows the die look's picture and price, buys it, and once owned offers to use
// it ("use") or says it is in use ("using"). Follows every skin chosen anywhere while enabled.
#include "engine/callback.h"
#include "engine/ref.h"
#include "shop/ui_purchase_item.h"

class UiPurchaseSkin : public UiPurchaseItem {
 public:
  Ref<Sprite> typeelement;
  Ref<Object> btncostAvailable;
  Ref<Object> btnuseAvailable;
  Ref<Object> ranklocker;
  Ref<Label> rankrequtext;

  void Initialize(std::shared_ptr<const DataStoreItem> item) override;
  void Reinitialize() override;
  // An owned skin is chosen instead of bought: nothing is paid.
  void Buy() override;
  void BuyItemCredits() override;
  void BuyItemPremiumCredits() override;
  // After `chosen` was chosen: "using" when this widget's skin is the one in use, "use" when it is
  // owned but not in use; a skin not owned keeps its price.
  void UseSkin(UiPurchaseSkin& chosen);

  static void Describe(TypeBuilder<UiPurchaseSkin>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void PayAndGrant(bool premium);
  Subscription skinSelected_;
};
