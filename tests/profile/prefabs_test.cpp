// The profile's screen parts as the scenes include them.
#include <fstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/scene_builder.h"
#include "profile/info_player_top_bar_manager.h"
#include "profile/panel_debug.h"
#include "profile_fixture.h"
#include "toolkit/click_area.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"
#include "toolkit/sprite.h"

void RegisterUiComponents();

namespace {

// Adds what the prefabs need on top of the base fixture: the UI component types and the real asset
// folder.
class ProfilePrefabs : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    RegisterUiComponents();
    // The asset root is shared by the whole process, so the old one is remembered here and put
    // back in TearDown; otherwise later tests would resolve assets in this folder.
    previousAssets_ = Assets::Root();
    Assets::SetRoot(QB_ASSETS_DIR);
  }
  void TearDown() override { Assets::SetRoot(previousAssets_); }
  std::filesystem::path previousAssets_;
  // A main menu as the scene lays it out: the manager, then the canvas with the profile parts.
  bool LoadMenu() {
    // Prefabs are expanded when a scene file is read, so the menu goes through a file.
    auto file = save.Folder() / "menu.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read back.
    std::ofstream(file) << R"({"objects": [
        {"prefab": "profile_game_data"},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"prefab": "profile_top_bar"},
          {"prefab": "profile_privacy_notice"},
          {"prefab": "profile_debug_panel"}]}]})";
    std::string error;
    auto description = SceneBuilder::ReadDescription(file, &error);
    EXPECT_TRUE(description) << error;
    // The description is dereferenced only if reading worked; a failed read has already been
    // reported above with its error text.
    return description && rt.engine.LoadSceneFromDescription(*description, "3-mainmenu-screen");
  }
  // The path must name an existing object with a Label, since neither lookup is checked.
  std::string Text(const std::string& path) { return rt.engine.Find(path)->GetComponent<Label>()->text; }
  // Returns whether the click was accepted, so a refused click can be tested as well.
  bool Tap(const std::string& path) { return ClickObject(*rt.engine.Find(path)); }
};

TEST_F(ProfilePrefabs, TopBarShowsAndFollowsTheProfile) {
  DataPlayer stored;
  stored.credits = 40;
  stored.premiumcredits = 3;
  stored.rank = 1;
  stored.experience = 150;
  ASSERT_TRUE(Store().Save("brizolendat", stored));
  LogCapture log;
  ASSERT_TRUE(LoadMenu()) << (log.Lines().empty() ? "" : log.Lines().front());
  rt.Step();
  EXPECT_EQ(Text("Canvas/TopBar/Credits/Value"), "40");
  EXPECT_EQ(Text("Canvas/TopBar/PremiumCredits/Value"), "3");
  EXPECT_EQ(Text("Canvas/TopBar/Experience/Text"), "Exp: 150/300");
  // 150 of the 300 needed at rank 1 fill half of the bar.
  EXPECT_FLOAT_EQ(rt.engine.Find("Canvas/TopBar/Experience/Bar")->GetComponent<Slider>()->value(), 0.5f);
  EXPECT_EQ(Text("Canvas/TopBar/Rank/Name"), "Gakkosei");
  EXPECT_EQ(rt.engine.Find("Canvas/TopBar/Rank/Badge")->GetComponent<Sprite>()->spriteName, "rank_1");

  auto* m = GameDataManager::Instance();
  m->UpdateCredits(-45);
  // 150 + 200 is 350, which meets the 300 of rank 1 and leaves 50 at rank 2, where 500 are needed.
  // No step runs before the checks, so the bar has to follow through the callbacks.
  m->UpdateExperience(200);
  EXPECT_EQ(Text("Canvas/TopBar/Credits/Value"), "-5");
  EXPECT_EQ(Text("Canvas/TopBar/Experience/Text"), "Exp: 50/500");
  EXPECT_EQ(Text("Canvas/TopBar/Rank/Name"), "Genin");
}

