/*
 * Fills a shop entry's widgets from its store item and carries a purchase from the press to the
 * payment. Buy() takes nothing itself: it compares rank and balance, and on success raises a hook
 * whose bound handlers go on to BuyItemCredits or BuyItemPremiumCredits. Kinds that charge call
 * PayPrice there, which repeats the comparison before it takes the amount. Display, check and
 * payment all work from the one item in dataitem, while rank and balances are read afresh from
 * GameDataManager.
 */
#include "shop/ui_purchase_item.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/translation.h"
#include "profile/game_data_manager.h"
#include "shop/amounts.h"
#include "shop/in_game_notifications_manager.h"
#include "shop/panel_shop.h"
#include "shop/shop_manager.h"
#include "shop/store_items.h"
#include "shop/ui_confirm_purchase.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

// Initialize is virtual, so a derived kind redraws its own parts too when the widget is enabled
// again.
void UiPurchaseItem::OnEnabled() {
  if (dataitem) Initialize(dataitem);
}

// A null item is ignored and the widget keeps the one it had. The id is logged before the move,
// which leaves `item` empty.
void UiPurchaseItem::Initialize(std::shared_ptr<const DataStoreItem> item) {
  if (!item) return;
  Log::Info(item->id);
  dataitem = std::move(item);
  ShowItem();
}

void UiPurchaseItem::Reinitialize() {
  if (dataitem) ShowItem();
}

// Needs dataitem to be set, which both callers check. Widgets the scene left unset are skipped.
void UiPurchaseItem::ShowItem() {
  if (spriteImagename) spriteImagename->spriteName = dataitem->spritename;
  if (nameitem) nameitem->SetText(dataitem->nameitem);
  if (description) description->SetText(dataitem->description);
  if (price)
    price->SetText(dataitem->isPremiumPrice ? Phrase(" (pc) %s", {ShortestReal(dataitem->price)})
                                            : Phrase(" (c)%s", {ShortestReal(dataitem->price)}));
}

// Meeting the requirement exactly is enough: with rank 5 required, rank 4 shows the lock and rank
// 5 hides it. Unlocking leaves the text as it was.
void UiPurchaseItem::ApplyRankLock(Object* locker, Label* text) const {
  auto* data = GameDataManager::Instance();
  if (!data || !dataitem) return;
  if (data->dataPlayer.rank < dataitem->rankrequirement) {
    if (text) text->SetText(Phrase("Rank %d is required", {dataitem->rankrequirement}));
    if (locker) locker->SetActive(true);
  } else if (locker) {
    locker->SetActive(false);
  }
}

void UiPurchaseItem::PreBuy() {
  // Recorded before the hook is raised, so its handlers already find this widget in lastShopItem.
  if (auto* panel = PanelShop::Instance()) panel->lastShopItem = this;
  OnPreBuyClicked.Raise();
}

void UiPurchaseItem::OpenConfirmationPanel() {
  Log::Info("WTF Why this is not working? ");
  auto* panel = PanelShop::Instance();
  if (!panel) return;
  // Filled before it is shown, so the panel opens with this item's details. Without a
  // UiConfirmPurchase on it the panel is shown all the same.
  if (auto* confirm = panel->confirmPanel ? panel->confirmPanel->GetComponent<UiConfirmPurchase>() : nullptr)
    confirm->Initialize(*this);
  panel->ShowConfirmPanel();
}

void UiPurchaseItem::Buy() {
  auto* data = GameDataManager::Instance();
  if (!data || !dataitem) return;
  const DataPlayer& player = data->dataPlayer;
  const int cost = WholeAmount(dataitem->price);
  // Rank is tested first, so a player short of both rank and credits is told about the rank alone.
  if (player.rank < dataitem->rankrequirement) {
    OnInsuifficentRank.Raise();
    ShowNoRank();
    return;
  }
  if (dataitem->isPremiumPrice) {
    if (player.premiumcredits >= cost) {
      Log::Info("YES Player CREDIT " + std::to_string(player.premiumcredits) + "Item PRice CREDIT " +
                std::to_string(cost));
      OnPremiumCreditPurchase.Raise();
    } else {
      Log::Info("NO Player CREDIT " + std::to_string(player.premiumcredits) + "NO PRice CREDIT " +
                std::to_string(cost));
      OnInsuifficentCredit.Raise();
      ShowNoCredits();
    }
    return;
  }
  // A balance equal to the cost is enough: 50 credits pay for an item costing 50.
  if (player.credits >= cost) {
    Log::Info("YES Player CREDIT " + std::to_string(player.credits) + "Item CREDIT PRice" + std::to_string(cost));
    OnCreditPurchase.Raise();
  } else {
    Log::Info("NO CREDIT " + std::to_string(player.credits) + "NO CREDIT " + std::to_string(cost));
    ShowNoCredits();
  }
}

