/*
 * Turns the shop's item lists into widgets and moves the skill widgets along with the player's
 * levels. FillGrid makes the copies, UpdateGrid empties a grid before calling it, and PointSkills
 * compares the profile with the skill lists. The lists are read when Initialize or UpdateInfo
 * runs, so items loaded later appear after the next UpdateInfo.
 */
#include "shop/panel_shop.h"

#include <algorithm>
#include <tuple>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "profile/game_data_manager.h"
#include "shop/shop_manager.h"
#include "shop/ui_purchase_skill.h"
#include "shop/ui_purchase_skin.h"
#include "toolkit/grid.h"

void PanelShop::Initialize() {
  auto* shop = ShopManager::Instance();
  if (!shop) {
    Log::Error("Shop panel without a shop");
    return;
  }
  // Adds to whatever the grids already hold, so a second call would show the offers and skins
  // twice. UpdateInfo is the call for a refresh.
  FillGrid(shop->Offers, Item_Offer, gridOffers);
  FillGrid(shop->Skins, Item_Skins, gridSkins);
  PointSkills();
}

void PanelShop::UpdateInfo() {
  auto* shop = ShopManager::Instance();
  if (!shop) return;
  UpdateGrid(shop->Offers, Item_Offer, gridOffers);
  UpdateGrid(shop->Credits, Item_Credit, gridCredits);
  UpdateGrid(shop->Skins, Item_Skins, gridSkins);
  PointSkills();
}

void PanelShop::FillGrid(const StoreItemList& listitems, const Object* item, Grid* grid) {
  if (!item || !grid) return;
  for (const auto& entry : listitems) {
    if (!entry) continue;
    Object* copy = grid->AddFromTemplate(*item);
    // A failed copy costs this one item; the rest of the list is still shown.
    if (!copy) {
      Log::Error("Shop: cannot copy " + item->name + " for " + entry->id);
      continue;
    }
    copy->name = entry->id;  // so a path can name the entry: .../Grid/skin_rubi
    // A copy without a purchase widget stays in the grid under its item's id, but receives no
    // data.
    if (auto* widget = copy->GetComponent<UiPurchaseItem>()) widget->Initialize(entry);
  }
}

// A refresh replaces the grid's widgets, so no item ever shows twice.
void PanelShop::UpdateGrid(const StoreItemList& listitems, const Object* item, Grid* grid) {
  if (!grid) return;
  // Runs even when the template is missing. FillGrid then returns at once and the grid stays
  // empty.
  grid->ClearChildren();
  FillGrid(listitems, item, grid);
}

void PanelShop::FillSkill(std::shared_ptr<const DataStoreItem> data, Object* item) {
  if (auto* widget = item ? item->GetComponent<UiPurchaseItem>() : nullptr) widget->Initialize(std::move(data));
}

// Each skill widget offers the level after the player's. At the top of its list a widget that shows
// nothing yet shows the top level (marked as reached); one that shows a level keeps it.
void PanelShop::PointSkills() {
  auto* shop = ShopManager::Instance();
  auto* data = GameDataManager::Instance();
  if (!shop || !data) return;
  const DataPlayer& player = data->dataPlayer;
  const std::tuple<Object*, const StoreItemList*, int> skills[] = {
      {Item_Speed, &shop->SkillsSpeed, player.speedlvl},
      {Item_Power, &shop->SkillsPower, player.powerlvl},
      {Item_Shield, &shop->SkillsShield, player.shieldlvl}};
  for (auto [object, levels, level] : skills) {
    auto* widget = object ? object->GetComponent<UiPurchaseSkill>() : nullptr;
    if (!widget || levels->empty()) continue;
    // Entry k of a skill list stands for level k. With four entries, level 2 gives next 3, the
    // last entry, while level 3 gives 4, which is past the end. A negative level counts as 0, so
    // next is at least 1.
    const size_t next = static_cast<size_t>(std::max(level, 0)) + 1;
    if (next < levels->size()) {
      widget->Initialize((*levels)[next]);
    } else if (!widget->dataitem) {
      widget->Initialize(levels->back());
    }
  }
}

void PanelShop::ShowConfirmPanel() { OnConfirmPanel.Raise(); }

void PanelShop::Describe(TypeBuilder<PanelShop>& t) {
  t.Field("gridOffers", &PanelShop::gridOffers)
      .Field("gridCredits", &PanelShop::gridCredits)
      .Field("gridSkins", &PanelShop::gridSkins)
      .Field("gridSkills", &PanelShop::gridSkills)
      .Field("Item_Offer", &PanelShop::Item_Offer)
      .Field("Item_Credit", &PanelShop::Item_Credit)
      .Field("Item_Skins", &PanelShop::Item_Skins)
      .Field("Item_Speed", &PanelShop::Item_Speed)
      .Field("Item_Power", &PanelShop::Item_Power)
      .Field("Item_Shield", &PanelShop::Item_Shield)
      .Field("confirmPanel", &PanelShop::confirmPanel)
      .Field("lastShopItem", &PanelShop::lastShopItem)
      .Hook("OnConfirmPanel", &PanelShop::OnConfirmPanel)
      .Field("currentskin", &PanelShop::currentskin)
      .Op("Initialize", &PanelShop::Initialize)
      .Op("UpdateInfo", &PanelShop::UpdateInfo)
      .Op("ShowConfirmPanel", &PanelShop::ShowConfirmPanel);
}
