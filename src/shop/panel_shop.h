#pragma once
// The shop screen: fills its grids with one widget per item of the shop's lists (a copy of the
// kind's template, named after the item's id), points the three skill widgets at the player's
// next levels, remembers the widget pressed last and shows the purchase confirmation. The grids
// are built when the panel first runs; UpdateInfo and UpdateGrid empty a grid before refilling it.
#include <memory>

#include "engine/hook.h"
#include "engine/ref.h"
#include "engine/singleton.h"
#include "shop/store_items.h"

class Grid;
class Object;
class UiPurchaseItem;
class UiPurchaseSkin;
template <class T>
class TypeBuilder;

class PanelShop : public Singleton<PanelShop> {
 public:
  Ref<Grid> gridOffers;
  Ref<Grid> gridCredits;
  Ref<Grid> gridSkins;
  Ref<Grid> gridSkills;  // the skill widgets' area; not filled
  Ref<Object> Item_Offer;
  Ref<Object> Item_Credit;
  Ref<Object> Item_Skins;
  Ref<Object> Item_Speed;
  Ref<Object> Item_Power;
  Ref<Object> Item_Shield;
  Ref<Object> confirmPanel;
  Ref<UiPurchaseItem> lastShopItem;
  Hook<> OnConfirmPanel;  // the scene opens confirmPanel
  Ref<UiPurchaseSkin> currentskin;

  // Offers and skins, then the skills; the credit packs wait for UpdateInfo.
  void Initialize();
  // Offers, credit packs and skins afresh, then the skills.
  void UpdateInfo();
  void FillGrid(const StoreItemList& listitems, const Object* item, Grid* grid);
  void UpdateGrid(const StoreItemList& listitems, const Object* item, Grid* grid);
  void FillSkill(std::shared_ptr<const DataStoreItem> data, Object* item);
  void ShowConfirmPanel();

  static void Describe(TypeBuilder<PanelShop>& t);

 protected:
  void OnFirstRun() override { Initialize(); }

 private:
  void PointSkills();
};
