// The store content: the packaged file and the strict loading of every row.
#include "shop/store_items.h"

#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>

#include "profile/data_packs.h"
#include "profile/data_premium_credits.h"
#include "shop/amounts.h"
#include "shop_fixture.h"

namespace {

using StoreItemsTest = ShopTest;

// Checks the number helpers first, then the store content: the packaged file, hand-made rows and
// texts that must be refused. Row builds a valid record that a case then spoils in one place, and
// Parse gives back either the whole store or nothing, with the reason in the log. The last two
// tests load a file through a ShopManager in a scene, where a bad file keeps the object from being
// spawned.
TEST(Amounts, PricesAndRewardsAreCutTowardZeroAndShownInTheirShortestForm) {
  // Converting NAN or a float beyond the int range to int is undefined in C++, so huge values must
  // stop at the int limits and NAN must give 0.
  const std::pair<float, int> cuts[] = {{99.9f, 99}, {0.5f, 0},        {150.7f, 150},     {-0.5f, 0},
                                        {-3.7f, -3}, {1e12f, INT_MAX}, {-1e12f, INT_MIN}, {NAN, 0}};
  for (auto [value, whole] : cuts) EXPECT_EQ(WholeAmount(value), whole) << value;
  // 99.9f is not exactly 99.9, yet the short text is wanted and not the float's long expansion;
  // 1000000 must come out without an exponent.
  const std::pair<float, const char*> texts[] = {{100, "100"}, {99.9f, "99.9"},      {0.5f, "0.5"},
                                                 {25, "25"},   {1000000, "1000000"}, {0, "0"}};
  for (auto [value, text] : texts) EXPECT_EQ(ShortestReal(value), text);
}

TEST_F(StoreItemsTest, ThePackagedStoreHasEveryListWithTheWordsTheShopReads) {
  auto store = StoreItems::Load("shop/store.json");
  // The first log line explains a failure; the check for an empty log comes first because front()
  // on an empty list is undefined.
  ASSERT_TRUE(store) << (log.Lines().empty() ? "" : log.Lines().front());
  EXPECT_FALSE(store->Offers.empty());
  EXPECT_FALSE(store->Credits.empty());
  EXPECT_FALSE(store->PremiumCredits.empty());
  ASSERT_GE(store->Skins.size(), 4u);
  int affordable = 0;
  for (auto& item : store->Skins) {
    auto* skin = dynamic_cast<const DataSkin*>(item.get());
    ASSERT_TRUE(skin) << item->id;
    EXPECT_NE(skin->id.find("skin"), std::string::npos);
    // Within reach of a new player means ordinary credits, no rank needed and a price above 0 and
    // up to 60.
    if (!skin->isPremiumPrice && skin->rankrequirement == 0 && skin->price > 0 && skin->price <= 60) ++affordable;
  }
  EXPECT_GE(affordable, 1) << "a first skin a new player can earn in a few rounds";
  const std::pair<const StoreItemList*, const char*> skills[] = {
      {&store->SkillsSpeed, "speed"}, {&store->SkillsPower, "power"}, {&store->SkillsShield, "shield"}};
  for (auto [levels, word] : skills) {
    ASSERT_GE(levels->size(), 6u) << word << ": levels 0 to at least 5";
    for (size_t k = 0; k < levels->size(); ++k) {
      auto* level = dynamic_cast<const DataSkills*>((*levels)[k].get());
      ASSERT_TRUE(level);
      // Position and level must agree, so entry k is level k with no gaps or repeats.
      EXPECT_EQ(level->level, static_cast<int>(k));
      EXPECT_NE(level->id.find(word), std::string::npos);
    }
  }
  for (auto& item : store->Credits) EXPECT_TRUE(dynamic_cast<const DataCredits*>(item.get())) << item->id;
  for (auto& item : store->PremiumCredits) EXPECT_TRUE(dynamic_cast<const DataPremiumCredits*>(item.get()));
  // The reference cast throws, and so fails the test, if a row is not a pack.
  for (auto& item : store->Packs)
    for (auto& inner : dynamic_cast<const DataPacks&>(*item).items) EXPECT_TRUE(inner);
}

// A minimal valid row of each list, so a case changes one thing.
nlohmann::json Row(const std::string& list) {
  // These columns go into every row; the branches below add what skins, speed levels and credits
  // need on top.
  nlohmann::json row = {{"id", "x"},
                        {"nameitem", "Equis"},
                        {"price", 10},
                        {"rankrequirement", 0},
                        {"isPremiumPrice", false},
                        {"spritename", "icon_speed"}};
  if (list == "Skins") {
    // A skin's id must hold the word skin, so the plain x would be refused here.
    row["id"] = "skin_x";
    row["skinobject"] = {
        {"faceColor", "#ffffff"}, {"borderColor", "#000000"}, {"pipColor", "#ff0000"}, {"pipsColor", "#000000"}};
  } else if (list == "SkillsSpeed") {
    row["id"] = "speed_0";
    row["level"] = 0;
  } else if (list == "Credits") {
    row["isPremiumCreditReward"] = false;
    row["reward"] = 50;
  }
  return row;
}

TEST_F(StoreItemsTest, EveryKindOfRowReadsBackWithItsFields) {
  // The inner braces turn one row into a list of one, which is why the edits below go through
  // index 0.
  nlohmann::json doc = {{"Skins", {Row("Skins")}},
                        {"SkillsSpeed", {Row("SkillsSpeed")}},
                        {"Credits", {Row("Credits")}},
                        {"Offers", {Row("Offers")}}};
  doc["Skins"][0]["skinobject"]["texture"] = "tex_madera";
  doc["Credits"][0]["reward"] = 150.7;
  doc["Offers"][0]["price"] = 0.5;
  auto store = StoreItems::Parse(doc.dump(), "test");
  ASSERT_TRUE(store) << (log.Lines().empty() ? "" : log.Lines().front());
  auto& skin = dynamic_cast<const DataSkin&>(*store->Skins.at(0));
  ASSERT_TRUE(skin.skinobject);
  EXPECT_EQ(skin.skinobject->texture, "tex_madera");
  EXPECT_EQ(skin.skinobject->pipColor, (Color{1, 0, 0, 1}));
  EXPECT_TRUE(skin.isavailable) << "a content flag that defaults to on";
  // The fraction survives loading and is cut later, when the credits are granted. The literal is a
  // float because the double 150.7 would not compare equal.
  EXPECT_EQ(dynamic_cast<const DataCredits&>(*store->Credits.at(0)).reward, 150.7f);
  EXPECT_EQ(store->Offers.at(0)->price, 0.5f);
  EXPECT_TRUE(store->SkillsPower.empty()) << "a missing list is empty";
}

TEST_F(StoreItemsTest, ABadRowFailsTheWholeFileWithOneLineNamingIt) {
  struct Case {
    std::string list;
    std::function<void(nlohmann::json&)> spoil;
    // A part of the expected error and not the whole line, as it is searched for with HasSubstr.
    std::string line;
  };
  const std::vector<Case> cases = {
      {"Offers", [](auto& r) { r.erase("price"); }, "Offers row 2 (x): missing column price"},
      {"Offers", [](auto& r) { r["colour"] = "red"; }, "Offers row 2 (x): unknown column colour"},
      {"Offers", [](auto& r) { r["price"] = "diez"; }, "Offers row 2 (x): column price is not a number"},
      {"Offers", [](auto& r) { r["price"] = -1; }, "Offers row 2 (x): column price out of range"},
      {"Offers", [](auto& r) { r["price"] = 2e6; }, "Offers row 2 (x): column price out of range"},
      {"Offers", [](auto& r) { r["rankrequirement"] = 1.5; }, "column rankrequirement is not a whole number"},
      {"Offers", [](auto& r) { r["id"] = "a/b"; }, "Offers row 2 (a/b): id must be letters, digits"},
      {"Offers", [](auto& r) { r["id"] = "a.b"; }, "id must be letters, digits"},
      {"Offers", [](auto& r) { r["nameitem"] = ""; }, "empty nameitem"},
      {"Offers", [](auto& r) { r["spritename"] = "no_such_picture"; },
       "spritename names a missing sprite no_such_picture"},
      {"Offers", [](auto& r) { r["id"] = "first"; }, "Offers row 2 (first): id already used in Offers"},
      {"Skins", [](auto& r) { r["id"] = "rubi"; }, "Skins row 2 (rubi): a skin's id must hold the word skin"},
      {"Skins", [](auto& r) { r["skinobject"]["faceColor"] = "rojo"; }, "skinobject: faceColor"},
      {"Skins", [](auto& r) { r["skinobject"].erase("pipsColor"); }, "skinobject: missing pipsColor"},
      {"Skins", [](auto& r) { r["skinobject"]["texture"] = "no_such_texture"; }, "missing sprite no_such_texture"},
      {"SkillsSpeed", [](auto& r) { r["level"] = 3; }, "SkillsSpeed row 2 (speed_0): level 3 at position 1"},
      {"SkillsSpeed", [](auto& r) { r["id"] = "power_1"; }, "a speed level's id must hold the word speed"},
      {"SkillsSpeed", [](auto& r) { r["id"] = "speed_power_1"; }, "must not hold the word power"},
      {"Credits", [](auto& r) { r["reward"] = 0; }, "Credits row 2 (x): a credit item must reward at least 1"},
      {"Credits", [](auto& r) { r.erase("isPremiumCreditReward"); }, "missing column isPremiumCreditReward"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    nlohmann::json first = Row(c.list), second = Row(c.list);
    // The first row gets an id of its own, holding the word its list demands, so that the fault
    // lies in the second row. The duplicate case relies on the id first being taken.
    first["id"] = c.list == "Skins" ? "skin_first" : c.list == "SkillsSpeed" ? "speed_first" : "first";
    // Levels must follow the position counted from 0, so a valid second speed row has level 1; the
    // case with level 3 breaks exactly that.
    if (c.list == "SkillsSpeed") second["level"] = 1;
    c.spoil(second);
    // Cleared so that the single error counted below belongs to this case.
    log.Clear();
    EXPECT_FALSE(StoreItems::Parse(nlohmann::json{{c.list, {first, second}}}.dump(), "test"));
    auto errors = log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::StartsWith("Store items test: "));
    EXPECT_THAT(errors[0], testing::HasSubstr(c.line));
  }
}

TEST_F(StoreItemsTest, AFileThatIsNoStoreFailsWithItsReason) {
  // The cases go from the outside in: broken text, a wrong top level, an unknown list, a list of
  // the wrong type, a row of the wrong type and a pack naming an unknown item.
  const std::pair<const char*, const char*> cases[] = {
      {"[1, 2", "not valid JSON"},
      {"[]", "not a store object"},
      {R"({"Skinz": []})", "unknown list Skinz"},
      {R"({"Skins": {}})", "Skins is not a list"},
      {R"({"Skins": [7]})", "Skins row 1: not a record"},
      {R"({"Packs": [{"id": "p", "nameitem": "P", "price": 1, "rankrequirement": 0, "isPremiumPrice": false,
                      "spritename": "icon_speed", "items": ["nothing"]}]})",
       "Packs row 1 (p): unknown item nothing"},
  };
  for (auto [text, why] : cases) {
    log.Clear();
    EXPECT_FALSE(StoreItems::Parse(text, "test")) << text;
    EXPECT_TRUE(log.Contains(std::string("Store items test: ") + why)) << text;
  }
}

