#pragma once
// A runtime with the shop, profile, play, UI and toolkit types, the packaged assets, a real
// save-game store in a temporary folder, the real game data manager and a shop whose lists the
// test fills. The store is declared first so it outlives every object of the runtime.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/object.h"
#include "platform/savegame/temp_save_game.h"
#include "play/components.h"
#include "play/dice_look.h"
#include "profile/components.h"
#include "profile/data_credits.h"
#include "profile/data_skills.h"
#include "profile/data_skin.h"
#include "profile/game_data_manager.h"
#include "shop/components.h"
#include "shop/shop_manager.h"
#include "shop/ui_purchase_item.h"
#include "support/runtime.h"
#include "toolkit/components.h"
#include "toolkit/label.h"
#include "toolkit/tween.h"

void RegisterUiComponents();

class ShopTest : public testing::Test {
 protected:
  ShopTest() {
    RegisterToolkitComponents();
    RegisterProfileComponents();
    RegisterPlayComponents();
    RegisterUiComponents();
    RegisterShopComponents();
    previousAssets_ = Assets::Root();
    Assets::SetRoot(QB_ASSETS_DIR);
  }
  ~ShopTest() override { Assets::SetRoot(previousAssets_); }

  // The manager with this player (JSON members of DataPlayer), nothing loaded from the store.
  GameDataManager* Data(const std::string& player = "{}") {
    rt.Spawn(R"({"name": "GameData", "components": [{"type": "GameDataManager", "loadOnStart": false,
                 "dataPlayer": )" +
             player + "}]}");
    return GameDataManager::Instance();
  }
  DataPlayer& Player() { return GameDataManager::Instance()->dataPlayer; }
  ShopManager* Shop() {
    rt.Spawn(R"({"name": "Shop", "components": [{"type": "ShopManager"}]})");
    return ShopManager::Instance();
  }
  // What a later run would read: the stored player record.
  DataPlayer Stored() {
    auto stored = save.Store().Load<DataPlayer>("brizolendat");
    EXPECT_TRUE(stored.has_value()) << "no player record stored";
    return stored.value_or(DataPlayer{});
  }
  bool AnythingStored() { return save.Store().Read("brizolendat").has_value(); }

  static std::shared_ptr<DataSkin> Skin(const std::string& id, float price, bool premium = false, int rank = 0) {
    auto s = std::make_shared<DataSkin>();
    Fill(*s, id, price, premium, rank);
    DiceLook look;
    look.faceColor = {0.2f, 0.4f, 0.6f, 1};
    s->skinobject = std::make_shared<const DiceLook>(look);
    return s;
  }
  static std::shared_ptr<DataSkills> Level(const std::string& id, int level, float price, bool premium = false,
                                           int rank = 0) {
    auto s = std::make_shared<DataSkills>();
    Fill(*s, id, price, premium, rank);
    s->level = level;
    return s;
  }
  // Entries for levels 0 to count - 1 of one skill, priced 10 per level.
  static StoreItemList Levels(const std::string& word, int count) {
    StoreItemList list;
    for (int k = 0; k < count; ++k) list.push_back(Level(word + "_" + std::to_string(k), k, 10.0f * k));
    return list;
  }
  static std::shared_ptr<DataCredits> Credit(const std::string& id, float price, float reward,
                                             bool premiumReward = false, bool premiumPrice = false) {
    auto c = std::make_shared<DataCredits>();
    Fill(*c, id, price, premiumPrice, 0);
    c->reward = reward;
    c->isPremiumCreditReward = premiumReward;
    return c;
  }
  static std::shared_ptr<DataStoreItem> Offer(const std::string& id, float price, bool premium = false) {
    auto o = std::make_shared<DataStoreItem>();
    Fill(*o, id, price, premium, 0);
    return o;
  }

  // A shop entry as the shop's templates make it: picture, name and price (and level, slider and
  // rank lock for the kinds that have them), its purchase hooks bound as the scene binds them.
  template <class W>
  W* Widget(const std::string& kind, const std::string& name = "W") {
    bool skill = kind.find("Skill") != std::string::npos || kind == "UiPurchaseSpeed" || kind == "UiPurchasePower" ||
                 kind == "UiPurchaseShield";
    bool skin = kind == "UiPurchaseSkin";
    std::string extra;
    if (skill) extra = R"(, "sliderLevel": "@./Slider", "leveltext": "@./Level")";
    if (skill || skin) extra += R"(, "ranklocker": "@./Lock", "rankrequtext": "@./Lock/Text")";
    auto roots = rt.Spawn(R"({"name": ")" + name + R"(", "components": [{"type": ")" + kind + R"(",
        "spriteImagename": "@./Picture", "nameitem": "@./Name", "price": "@./Price")" +
                          extra + R"(,
        "OnCreditPurchase": [{"target": "@.", "call": "BuyItemCredits"}],
        "OnPremiumCreditPurchase": [{"target": "@.", "call": "BuyItemPremiumCredits"}]}],
      "children": [{"name": "Picture", "components": [{"type": "Sprite"}]},
                   {"name": "Name", "components": [{"type": "Label"}]},
                   {"name": "Price", "components": [{"type": "Label"}]},
                   {"name": "Level", "components": [{"type": "Label"}]},
                   {"name": "Slider", "components": [{"type": "Slider"}]},
                   {"name": "Lock", "active": false, "children": [{"name": "Text", "components": [{"type": "Label"}]}]}]})");
    EXPECT_EQ(roots.size(), 1u);
    return roots.empty() ? nullptr : roots[0]->GetComponent<W>();
  }
  static std::string Text(const Component* widget, const std::string& child) {
    return widget->object().FindChild(child)->GetComponent<Label>()->text;
  }

  // The refusal messages, each with a tween that their playing switches on.
  void Messages() {
    rt.Spawn(R"({"name": "Messages", "components": [{"type": "InGameNotificationsManager",
        "MessageInsufficentRank": "@./NoRank", "MessageInsufficentCredits": "@./NoCredits"}],
      "children": [
        {"name": "NoRank", "components": [{"type": "TweenPlayer"}, {"type": "AlphaTween", "enabled": false}]},
        {"name": "NoCredits", "components": [{"type": "TweenPlayer"}, {"type": "AlphaTween", "enabled": false}]}]})");
  }
  // Whether the message was played since the last call.
  bool Played(const std::string& message) {
    auto* tween = rt.engine.Find("Messages/" + message)->GetComponent<Tween>();
    bool on = tween->enabled();
    tween->SetEnabled(false);
    return on;
  }

  // Counts the raises of a hook.
  int& Counter(HookBase& hook) {
    auto counter = std::make_shared<int>(0);
    counters_.push_back(counter);
    hook.Bind([counter](const Value&) { ++*counter; });
    return *counter;
  }

  TempSaveGame save;
  TestRuntime rt;
  LogCapture log;

 private:
  static void Fill(DataStoreItem& item, const std::string& id, float price, bool premium, int rank) {
    item.id = id;
    item.nameitem = "Nombre " + id;
    item.spritename = "pic_" + id;
    item.price = price;
    item.isPremiumPrice = premium;
    item.rankrequirement = rank;
  }
  std::filesystem::path previousAssets_;
  std::vector<std::shared_ptr<int>> counters_;
};
