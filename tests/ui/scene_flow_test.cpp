/*
 * Checks scene loading, delayed events, click limiting and a scrolling texture, all of which
 * depend on frames or game time. The tests call an action, step or advance the runtime and look at
 * what has changed and when. The scene test also switches the global asset root to a temporary
 * folder and has to put the old one back at its end.
 */
#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "toolkit/button.h"
#include "toolkit/click_area.h"
#include "toolkit/image.h"
#include "ui/scene_load_manager.h"
#include "ui/scroll_texture.h"
#include "ui/simple_event.h"
#include "ui_fixture.h"

namespace fs = std::filesystem;

namespace {
TEST_F(UiTest, RestartReloadsTheSceneAndTheLoaderKeepsAwakeAndSurvives) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("qb_ui_scenes_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  auto previous = Assets::Root();
  Assets::SetRoot(dir);
  std::ofstream(dir / "scenes/2-MainGameScreen.json") << R"({"objects": [
      {"name": "Loader", "components": [{"type": "SceneLoadManager"}]}, {"name": "Game"}]})";
  std::ofstream(dir / "scenes/3-mainmenu-screen.json") << R"({"objects": [
      {"name": "Loader", "components": [{"type": "SceneLoadManager"}]}, {"name": "Menu"}]})";
  ASSERT_TRUE(rt.engine.LoadSceneNow("2-MainGameScreen"));
  rt.Step();
  SceneLoadManager* manager = SceneLoadManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(rt.device.neverSleep);
  Object* game = rt.engine.Find("Game");
  // Restart only asks for the load. The old objects stay in place until the frame has been
  // stepped.
  manager->Restart();
  EXPECT_EQ(rt.engine.Find("Game"), game) << "the load happens at the end of the frame";
  rt.Step();
  EXPECT_NE(rt.engine.Find("Game"), game);
  // The reloaded scene brings a Loader of its own, but the first manager stays the instance. The
  // same holds after the change to the menu scene.
  EXPECT_EQ(SceneLoadManager::Instance(), manager);
  manager->LoadSceneAsyncByName("3-mainmenu-screen");
  // The old scene stays active while the new one loads, so the test steps until "Menu" turns up.
  EXPECT_EQ(rt.engine.ActiveSceneName(), "2-MainGameScreen");
  ASSERT_TRUE(rt.StepUntil([&] { return rt.engine.Find("Menu") != nullptr; }));
  EXPECT_EQ(SceneLoadManager::Instance(), manager);
  Assets::SetRoot(previous);
  fs::remove_all(dir);
}

TEST_F(UiTest, DelayedEventsRaiseEachAtTheEndOfItsOwnWaitUnlessTheObjectGoesOff) {
  auto roots = rt.Spawn(R"({"name": "E", "components": [{"type": "SimpleEvent"}]})");
  auto* e = Get<SimpleEvent>("E");
  std::vector<double> at;
  e->OnExec.AddListener([&] { at.push_back(rt.engine.Time().GameTime()); });
  e->ExecuteWithDelay(2);
  // The two waits overlap and both count from now: they end at 2 s and 3 s. If the second queued
  // behind the first it would end at 5 s, and if it replaced it there would be one event.
  e->ExecuteWithDelay(3);
  rt.Advance(3.5);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 2.0, 0.05);
  EXPECT_NEAR(at[1], 3.0, 0.05);
  e->ExecuteWithDelay(1);
  // Switching off drops the pending wait and switching on does not bring it back, so the count
  // stays at two.
  roots[0]->SetActive(false);
  roots[0]->SetActive(true);
  rt.Advance(2);
  EXPECT_EQ(at.size(), 2u);
}

TEST_F(UiTest, ClickLimitIgnoresClicksForItsIntervalAndRecoversAfterBeingSwitchedOff) {
  auto roots = rt.Spawn(R"({"name": "B", "components": [{"type": "ClickArea"}, {"type": "Button"},
      {"type": "UILimitClickTime", "_chickInterval": 1}]})");
  int clicks = 0;
  Get<Button>("B")->OnClick.AddListener([&] { ++clicks; });
  rt.Step();
  EXPECT_TRUE(ClickObject(*roots[0]));
  // With an interval of 1 s, the click at 0.5 s is ignored and the one at 1.1 s counts. The
  // ignored click does not start the wait anew, or the limit would hold until 1.5 s.
  rt.Advance(0.5);
  EXPECT_FALSE(ClickObject(*roots[0]));
  rt.Advance(0.6);
  EXPECT_TRUE(ClickObject(*roots[0]));
  EXPECT_EQ(clicks, 2);
  // The click just accepted has started another hold, which is still running when the object goes
  // off.
  roots[0]->SetActive(false);
  rt.Advance(2);
  roots[0]->SetActive(true);
  EXPECT_TRUE(ClickObject(*roots[0])) << "a hold cut short by switching off is released";
}

TEST_F(UiTest, ScrollTextureFollowsGameTime) {
  rt.Spawn(R"({"name": "T", "components": [{"type": "Image"}, {"type": "ScrollTexture"}]})");
  rt.Advance(4);
  // Four seconds move the texture by 2 on both axes, so half a unit per second. The offset is not
  // wrapped back below 1, and the size stays the same.
  EXPECT_EQ(Get<Image>("T")->uvRect, (Rect{2, 2, 1, 1}));
}
}  // namespace
