// The packaged shop screen (assets/prefabs/shop_panel.json) opened on a navigation stack as the
// main menu opens it, over the real game data manager and a shop holding the test's lists.
#include "shop/panel_shop.h"

#include <gmock/gmock.h>

#include <fstream>

#include "engine/scene_builder.h"
#include "shop/ui_confirm_purchase.h"
#include "shop/ui_purchase_skill.h"
#include "shop/ui_purchase_skin.h"
#include "shop_fixture.h"
#include "toolkit/click_area.h"
#include "toolkit/grid.h"
#include "toolkit/panel.h"
#include "toolkit/sprite.h"
#include "ui/ui_navigation_controller.h"

namespace {

class PanelTest : public ShopTest {
 protected:
  // A menu like the packaged one: profile and shop, the canvas with its stack and the panel templates.
  void OpenShop(const std::string& player = "{}") {
    auto file = save.Folder() / "menu.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // ReadDescription opens it. The player text is spliced in as raw JSON and must be an object.
    std::ofstream(file) << R"({"objects": [
        {"name": "GameData", "components": [{"type": "GameDataManager", "loadOnStart": false, "dataPlayer": )" +
                               player + R"(}]},
        {"name": "Shop", "components": [{"type": "ShopManager"}]},
        {"name": "Templates", "active": false, "children": [
          {"name": "Root", "components": [{"type": "Panel"}]}, {"prefab": "shop_panel"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"},
          {"type": "UINavigationController", "rootPanelName": "Root",
           "panelTemplates": ["@Templates/Root", "@Templates/PanelShop"]}]}]})";
    std::string error;
    auto description = SceneBuilder::ReadDescription(file, &error);
    ASSERT_TRUE(description) << error;
    ASSERT_TRUE(rt.engine.LoadSceneFromDescription(*description, "menu"));
    auto* shop = ShopManager::Instance();
    // The lists are filled before the panel is pushed, because opening it builds the entries from
    // them.
    shop->Offers = {Offer("offer_a", 20, true), Offer("offer_b", 30, true), Offer("offer_c", 40, true)};
    // Each skin serves a case: skin_a is affordable with 30 credits, skin_b is priced in premium
    // credits, skin_c needs rank 3, and skin_d at 90 is too dear.
    shop->Skins = {Skin("skin_a", 25), Skin("skin_b", 25, true), Skin("skin_c", 40, false, 3), Skin("skin_d", 90)};
    shop->Credits = {Credit("credits_a", 10, 100, false, true), Credit("credits_b", 100, 5, true)};
    shop->SkillsSpeed = Levels("speed", 4);
    shop->SkillsPower = Levels("power", 3);
    shop->SkillsShield = Levels("shield", 3);
    rt.engine.FindComponent<UINavigationController>()->PushPanel("PanelShop");
    rt.Step();
    panel = PanelShop::Instance();
    ASSERT_TRUE(panel);
  }
  std::vector<std::string> Entries(const std::string& area) {
    std::vector<std::string> names;
    // A destroyed entry can remain among the children until the engine steps, so it is skipped and
    // only live entries are compared, in grid order.
    for (auto& child : Find("Areas/" + area + "/Grid")->children())
      if (!child->IsDestroyed()) names.push_back(child->name);
    return names;
  }
  // Paths start at the panel opened under Canvas, not at the inactive template of the same name
  // under Templates.
  Object* Find(const std::string& path) { return rt.engine.Find("Canvas/PanelShop/" + path); }
  // Inside this class the method's name hides the component type, hence the leading :: on the
  // type.
  std::string Label(const std::string& path) { return Find(path)->GetComponent<::Label>()->text; }
  // A tap, then time for the button's click throttle to let the next one through.
  void Tap(const std::string& path) {
    EXPECT_TRUE(ClickObject(*Find(path))) << path;
    rt.Advance(0.5);
  }
  void Press(const std::string& entry) { Tap("Areas/Skins/Grid/" + entry); }
  UiPurchaseSkin* SkinWidget(const std::string& entry) {
    return Find("Areas/Skins/Grid/" + entry)->GetComponent<UiPurchaseSkin>();
  }
  bool ConfirmOpen() { return Find("ConfirmPanel")->activeSelf(); }

