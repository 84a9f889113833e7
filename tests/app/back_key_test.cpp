// The back key (Escape) on the packaged scenes, through the scripted driver: the dialog on screen is
// cancelled or closed, and the main menu asks before the app ends.
#include "app/app_options.h"
#include "app/backends.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"

namespace {

// Drives the packaged scenes with scripted back presses and taps, then looks at which dialogs
// remain. Run sends lines to the driver, which steps the test runtime, and returns what they
// printed; Shown reads the scene afterwards. Each test has its own empty data folder, so the main
// menu opens as on a first start, with its consent question and tutorial. Declaration order
// matters: the folder's path must exist before the backends are made on it, and the folder is
// removed after they are gone.
class BackKeyTest : public ::testing::Test {
 protected:
  BackKeyTest() : backends(MakeHeadlessBackends(dataDir)), driver(rt.engine, [this] { rt.Step(); }) {
    RegisterAllComponents();
    // Scripted waits, such as the 91 seconds below, then need not last that long.
    driver.SetRealTimePacing(false);
  }
  std::string Run(const std::string& script) { return RunScript(driver, script, "back"); }
  bool Shown(const std::string& path) const {
    // False both for an object that is missing and for one that is hidden; where a test means
    // removed, it asks Find instead.
    Object* o = rt.engine.Find(path);
    return o && o->ActiveInHierarchy();
  }

  TempDir temp;
  std::filesystem::path dataDir = temp.path() / "data";
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;
  LogCapture log;
};

TEST_F(BackKeyTest, OnTheMainMenuBackAsksBeforeQuittingAndTheQuestionCancelsWithBackToo) {
  // A first start: back declines the consent question (shares nothing) and skips the tutorial.
  Run("scene 3-mainmenu-screen\nframes 2\nback\nwait 0.5\n");
  EXPECT_FALSE(Shown("Canvas/Consent"));
  EXPECT_EQ(Run("print @AdvertisingManager.consent\n"), "@AdvertisingManager.consent=denied\n");
  EXPECT_EQ(Run("back\nwait 0.5\nprint @GameDataManager.dataGame.isTutorialCompleted\n"),
            "@GameDataManager.dataGame.isTutorialCompleted=true\n");

  Run("back\nframes 2\n");
  ASSERT_TRUE(Shown("Canvas/QuitQuestion"));
  EXPECT_EQ(Run("print Canvas/QuitQuestion/Dialog/Title.text\n"),
            "Canvas/QuitQuestion/Dialog/Title.text=¿Salir de Quimbaro?\n");
  // The runtime's device only counts the quits asked for, so the test can go on after one.
  EXPECT_EQ(rt.device.quits, 0);
  Run("back\nframes 2\n");
  EXPECT_FALSE(Shown("Canvas/QuitQuestion")) << "back is its Cancelar";
  Run("back\nframes 2\ntap Canvas/QuitQuestion/Dialog/Quit\nframes 2\n");
  EXPECT_EQ(rt.device.quits, 1);
  EXPECT_FALSE(log.Contains("reached")) << "every tap reached its button";
}

TEST_F(BackKeyTest, TheShopsConfirmationIsCancelledByBackAndTheShopClosesWithTheNext) {
  // The consent question and tutorial have to be out of the way before the shop can be tapped.
  Run(std::string(kPastFirstStart) +
      "tap Canvas/Shop\nframes 2\ntap Canvas/PanelShop/Areas/Skins/Grid/skin_rubi\n"
      "frames 2\n");
  ASSERT_TRUE(Shown("Canvas/PanelShop/ConfirmPanel"));
  Run("back\nframes 2\n");
  EXPECT_FALSE(Shown("Canvas/PanelShop/ConfirmPanel"));
  EXPECT_TRUE(Shown("Canvas/PanelShop"));
  Run("back\nframes 2\n");
  // The shop is taken out of the scene, not just hidden.
  EXPECT_FALSE(rt.engine.Find("Canvas/PanelShop"));
}

TEST_F(BackKeyTest, TheAdsCloseWithBackOnceTheirCerrarShows) {
  Run("scene 2-MainGameScreen\nframes 2\ncall Canvas.PushPanel TimerPanel\nframes 2\ntap Canvas/TimerPanel/FinalBox\n"
      "frames 2\ntap Canvas/PanelFinalBox/Watch\nframes 3\n");
  ASSERT_TRUE(Shown("AdRewarded"));
  // Only a few frames into the ad, so this back counts as skipping it and the reward is not due.
  Run("back\nframes 2\n");
  EXPECT_FALSE(rt.engine.Find("AdRewarded")) << "closed early: skipped";
  EXPECT_TRUE(log.Contains("Rewarded ad was skipped. The user should NOT be rewarded."));
  EXPECT_TRUE(Shown("Canvas/PanelFinalBox"));

  Run("tap Canvas/PanelFinalBox/Continue\nframes 2\n");
  EXPECT_FALSE(Shown("AdInterstitial")) << "no ad straight after another";

  // The 91 seconds put enough time between the ads for the next to be shown; the tap above came
  // too soon.
  Run("wait 91\ncall Canvas.PushPanel PanelFinalBox\nframes 2\nback\nframes 2\n");
  ASSERT_TRUE(Shown("AdInterstitial")) << "back on the final box is its Seguir jugando";
  Run("back\nframes 2\n");
  EXPECT_TRUE(Shown("AdInterstitial")) << "not before Cerrar shows";
  // The interstitial counts down for five seconds before it can be closed, so 5.5 is just past
  // that.
  Run("wait 5.5\nback\nframes 2\n");
  EXPECT_FALSE(rt.engine.Find("AdInterstitial"));
}

}  // namespace
