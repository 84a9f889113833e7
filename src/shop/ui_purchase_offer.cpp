/*
 * Hands an offer to the base item widget, logs the id of the item held afterwards, and registers
 * the expiry label for scenes.
 */
#include "shop/ui_purchase_offer.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "toolkit/label.h"

void UiPurchaseOffer::Initialize(std::shared_ptr<const DataStoreItem> item) {
  UiPurchaseItem::Initialize(std::move(item));
  if (dataitem) Log::Info(dataitem->id);
}

void UiPurchaseOffer::Describe(TypeBuilder<UiPurchaseOffer>& t) {
  t.Field("timeexpires", &UiPurchaseOffer::timeexpires);
}
