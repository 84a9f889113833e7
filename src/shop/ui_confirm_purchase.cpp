/*
 * Fills the purchase confirmation from one shop widget and hands the confirmed purchase back to
 * that widget. Initialize keeps the widget in item and writes its name, picture, price and
 * question; for a skin the player owns, UseSkin then replaces the price and question with wording
 * about using it. While enabled, a skin selection announced by the game data manager runs UseSkin
 * again.
 */
#include "shop/ui_confirm_purchase.h"

#include "engine/registry.h"
#include "engine/translation.h"
#include "profile/data_skin.h"
#include "profile/game_data_manager.h"
#include "shop/amounts.h"
#include "shop/ui_purchase_skin.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

void UiConfirmPurchase::OnEnabled() {
  if (auto* data = GameDataManager::Instance())
    skinSelected_ = data->OnSkinSelect.Subscribe([this](UiPurchaseSkin& chosen) { UseSkin(chosen); });
}

void UiConfirmPurchase::OnDisabled() {
  if (GameDataManager::Instance()) skinSelected_.Reset();
}

void UiConfirmPurchase::Ask(const char* question, const char* button) {
  if (title) title->SetText(question);
  if (buyLabel) buyLabel->SetText(button);
}

void UiConfirmPurchase::Initialize(UiPurchaseItem& itemStore) {
  // Stored before the data check, so Buy and ReinitializeItem act on this widget even if it has no
  // data item and the texts stay as they were.
  item = &itemStore;
  const DataStoreItem* shown = itemStore.dataitem.get();
  if (!shown) return;
  Ask("¿Confirmar la compra?", "Confirmar");
  if (itemName) itemName->SetText(shown->nameitem);
  if (itemSprite) itemSprite->spriteName = shown->spritename;
  // Unlike the widget's own label, the credits prefix here ends with a space.
  if (itemPrice)
    itemPrice->SetText(shown->isPremiumPrice ? Phrase(" (pc) %s", {ShortestReal(shown->price)})
                                             : Phrase(" (c) %s", {ShortestReal(shown->price)}));
  // Must come last, because UseSkin overwrites the price and question set above. It takes both an
  // id containing "skin" and a skin widget.
  if (shown->id.find("skin") != std::string::npos)
    if (auto* skin = dynamic_cast<UiPurchaseSkin*>(&itemStore)) UseSkin(*skin);
}

void UiConfirmPurchase::UseSkin(UiPurchaseSkin& skin) {
  auto* data = GameDataManager::Instance();
  auto* record = dynamic_cast<const DataSkin*>(skin.dataitem.get());
  // The cast gives null for a missing item or one of another kind. A skin not yet owned also stops
  // here and keeps the buying texts.
  if (!data || !record || !data->dataPlayer.isSkinPurchased(*record)) return;
  const bool inUse = data->dataPlayer.currentskin == record->id;
  if (itemPrice) itemPrice->SetText(inUse ? N_("using") : N_("use"));
  // The question and button change only for the widget held here; a selection made on another one
  // leaves them alone.
  if (item == &skin) {
    if (inUse)
      Ask(N_("Ya usas este aspecto"), N_("Vale"));
    else
      Ask(N_("¿Usar este aspecto?"), N_("Usar"));
  }
}

void UiConfirmPurchase::ReinitializeItem() {
  if (item) item->Reinitialize();
}

void UiConfirmPurchase::Buy() {
  UiPurchaseItem* held = item;
  if (!held) return;
  held->Buy();
  // Raised whatever came of the widget's Buy, so it tells listeners of an attempt, not of a
  // completed purchase.
  OnPurchaseIntent.Raise();
}

void UiConfirmPurchase::Describe(TypeBuilder<UiConfirmPurchase>& t) {
  t.Field("item", &UiConfirmPurchase::item)
      .Field("itemName", &UiConfirmPurchase::itemName)
      .Field("itemSprite", &UiConfirmPurchase::itemSprite)
      .Field("itemPrice", &UiConfirmPurchase::itemPrice)
      .Field("title", &UiConfirmPurchase::title)
      .Field("buyLabel", &UiConfirmPurchase::buyLabel)
      .Hook("OnPurchaseIntent", &UiConfirmPurchase::OnPurchaseIntent)
      .Op("ReinitializeItem", &UiConfirmPurchase::ReinitializeItem)
      .Op("Buy", &UiConfirmPurchase::Buy);
}
