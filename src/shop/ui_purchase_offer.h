#pragma once
// An offer in the shop: shown like any item; buying one grants nothing and costs nothing.
#include "engine/ref.h"
#include "shop/ui_purchase_item.h"

class UiPurchaseOffer : public UiPurchaseItem {
 public:
  Ref<Label> timeexpires;  // the offer's expiry, for the scene to fill

  void Initialize(std::shared_ptr<const DataStoreItem> item) override;

  static void Describe(TypeBuilder<UiPurchaseOffer>& t);
};