  PanelShop* panel = nullptr;
};

TEST_F(PanelTest, OpeningBuildsOneEntryPerOfferAndSkinInListOrderAndNoCreditPack) {
  OpenShop();
  EXPECT_EQ(Entries("Offers"), (std::vector<std::string>{"offer_a", "offer_b", "offer_c"}));
  EXPECT_EQ(Entries("Skins"), (std::vector<std::string>{"skin_a", "skin_b", "skin_c", "skin_d"}));
  // The shop holds two credit packs, but their grid stays empty at opening; it is filled by a
  // refresh, such as the one the credits tab causes.
  EXPECT_TRUE(Entries("Credits").empty());
  EXPECT_EQ(Label("Areas/Skins/Grid/skin_b/Price/Text"), " (pc) 25");
  EXPECT_EQ(Label("Areas/Offers/Grid/offer_c/Name"), "Nombre offer_c");
  EXPECT_TRUE(Find("Areas/Skins/Grid/skin_c/RankLocker")->activeSelf());
}

TEST_F(PanelTest, EachSkillOffersThePlayersNextLevelAndTheTopWhenThereIsNone) {
  // The three cases: speed 0 has a next level, speed_1; power 2 is already the last of three,
  // numbered from 0; shield 7 lies beyond the list and is held at its last level, shield_2.
  OpenShop(R"({"speedlvl": 0, "powerlvl": 2, "shieldlvl": 7})");
  auto skill = [&](const std::string& name) {
    return Find("Areas/Skills/Grid/" + name)->GetComponent<UiPurchaseSkill>();
  };
  EXPECT_EQ(skill("Speed")->dataitem->id, "speed_1");
  EXPECT_EQ(Label("Areas/Skills/Grid/Speed/Level"), "Lvl 1");
  EXPECT_EQ(skill("Power")->dataitem->id, "power_2");
  EXPECT_EQ(Label("Areas/Skills/Grid/Power/Price/Text"), "Nivel máximo");
  EXPECT_EQ(skill("Shield")->dataitem->id, "shield_2");

  // A refresh leaves a widget at its top level as it was.
  Player().speedlvl = 3;
  // Level 3 is the last of speed's four, so there is no next level to offer. The refresh then
  // keeps the item the widget held, speed_1, and does not move it to speed_3.
  panel->UpdateInfo();
  EXPECT_EQ(skill("Speed")->dataitem->id, "speed_1");
}

TEST_F(PanelTest, ARefreshEmptiesTheGridsBeforeFillingThem) {
  OpenShop();
  Tap("TabCredits");  // the credits area refreshes the shop
  EXPECT_TRUE(Find("Areas/Credits")->activeSelf());
  EXPECT_FALSE(Find("Areas/Skins")->activeSelf());
  // The tab has already refreshed the shop once, so this is a repeat: entries that were added
  // without emptying the grids would show up twice in the lists below.
  panel->UpdateInfo();
  rt.Step();
  EXPECT_EQ(Entries("Credits"), (std::vector<std::string>{"credits_a", "credits_b"}));
  EXPECT_EQ(Entries("Offers"), (std::vector<std::string>{"offer_a", "offer_b", "offer_c"}));
  EXPECT_EQ(Entries("Skins"), (std::vector<std::string>{"skin_a", "skin_b", "skin_c", "skin_d"}));
  auto* grid = Find("Areas/Skins/Grid")->GetComponent<Grid>();
  panel->UpdateGrid(ShopManager::Instance()->Skins, panel->Item_Skins, grid);
  rt.Step();
  // Counts the raw children without the filter in Entries: four and not eight means the old
  // entries are really gone after the step, not merely marked destroyed.
  EXPECT_EQ(Find("Areas/Skins/Grid")->children().size(), 4u);
}

TEST_F(PanelTest, TheConfirmationRepeatsThePressedEntryWithTheSpacedCreditsPrefix) {
  // Ten credits don't cover the price of 25, yet the dialog opens with the usual question: the
  // balance is not checked until Buy is pressed.
  OpenShop(R"({"credits": 10})");
  Press("skin_a");
  EXPECT_TRUE(ConfirmOpen());
  // The panel holds the very widget that was pressed, not a copy, so the dialog and the grid entry
  // refer to the same item.
  EXPECT_EQ(panel->lastShopItem.get(), SkinWidget("skin_a"));
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Name"), "Nombre skin_a");
  EXPECT_EQ(Find("ConfirmPanel/Dialog/Picture")->GetComponent<Sprite>()->spriteName, "pic_skin_a");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Price/Text"), " (c) 25");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Title"), "¿Confirmar la compra?");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Buy/Label"), "Confirmar");
  EXPECT_TRUE(log.Contains("WTF Why this is not working? "));
  Tap("ConfirmPanel/Dialog/Cancel");
  EXPECT_FALSE(ConfirmOpen());
  Press("skin_b");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Price/Text"), " (pc) 25");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Title"), "¿Confirmar la compra?");
}

