#include "shop/ui_purchase_skill.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/translation.h"
#include "profile/data_skills.h"
#include "shop/shop_manager.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

namespace {
constexpr float kTopLevel = 19;  // the level that fills the slider
}

void UiPurchaseSkill::Initialize(std::shared_ptr<const DataStoreItem> item) {
  UiPurchaseItem::Initialize(std::move(item));
  auto* skill = ItemAs<DataSkills>();
  if (!skill) {
    if (dataitem) Log::Error("Skill widget given an item that is no skill level: " + dataitem->id);
    return;
  }
  if (leveltext) leveltext->SetText(Phrase("Lvl %d", {skill->level}));
  if (sliderLevel) sliderLevel->SetValue(static_cast<float>(skill->level) / kTopLevel);
  ApplyRankLock(ranklocker, rankrequtext);
  // A level the player has, with none after it: the top of the list.
  auto* shop = ShopManager::Instance();
  if (price && shop && shop->CheckItemisPurchased(*skill) && !shop->CanRaiseLevel(*skill))
    price->SetText("Nivel máximo");
}

void UiPurchaseSkill::ReInitialize() { Initialize(dataitem); }  // NOLINT(bugprone-virtual-near-miss)

void UiPurchaseSkill::BuyItemCredits() { PayAndGrant(false); }
void UiPurchaseSkill::BuyItemPremiumCredits() { PayAndGrant(true); }

// A level at the end of its list (or an id naming no skill) is refused by the shop, which logs it:
// nothing is paid for it.
void UiPurchaseSkill::PayAndGrant(bool premium) {
  auto* skill = ItemAs<DataSkills>();
  auto* shop = ShopManager::Instance();
  if (!skill || !shop) {
    Log::Error("Skill purchase without a skill level or a shop");
    return;
  }
  auto bought = dataitem;
  if (shop->CanRaiseLevel(*skill) && !PayPrice(premium)) return;
  shop->BuyItem(*skill);
  // Not moved on to a following level (the top was reached): show that it is the player's now.
  if (dataitem == bought) ReInitialize();
}

void UiPurchaseSkill::Describe(TypeBuilder<UiPurchaseSkill>& t) {
  t.Field("sliderLevel", &UiPurchaseSkill::sliderLevel)
      .Field("ranklocker", &UiPurchaseSkill::ranklocker)
      .Field("rankrequtext", &UiPurchaseSkill::rankrequtext)
      .Field("leveltext", &UiPurchaseSkill::leveltext)
      .Op("ReInitialize", &UiPurchaseSkill::ReInitialize);
}

void UiPurchaseSpeed::Initialize(std::shared_ptr<const DataStoreItem> item) {
  UiPurchaseSkill::Initialize(std::move(item));
  if (dataitem) Log::Info(dataitem->id);
}

void UiPurchasePower::Initialize(std::shared_ptr<const DataStoreItem> item) {
  UiPurchaseSkill::Initialize(std::move(item));
  if (dataitem) Log::Info(dataitem->id);
}

void UiPurchaseShield::Initialize(std::shared_ptr<const DataStoreItem> item) {
  UiPurchaseSkill::Initialize(std::move(item));
  if (dataitem) Log::Info(dataitem->id);
}
