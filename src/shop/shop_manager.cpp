/*
 * Loads the shop's lists and applies purchases to the player's profile. A grant changes the record
 * in memory, raises its hook and then stores the record, so listeners see the new state before it
 * is saved. Skills are driven by the kBuyable table, which ties a word in an item's id to a player
 * level, a list and a widget type. BuyItem and CanRaiseLevel both walk that table.
 */
#include "shop/shop_manager.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "profile/data_credits.h"
#include "profile/data_skills.h"
#include "profile/data_skin.h"
#include "profile/game_data_manager.h"
#include "profile/info_player_top_bar_manager.h"
#include "shop/amounts.h"
#include "shop/panel_shop.h"
#include "shop/ui_purchase_skill.h"

namespace {
// The skills the shop can raise, in the order BuyItem tests them.
struct BuyableSkill {
  // Searched for anywhere in an item's id.
  const char* word;
  // Pointers to members, so one loop can serve every skill.
  int DataPlayer::*level;
  StoreItemList ShopManager::*list;
  const char* purchasedLine;
  bool (*isWidget)(const UiPurchaseItem*);
};

// A dynamic_cast of a null pointer gives null, so having no last pressed widget simply counts as
// no match.
template <class W>
bool IsA(const UiPurchaseItem* widget) {
  return dynamic_cast<const W*>(widget) != nullptr;
}

// A further skill needs a row here, and its word also belongs in the id check that the store
// loader makes for level rows.
const BuyableSkill kBuyable[] = {
    {"speed", &DataPlayer::speedlvl, &ShopManager::SkillsSpeed, "Purchased Speed: ", IsA<UiPurchaseSpeed>},
    {"power", &DataPlayer::powerlvl, &ShopManager::SkillsPower, "Purchased Power: ", IsA<UiPurchasePower>},
    {"shield", &DataPlayer::shieldlvl, &ShopManager::SkillsShield, "Purchased Shield: ", IsA<UiPurchaseShield>},
};

bool Holds(const std::string& id, const char* word) { return id.find(word) != std::string::npos; }

// The level after `level` exists in a list whose entry k stands for level k.
bool HasNext(const StoreItemList& list, int level) {
  // Widened to 64 bits so that adding 1 cannot overflow. With four entries, level 2 gives next 3
  // and true, level 3 gives next 4 and false.
  const int64_t next = int64_t{level} + 1;
  return next >= 0 && next < static_cast<int64_t>(list.size());
}

// The argument completes the log sentence; a caller that gets null has to leave without granting.
GameDataManager* Data(const char* what) {
  auto* data = GameDataManager::Instance();
  if (!data) Log::Error(std::string("Shop: no player profile to ") + what);
  return data;
}
}  // namespace

void ShopManager::OnCreated() { object().KeepAcrossScenes(); }

void ShopManager::LoadItems(const std::string& file) {
  auto items = StoreItems::Load(file);
  // Thrown before any list is replaced, so a failed load leaves the earlier lists and file name in
  // place.
  if (!items) throw std::invalid_argument("store items " + file + " did not load");
  Offers = std::move(items->Offers);
  Skins = std::move(items->Skins);
  SkillsSpeed = std::move(items->SkillsSpeed);
  SkillsPower = std::move(items->SkillsPower);
  SkillsShield = std::move(items->SkillsShield);
  Packs = std::move(items->Packs);
  Credits = std::move(items->Credits);
  PremiumCredits = std::move(items->PremiumCredits);
  itemsFile_ = file;
}

void ShopManager::BuyItem(const DataSkin& item) {
  auto* data = Data("grant a skin");
  if (!data) return;
  auto& owned = data->dataPlayer.skinsPurchased;
  // A skin already owned raises the cancel hook and leaves the record untouched, so this method
  // never adds an id twice.
  if (std::find(owned.begin(), owned.end(), item.id) != owned.end()) {
    OnCancelPurchase.Raise();
    Log::Info("We had that skill: " + item.id);
    return;
  }
  owned.push_back(item.id);
  OnPurchaseSkinDone.Raise();
  data->Save();
  Log::Info("IS SKILL FINISH Purchased Skin OK: " + item.id);
}

void ShopManager::BuyItem(const DataSkills& item) {
  auto* data = Data("raise a skill");
  if (!data) return;
  bool raised = false;
  for (const BuyableSkill& skill : kBuyable) {
    const StoreItemList& levels = this->*skill.list;
    int& level = data->dataPlayer.*skill.level;
    // The item's own level is not consulted: the player's level goes up by one whichever level row
    // was passed in.
    if (!Holds(item.id, skill.word) || !HasNext(levels, level)) continue;
    ++level;
    raised = true;
    // The widget pressed last now offers the level after this one.
    auto* panel = PanelShop::Instance();
    UiPurchaseItem* last = panel ? panel->lastShopItem.get() : nullptr;
    // Here level is already the new one. Going from 2 to 3 in a list of five hands entry 4 to the
    // widget; going from 3 to 4 leaves no next entry, so the widget keeps what it shows.
    if (HasNext(levels, level) && skill.isWidget(last)) last->Initialize(levels[static_cast<size_t>(level) + 1]);
    OnPurchaseSkillDone.Raise();
    Log::Info(skill.purchasedLine + std::to_string(level) + " is " + item.id);
  }
  // One store after the loop, whether or not a level was raised.
  data->Save();
  if (!raised) Log::Info("You cannot Purchased speed More: " + item.id);
}