TEST_F(PanelTest, ConfirmingAnAffordableSkinBuysItAndItsEntryThenOffersToUseIt) {
  OpenShop(R"({"credits": 30})");
  Press("skin_a");
  Tap("ConfirmPanel/Dialog/Buy");
  EXPECT_FALSE(ConfirmOpen()) << "the panel closes after the press";
  EXPECT_EQ(Player().credits, 5);
  EXPECT_EQ(Stored().credits, 5);
  EXPECT_EQ(Stored().skinsPurchased, std::vector<std::string>{"skin_a"});
  // Buying does not put the skin on: the entry reads "use", not "using", until the player confirms
  // it a second time.
  EXPECT_EQ(Label("Areas/Skins/Grid/skin_a/Price/Text"), "use");
}

TEST_F(PanelTest, ConfirmingAnOwnedSkinChoosesItEverywhere) {
  OpenShop(R"({"skinsPurchased": ["skin_a", "skin_d"], "currentskin": "skin_a"})");
  // The one in use, then one owned: neither is bought again, and the dialog says so.
  Press("skin_a");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Title"), "Ya usas este aspecto");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Buy/Label"), "Vale");
  Tap("ConfirmPanel/Dialog/Cancel");
  Press("skin_d");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Price/Text"), "use");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Title"), "¿Usar este aspecto?");
  EXPECT_EQ(Label("ConfirmPanel/Dialog/Buy/Label"), "Usar");
  int& intents = Counter(Find("ConfirmPanel")->GetComponent<UiConfirmPurchase>()->OnPurchaseIntent);
  // The panel's own label follows the choice; it is read before the press closes the panel.
  std::string shownAtChoice;
  auto sub = GameDataManager::Instance()->OnSkinSelect.Subscribe(
      [&](UiPurchaseSkin&) { shownAtChoice = Label("ConfirmPanel/Dialog/Price/Text"); });
  Tap("ConfirmPanel/Dialog/Buy");
  EXPECT_EQ(intents, 1);
  EXPECT_EQ(Stored().currentskin, "skin_d");
  // The player has no credits at all, so this also shows that choosing an owned skin costs
  // nothing, although it raises the purchase intent like a buy.
  EXPECT_EQ(Player().credits, 0);
  EXPECT_EQ(shownAtChoice, "using");
  EXPECT_EQ(Label("Areas/Skins/Grid/skin_d/Price/Text"), "using");
  EXPECT_EQ(Label("Areas/Skins/Grid/skin_a/Price/Text"), "use");
}

TEST_F(PanelTest, EveryBuyPressRaisesTheIntentAlsoWhenRefusedWithItsMessage) {
  OpenShop(R"({"credits": 30, "rank": 0})");
  auto* confirm = Find("ConfirmPanel")->GetComponent<UiConfirmPurchase>();
  int& intents = Counter(confirm->OnPurchaseIntent);
  // The messages are judged by their panel's alpha and not by whether the object is active. Tap
  // lets half a second pass, so alpha is read after that time.
  auto alpha = [&](const std::string& message) { return Find("Messages/" + message)->GetComponent<Panel>()->alpha; };
  // This skin also costs 40 against 30 credits, so both conditions fail; the rank message is the
  // one expected.
  Press("skin_c");  // rank 3 needed
  Tap("ConfirmPanel/Dialog/Buy");
  EXPECT_EQ(intents, 1);
  EXPECT_GT(alpha("NoRank"), 0.9f) << "the rank message shows";
  Press("skin_d");  // 90 credits
  Tap("ConfirmPanel/Dialog/Buy");
  EXPECT_EQ(intents, 2);
  EXPECT_GT(alpha("NoCredits"), 0.9f);
  rt.Advance(3);
  EXPECT_EQ(alpha("NoCredits"), 0.0f) << "and goes again";
  // The two refusals took nothing, so the 30 credits still cover the 25 and leave 5.
  Press("skin_a");
  Tap("ConfirmPanel/Dialog/Buy");
  EXPECT_EQ(intents, 3);
  EXPECT_EQ(Player().credits, 5);

  confirm->item = nullptr;
  // Called directly, since the dialog has closed and its button can't be tapped. Without an item
  // Buy must return before it raises the intent.
  confirm->Buy();
  EXPECT_EQ(intents, 3) << "no entry held: nothing";
}

TEST_F(PanelTest, BackClosesTheShop) {
  OpenShop();
  Tap("Back");
  rt.Step();
  EXPECT_EQ(PanelShop::Instance(), nullptr);
  // The root panel is still on the stack: Back removes the shop alone.
  EXPECT_EQ(rt.engine.FindComponent<UINavigationController>()->panels.size(), 1u);
}

}  // namespace
