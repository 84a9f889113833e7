/*
 * Runs one skin's entry in the shop, from showing it to buying it and choosing it once owned.
 * Initialize and Reinitialize let the base fill the widget, apply the rank lock and end with
 * UseSkin, which rewrites the price label for an owned skin. Buy chooses an owned skin through
 * GameDataManager and leaves any other to the base, while both payment methods meet in
 * PayAndGrant. While enabled, the widget also runs UseSkin whenever OnSkinSelect is raised.
 */
#include "shop/ui_purchase_skin.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "profile/data_skin.h"
#include "profile/game_data_manager.h"
#include "shop/shop_manager.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

void UiPurchaseSkin::OnEnabled() {
  if (dataitem) {
    Reinitialize();
    UiPurchaseItem::OnEnabled();
  }
  // Subscribes even without an item, so a widget that gets its item later still follows choices.
  // The callback holds a bare this, so skinSelected_ has to be reset when the widget is disabled.
  if (auto* data = GameDataManager::Instance())
    skinSelected_ = data->OnSkinSelect.Subscribe([this](UiPurchaseSkin& chosen) { UseSkin(chosen); });
}

void UiPurchaseSkin::OnDisabled() {
  // At shutdown the manager may be gone first; its subscription then has nothing left to remove.
  if (GameDataManager::Instance()) skinSelected_.Reset();
}

void UiPurchaseSkin::Initialize(std::shared_ptr<const DataStoreItem> item) {
  UiPurchaseItem::Initialize(std::move(item));
  Log::Info("Override + Base is working");
  ApplyRankLock(ranklocker, rankrequtext);
  // Runs last, so that for an owned skin "use" or "using" replaces whatever the price label held
  // before.
  UseSkin(*this);
}

void UiPurchaseSkin::Reinitialize() {
  // The qualified call skips this class's own Initialize, which would apply the lock and UseSkin a
  // second time.
  UiPurchaseItem::Initialize(dataitem);
  ApplyRankLock(ranklocker, rankrequtext);
  UseSkin(*this);
  Log::Info("Override + Base is working");
}

void UiPurchaseSkin::UseSkin(UiPurchaseSkin& chosen) {
  auto* data = GameDataManager::Instance();
  auto* skin = ItemAs<DataSkin>();
  if (!data || !skin || !data->dataPlayer.isSkinPurchased(*skin)) return;
  Log::Info((chosen.dataitem ? chosen.dataitem->id : std::string()) + "is equal to " + skin->id);
  // The label follows the player's currentskin; `chosen` only reaches the log. currentskin
  // therefore has to be updated before OnSkinSelect is raised, or the labels show the previous
  // choice.
  if (data->dataPlayer.currentskin == skin->id) {
    if (price) price->SetText("using");
    Log::Info("is equal to Using");
  } else {
    if (price) price->SetText("use");
    Log::Info("is equal to Use");
  }
}

void UiPurchaseSkin::Buy() {
  auto* data = GameDataManager::Instance();
  auto* skin = ItemAs<DataSkin>();
  if (data && skin && data->dataPlayer.isSkinPurchased(*skin)) {
    data->UpdateCurrentSkin(*this, *skin);
    return;
  }
  UiPurchaseItem::Buy();
}

void UiPurchaseSkin::BuyItemCredits() { PayAndGrant(false); }
void UiPurchaseSkin::BuyItemPremiumCredits() { PayAndGrant(true); }

// A skin already owned is not sold again: the shop tells it (OnCancelPurchase) and nothing is paid.
void UiPurchaseSkin::PayAndGrant(bool premium) {
  auto* skin = ItemAs<DataSkin>();
  auto* shop = ShopManager::Instance();
  if (!skin || !shop) {
    Log::Error("Skin purchase without a skin or a shop");
    return;
  }
  if (shop->CheckItemisPurchased(*skin)) {
    shop->BuyItem(*skin);
    return;
  }
  // Payment comes before the grant: when PayPrice returns false, the skin is not handed over.
  if (!PayPrice(premium)) return;
  shop->BuyItem(*skin);
  Log::Info((premium ? "I'm Paying wiht Premium credits:  " : "I'm Paying wiht credits:  ") + skin->id);
}

void UiPurchaseSkin::Describe(TypeBuilder<UiPurchaseSkin>& t) {
  t.Field("typeelement", &UiPurchaseSkin::typeelement)
      .Field("btncostAvailable", &UiPurchaseSkin::btncostAvailable)
      .Field("btnuseAvailable", &UiPurchaseSkin::btnuseAvailable)
      .Field("ranklocker", &UiPurchaseSkin::ranklocker)
      .Field("rankrequtext", &UiPurchaseSkin::rankrequtext);
}
