#include "shop/ui_purchase_credit.h"

#include "engine/log.h"
#include "profile/data_credits.h"
#include "shop/shop_manager.h"

void UiPurchaseCredit::Initialize(std::shared_ptr<const DataStoreItem> item) {
  UiPurchaseItem::Initialize(std::move(item));
  Log::Info("Override + Base is working");
}

void UiPurchaseCredit::BuyItemCredits() { PayAndGrant(false); }
void UiPurchaseCredit::BuyItemPremiumCredits() { PayAndGrant(true); }

// Payment first and the grant's store after it, so a stored record never holds a reward unpaid.
void UiPurchaseCredit::PayAndGrant(bool premium) {
  auto* credit = ItemAs<DataCredits>();
  auto* shop = ShopManager::Instance();
  if (!credit || !shop) {
    Log::Error("Credit purchase without a credit item or a shop");
    return;
  }
  if (PayPrice(premium)) shop->BuyItem(*credit);
}