TEST_F(StoreItemsTest, AShopWhoseFileDoesNotLoadFailsItsSceneNamingTheRow) {
  auto file = save.Folder() / "broken.json";
  nlohmann::json row = Row("Skins");
  row["id"] = "rubi";
  // The temporary stream closes at the end of this statement, so the shop finds a finished file.
  std::ofstream(file) << nlohmann::json{{"Skins", {row}}}.dump();
  auto roots =
      rt.Spawn(R"({"name": "Shop", "components": [{"type": "ShopManager", "items": ")" + file.string() + R"("}]})");
  EXPECT_TRUE(roots.empty());
  EXPECT_EQ(ShopManager::Instance(), nullptr);
  // The log must name both ends of the failure: the bad row here, and below it the object and key
  // that asked for the file.
  EXPECT_TRUE(log.Contains("Skins row 1 (rubi): a skin's id must hold the word skin"));
  EXPECT_TRUE(log.Contains("object 'Shop': key 'items': store items " + file.string() + " did not load"));
}

TEST_F(StoreItemsTest, TheShopLoadsThePackagedListsAndSurvivesSceneChanges) {
  auto roots = rt.Spawn(R"({"name": "Shop", "components": [{"type": "ShopManager", "items": "shop/store.json"}]})");
  ASSERT_EQ(roots.size(), 1u);
  auto* shop = ShopManager::Instance();
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->itemsFile(), "shop/store.json");
  EXPECT_FALSE(shop->Skins.empty());
  // An empty scene replaces the current one, and the step lets removals happen before the check.
  // The same pointer afterwards means the shop was kept and not built anew.
  rt.engine.LoadSceneFromDescription({{"objects", nlohmann::json::array()}}, "next");
  rt.Step();
  EXPECT_EQ(ShopManager::Instance(), shop);
}

}  // namespace