void ShopManager::BuyItem(const DataCredits& item) {
  auto* data = Data("grant credits");
  if (!data) return;
  // Balances move in whole numbers, so a reward of 99.9 grants 99.
  const int reward = WholeAmount(item.reward);
  if (item.isPremiumCreditReward) {
    data->UpdatePremiumCredits(reward);
    OnPurchasePremiumCreditsDone.Raise();
  } else {
    data->UpdateCredits(reward);
    OnPurchaseCreditsDone.Raise();
  }
  data->Save();
  if (auto* bar = InfoPlayerTopBarManager::Instance()) bar->RefreshInfo();
}

// Overloads are chosen by the static type. A skin passed as a plain DataStoreItem lands here and
// grants nothing, so a caller must first cast to the real kind.
void ShopManager::BuyItem(const DataStoreItem&) {}

bool ShopManager::CheckItemisPurchased(const DataSkin& item) const {
  auto* data = GameDataManager::Instance();
  return data && data->dataPlayer.isSkinPurchased(item);
}

bool ShopManager::CheckItemisPurchased(const DataCredits&) const { return false; }

bool ShopManager::CheckItemisPurchased(const DataSkills& item) const {
  auto* data = GameDataManager::Instance();
  if (!data) return false;
  const DataPlayer& p = data->dataPlayer;
  // Covers more skills than kBuyable, since charge, combo and ultra levels can be reached but not
  // raised by this shop. With speedlvl 3, a speed item of level 3 counts as purchased and one of
  // level 4 does not.
  const std::pair<const char*, int> levels[] = {{"speed", p.speedlvl},   {"power", p.powerlvl},
                                                {"shield", p.shieldlvl}, {"charge", p.chargespeedlvl},
                                                {"combo", p.combolvl},   {"ultra", p.ultrapowerlvl}};
  for (auto [word, level] : levels)
    if (Holds(item.id, word) && level >= item.level) return true;
  return false;
}

bool ShopManager::CanRaiseLevel(const DataSkills& item) const {
  auto* data = GameDataManager::Instance();
  if (!data) return false;
  // These are the two tests BuyItem makes before raising a level; they have to change together.
  for (const BuyableSkill& skill : kBuyable)
    if (Holds(item.id, skill.word) && HasNext(this->*skill.list, data->dataPlayer.*skill.level)) return true;
  return false;
}

// The result shares ownership, so it stays valid even if LoadItems replaces the lists afterwards.
std::shared_ptr<const DataStoreItem> ShopManager::GetItemShop(const std::string& iditem) const {
  for (const StoreItemList* list : {&Skins, &Credits, &PremiumCredits, &Offers})
    for (const auto& item : *list)
      if (item && item->id == iditem) return item;
  return nullptr;
}

void ShopManager::Describe(TypeBuilder<ShopManager>& t) {
  // Setting this property loads the file, and reading it gives the file name last loaded.
  t.Property("items", &ShopManager::itemsFile, &ShopManager::LoadItems);
  // The lists get a getter and no setter, so they can be inspected as JSON but are filled through
  // the items property. The lambda copies the binding under a new name because C++17 does not let
  // it capture a structured binding directly.
  for (auto [name, list] :
       {std::pair{"Offers", &ShopManager::Offers}, std::pair{"Skins", &ShopManager::Skins},
        std::pair{"SkillsSpeed", &ShopManager::SkillsSpeed}, std::pair{"SkillsPower", &ShopManager::SkillsPower},
        std::pair{"SkillsShield", &ShopManager::SkillsShield}, std::pair{"Packs", &ShopManager::Packs},
        std::pair{"Credits", &ShopManager::Credits}, std::pair{"PremiumCredits", &ShopManager::PremiumCredits}})
    t.Property(name, [member = list](const ShopManager& m) { return ItemsJson(m.*member); });
  t.Hook("OnCancelPurchase", &ShopManager::OnCancelPurchase)
      .Hook("OnPurchaseSkillDone", &ShopManager::OnPurchaseSkillDone)
      .Hook("OnPurchaseSkinDone", &ShopManager::OnPurchaseSkinDone)
      .Hook("OnPurchaseCreditsDone", &ShopManager::OnPurchaseCreditsDone)
      .Hook("OnPurchasePremiumCreditsDone", &ShopManager::OnPurchasePremiumCreditsDone);
}