// Grants without taking the price; a kind that charges overrides this and calls PayPrice before
// the grant.
void UiPurchaseItem::BuyItemCredits() {
  if (!dataitem) return;
  if (auto* shop = ShopManager::Instance()) shop->BuyItem(*dataitem);
  Log::Info("Is buying: " + dataitem->id + " With this PCredits" + ShortestReal(dataitem->price));
}

// Goes through the virtual BuyItemCredits, so a kind that overrides just that one covers both
// currencies.
void UiPurchaseItem::BuyItemPremiumCredits() { BuyItemCredits(); }

// `premium` picks the balance and dataitem->isPremiumPrice is not consulted, so the caller must
// pass the flag that fits the item. A negative cost is refused because paying it would add to the
// balance: -5 would become UpdateCredits(5).
bool UiPurchaseItem::PayPrice(bool premium) {
  auto* data = GameDataManager::Instance();
  if (!data || !dataitem) return false;
  const DataPlayer& player = data->dataPlayer;
  const int cost = WholeAmount(dataitem->price);
  const int balance = premium ? player.premiumcredits : player.credits;
  // The check in Buy() comes first in the scene's wiring; this one holds for any other caller.
  if (player.rank < dataitem->rankrequirement || balance < cost || cost < 0) {
    Log::Warning("Purchase refused, not affordable: " + dataitem->id);
    return false;
  }
  if (premium) {
    PayPremiumCredit(cost);
  } else {
    PayCredit(cost);
  }
  return true;
}

// Takes the amount unchecked; the rank and balance test is in PayPrice.
void UiPurchaseItem::PayCredit(int cost) {
  if (auto* data = GameDataManager::Instance()) data->UpdateCredits(-cost);
  Log::Info("Im Paying " + std::to_string(cost));
}

void UiPurchaseItem::PayPremiumCredit(int cost) {
  if (auto* data = GameDataManager::Instance()) data->UpdatePremiumCredits(-cost);
  Log::Info("Im Paying premium " + std::to_string(cost));
}

void UiPurchaseItem::ShowNoCredits() {
  if (auto* messages = InGameNotificationsManager::Instance()) messages->Play(messages->MessageInsufficentCredits);
}

void UiPurchaseItem::ShowNoRank() {
  if (auto* messages = InGameNotificationsManager::Instance()) messages->Play(messages->MessageInsufficentRank);
}

// PayCredit and PayPremiumCredit are no operations of the scene: a price is only taken by a purchase.
void UiPurchaseItem::Describe(TypeBuilder<UiPurchaseItem>& t) {
  // Given a getter and no setter; it yields a JSON null while no item is held.
  t.Property("dataitem", [](const UiPurchaseItem& w) { return w.dataitem ? ItemJson(*w.dataitem) : nlohmann::json(); })
      .Field("spriteImagename", &UiPurchaseItem::spriteImagename)
      .Field("nameitem", &UiPurchaseItem::nameitem)
      .Field("price", &UiPurchaseItem::price)
      .Field("description", &UiPurchaseItem::description)
      .Hook("OnCreditPurchase", &UiPurchaseItem::OnCreditPurchase)
      .Hook("OnPremiumCreditPurchase", &UiPurchaseItem::OnPremiumCreditPurchase)
      .Hook("OnInsuifficentCredit", &UiPurchaseItem::OnInsuifficentCredit)
      .Hook("OnInsuifficentRank", &UiPurchaseItem::OnInsuifficentRank)
      .Hook("OnPreBuyClicked", &UiPurchaseItem::OnPreBuyClicked)
      .Op("Reinitialize", &UiPurchaseItem::Reinitialize)
      .Op("PreBuy", &UiPurchaseItem::PreBuy)
      .Op("Buy", &UiPurchaseItem::Buy)
      .Op("BuyItemCredits", &UiPurchaseItem::BuyItemCredits)
      .Op("BuyItemPremiumCredits", &UiPurchaseItem::BuyItemPremiumCredits)
      .Op("OpenConfirmationPanel", &UiPurchaseItem::OpenConfirmationPanel)
      .Op("ShowNoCredits", &UiPurchaseItem::ShowNoCredits)
      .Op("ShowNoRank", &UiPurchaseItem::ShowNoRank);
}