// The notice is checked after a fresh load of the menu, because it takes the setting into account
// when it starts.
TEST_F(ProfilePrefabs, PrivacyNoticeHidesOnceTheTutorialIsCompleted) {
  ASSERT_TRUE(LoadMenu());
  rt.Step();
  EXPECT_TRUE(rt.engine.Find("Canvas/PrivacyNotice")->activeSelf());
  GameDataManager::Instance()->UpdateTutorial(true);
  // The next start of the menu (the manager survives and keeps the setting).
  ASSERT_TRUE(LoadMenu());
  rt.Step();
  EXPECT_FALSE(rt.engine.Find("Canvas/PrivacyNotice")->activeSelf());
  // The reloaded menu's top bar is the one the shop reaches.
  ASSERT_TRUE(rt.engine.Find("Canvas/TopBar"));
  EXPECT_EQ(InfoPlayerTopBarManager::Instance(),
            rt.engine.Find("Canvas/TopBar")->GetComponent<InfoPlayerTopBarManager>());
}

TEST_F(ProfilePrefabs, DebugPanelButtonsDriveTheProfile) {
  // Must be set before the menu loads, because the panel's entry button is shown or hidden from it
  // at start.
  PanelDebug::SetAllowed(true);
  ASSERT_TRUE(LoadMenu());
  rt.Step();
  Object* content = rt.engine.Find("Canvas/DebugPanel/Content");
  EXPECT_FALSE(content->activeSelf());
  ASSERT_TRUE(Tap("Canvas/DebugPanel/Open"));
  EXPECT_TRUE(content->activeSelf());
  rt.Step();

  for (const char* button : {"AddCredits", "AddPC", "AddExp", "AddRank"})
    ASSERT_TRUE(Tap(std::string("Canvas/DebugPanel/Content/") + button)) << button;
  // The shared button's click throttle holds a second click back for a moment.
  EXPECT_FALSE(Tap("Canvas/DebugPanel/Content/AddCredits"));
  rt.Advance(1);
  ASSERT_TRUE(Tap("Canvas/DebugPanel/Content/AddCredits"));
  rt.Step();
  // A reference to the live record, so the checks after Reset see the new rank without fetching it
  // again.
  auto& p = GameDataManager::Instance()->dataPlayer;
  // Two accepted taps of 10 each; the throttled one in between added nothing.
  EXPECT_EQ(p.credits, 20);
  EXPECT_EQ(p.premiumcredits, 10);
  EXPECT_EQ(p.experience, 50);
  EXPECT_EQ(p.rank, 1);
  EXPECT_EQ(Text("Canvas/TopBar/Credits/Value"), "20");
  EXPECT_EQ(Text("Canvas/TopBar/Rank/Name"), "Gakkosei");

  ASSERT_TRUE(Tap("Canvas/DebugPanel/Content/Reset"));
  EXPECT_EQ(p.rank, 0);
  // Reset sets the rank without raising a callback, so the top bar goes on showing the former rank
  // name.
  EXPECT_EQ(Text("Canvas/TopBar/Rank/Name"), "Gakkosei");
  ASSERT_TRUE(Tap("Canvas/DebugPanel/Content/Close"));
  EXPECT_FALSE(content->activeSelf());
  EXPECT_TRUE(Store().Identifiers().empty());  // none of these stores anything
}

TEST_F(ProfilePrefabs, DebugEntryIsHiddenUnlessAllowedButTheOperationsStillWork) {
  PanelDebug::SetAllowed(false);
  ASSERT_TRUE(LoadMenu());
  rt.Step();
  EXPECT_FALSE(rt.engine.Find("Canvas/DebugPanel/Open")->activeSelf());
  auto* panel = rt.engine.FindComponent<PanelDebug>();
  ASSERT_TRUE(panel);
  panel->Show();
  // Show has no effect on the content while the panel isn't allowed, although the direct
  // operations below still reach the manager.
  EXPECT_FALSE(rt.engine.Find("Canvas/DebugPanel/Content")->activeSelf());
  panel->AddCredits();
  EXPECT_EQ(GameDataManager::Instance()->dataPlayer.credits, 10);
  // The flag is static and outlives this test, so it is set back for the ones that follow.
  PanelDebug::SetAllowed(true);
}

}  // namespace
