/*
 * Keeps a die's look in step with the player's current skin. The scene's look is captured once at
 * creation, then the skin is applied on enabling and after each choice.
 */
#include "shop/ui_dice_skin.h"

#include "engine/object.h"
#include "engine/registry.h"
#include "play/dice_view.h"
#include "profile/data_skin.h"
#include "profile/game_data_manager.h"
#include "shop/shop_manager.h"

void UiDiceSkin::OnCreated() {
  if (!view) view = object().GetComponent<DiceView>();
  // Must be read before ApplyCurrentSkin first calls SetLook, or the fallback would be a skin.
  if (view) sceneLook_ = view->Look();
}

void UiDiceSkin::OnEnabled() {
  ApplyCurrentSkin();
  if (auto* data = GameDataManager::Instance())
    skinSelected_ = data->OnSkinSelect.Subscribe([this](UiPurchaseSkin&) { ApplyCurrentSkin(); });
}

void UiDiceSkin::OnDisabled() {
  if (GameDataManager::Instance()) skinSelected_.Reset();
}

void UiDiceSkin::ApplyCurrentSkin() {
  if (!view) return;
  auto* data = GameDataManager::Instance();
  auto* shop = ShopManager::Instance();
  // Held to the end of the function so the raw skin pointer below stays valid.
  std::shared_ptr<const DataStoreItem> item;
  if (data && shop && data->dataPlayer.currentskin) item = shop->GetItemShop(*data->dataPlayer.currentskin);
  auto* skin = dynamic_cast<const DataSkin*>(item.get());
  view->SetLook(skin && skin->skinobject ? *skin->skinobject : sceneLook_);
}

void UiDiceSkin::Describe(TypeBuilder<UiDiceSkin>& t) {
  t.Field("view", &UiDiceSkin::view).Op("ApplyCurrentSkin", &UiDiceSkin::ApplyCurrentSkin);
}
