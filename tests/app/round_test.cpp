// A first round at the table, as players tap through it: every tap goes through the same hit test
// as the mouse, on the packaged game scene with the app's real backends (decoder, store, video,
// physics). The device double counts vibrations.
#include <regex>

#include "app/app_options.h"
#include "app/backends.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "engine/object.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "play/counter_manager.h"
#include "play/dice_controller.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"
#include "toolkit/text_input.h"
#include "ui/ui_navigation_controller.h"
#include "video/video_player_manager.h"

namespace {
class RoundTest : public ::testing::Test {
 protected:
  RoundTest() : backends(MakeHeadlessBackends(temp.path() / "data")), driver(rt.engine, [this] { rt.Step(); }) {
    RegisterAllComponents();
    driver.SetRealTimePacing(false);
  }
  // Runs script lines; returns what they printed.
  std::string Run(const std::string& script) { return RunScript(driver, script, "round"); }
  // The game scene with the scanner put away, as after a first "Volver": the video screen.
  void OpenVideoScreen() { Run("scene 2-MainGameScreen\nframes 2\ntap Canvas/QRScannerPanel/Back\nwait 0.5\n"); }
  static std::string Image(const std::string& name) {
    return std::string(QB_SOURCE_DIR) + "/tests/scanning/images/" + name;
  }

  Object* Find(const std::string& path) { return rt.engine.Find(path); }
  std::string TopPanel() {
    auto* nav = rt.engine.FindComponent<UINavigationController>();
    return nav && nav->topPanel() ? nav->topPanel()->name : "";
  }
  bool ScannerShown() {
    Object* scanner = Find("Canvas/QRScannerPanel");
    return scanner && scanner->activeSelf();
  }
  // What a player sees of the screens: the scene, the panel on top, the scanner overlay.
  std::string Where() { return rt.engine.ActiveSceneName() + " " + TopPanel() + (ScannerShown() ? " scanner" : ""); }
  VideoPlayerManager& Screen() { return *VideoPlayerManager::Instance(); }

  TempDir temp;
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;
  LogCapture log;
};

TEST_F(RoundTest, ATapOnAnOpenPanelsBackgroundReachesNothingBehindIt) {
  OpenVideoScreen();
  Run("tap Canvas/VideoScreen/Actions/Thirty\nframes 2\ntap Canvas/TimerPanel/Start\nwait 0.5\n");
  ASSERT_EQ(TopPanel(), "TimerPanel");
  ASSERT_TRUE(rt.engine.FindComponent<CounterManager>()->iscounting);
  // Where the video screen's die button is, under the timer; then a blank spot of the panel.
  Run("tap Canvas/VideoScreen/Actions/Dice\nwait 0.5\ntap Canvas/TimerPanel 0 -330\nwait 0.5\n");
  EXPECT_TRUE(log.Contains("Tap on Canvas/VideoScreen/Actions/Dice reached nothing"));
  EXPECT_EQ(TopPanel(), "TimerPanel") << "no die panel opened behind the timer";
  EXPECT_TRUE(rt.engine.FindComponent<CounterManager>()->iscounting) << "the countdown goes on";
  EXPECT_EQ(log.Count("Countdown: 30"), 0) << "still in its two-second start";
}

TEST_F(RoundTest, TheTimersDadoRollsItsDie) {
  OpenVideoScreen();
  Run("tap Canvas/VideoScreen/Actions/Thirty\nframes 2\ntap Canvas/TimerPanel/Start\nframes 2\n"
      "tap Canvas/TimerPanel/Row1/btn_dice\nwait 3\n");
  auto* die = DiceController::Instance();
  ASSERT_NE(die, nullptr);
  EXPECT_TRUE(Find("Canvas/TimerPanel/Die/DiceRig")) << "the die is the timer panel's own";
  const int face = die->announcedFace;
  ASSERT_GE(face, 1);
  ASSERT_LE(face, 6);
  EXPECT_EQ(log.Count("Result Stay: " + std::to_string(face)), 1);
  EXPECT_EQ(Find("Canvas/TimerPanel/Die/Result")->GetComponent<Label>()->text, std::to_string(face));
  EXPECT_TRUE(rt.engine.FindComponent<CounterManager>()->iscounting) << "rolling keeps the countdown";
}

TEST_F(RoundTest, TheSixAndThirtySecondButtonsOpenTheTimerAtSixAndThirty) {
  OpenVideoScreen();
  // A challenge of its own limit first: the buttons' times win over it.
  Run("set @UiQRManager.codeparsed QV24451MR3\ncall @UiQRManager.SearchCodeSerial\nwait 2.5\n");
  ASSERT_FALSE(Screen().lastChallenge.id.empty());
  for (auto [button, seconds] : {std::pair{"Six", 6}, std::pair{"Thirty", 30}}) {
    std::string out = Run(std::string("tap Canvas/VideoScreen/Actions/") + button +
                          "\nframes 2\nprint @CounterManager.text_counter\n");
    EXPECT_EQ(out, "@CounterManager.text_counter=" + std::to_string(seconds) + "\n") << button;
    EXPECT_EQ(rt.engine.FindComponent<CounterManager>()->input_counter->value(), std::to_string(seconds)) << button;
    Run("tap Canvas/TimerPanel/Start\nwait " + std::to_string(seconds + 2.5) + "\n");
    std::vector<std::string> ticks;
    for (auto& line : log.Lines())
      if (line.rfind("Countdown: ", 0) == 0) ticks.push_back(line.substr(11));
    ASSERT_EQ(ticks.size(), size_t(seconds)) << button;
    EXPECT_EQ(ticks.front(), std::to_string(seconds)) << button;
    EXPECT_EQ(ticks.back(), "1") << button;
    log.Clear();
    Run("back\nwait 0.5\n");
  }
}

TEST_F(RoundTest, TheTimerShowsTheChallengesLimitAtOnceAndKeepsItAfterAnInstructionVideo) {
  OpenVideoScreen();
  Run("set @UiQRManager.codeparsed QV24451MR3\ncall @UiQRManager.SearchCodeSerial\nwait 2.5\n");
  const int limit = Screen().lastChallenge.timer;
  ASSERT_GT(limit, 0);
  // Opened from the die button's neighbour with no time of its own: the challenge's limit shows.
  Run("call Canvas.PushPanel TimerPanel\nframes 2\n");
  EXPECT_EQ(rt.engine.FindComponent<CounterManager>()->text_counter->text, std::to_string(limit));
  // An instruction video (timer 0) watched on the video screen, then the timer again.
  Run("back\nwait 0.5\ncall Canvas.PushPanel PanelInstructions\nframes 2\ntap "
      "Canvas/PanelInstructions/List/Item0/OnScreen\n"
      "wait 0.5\n");
  EXPECT_EQ(Screen().codeQR.typecode, "instruction");
  Run("call Canvas.PushPanel TimerPanel\nframes 2\n");
  EXPECT_EQ(rt.engine.FindComponent<CounterManager>()->initialCounter, limit);
  EXPECT_EQ(rt.engine.FindComponent<CounterManager>()->text_counter->text, std::to_string(limit));
}

TEST_F(RoundTest, DameTresPlaysItsVideoOnTheVideoScreen) {
  OpenVideoScreen();
  Run("call @VideoPlayerManager.SetVideoType dame3\ncall Canvas.PushPanel TimerPanel\nframes 2\n"
      "tap Canvas/TimerPanel/Row1/btn_VideoDame3\nframes 2\n");
  EXPECT_EQ(TopPanel(), "PanelRoot");
  EXPECT_EQ(Screen().codeQR.name, "Dame 3");
  EXPECT_NE(Screen().codeQR.url.find("instructions%2Fdame-3.mp4"), std::string::npos) << Screen().codeQR.url;
  EXPECT_EQ(Screen().typevideocall, "dame3") << "the game's layout stays";
}

TEST_F(RoundTest, EscapeDoesWhatVolverDoesOnEveryScreen) {
  struct Case {
    const char* name;
    const char* open;    // script lines from the video screen
    const char* volver;  // the screen's own back button
    const char* after;   // where both lead
  };
  const Case cases[] = {
      {"scanner", "tap Canvas/VideoScreen/Actions/Qr\n", "Canvas/QRScannerPanel/Back", "2-MainGameScreen PanelRoot"},
      {"simple scanner", "tap Canvas/VideoScreen/Actions/Qr\nwait 0.5\ntap Canvas/QRScannerPanel/Simple\n",
       "Canvas/SimpleScannerPanel/Back", "2-MainGameScreen PanelRoot scanner"},
      {"timer", "tap Canvas/VideoScreen/Actions/Six\n", "Canvas/TimerPanel/Back", "2-MainGameScreen PanelRoot"},
      {"die", "tap Canvas/VideoScreen/Actions/Dice\n", "Canvas/DicePanel/Back", "2-MainGameScreen PanelRoot"},
      {"games", "tap Canvas/VideoScreen/Menu/Games\n", "Canvas/PanelGames/Back", "2-MainGameScreen PanelRoot"},
      {"instructions", "tap Canvas/VideoScreen/Menu/Instructions\n", "Canvas/PanelInstructions/Back",
       "2-MainGameScreen PanelRoot"},
      {"video screen", "", "Canvas/VideoScreen/MainMenu", "3-mainmenu-screen PanelMainMenu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reached[2];
    for (int viaBack = 0; viaBack < 2; ++viaBack) {
      OpenVideoScreen();
      Run(std::string(c.open) + "wait 0.5\n");
      ASSERT_TRUE(Find(c.volver)) << "the screen is open";
      Run(std::string(viaBack ? "back" : std::string("tap ") + c.volver) + "\nwait 1.5\n");
      reached[viaBack] = Where();
    }
    EXPECT_EQ(reached[0], c.after);
    EXPECT_EQ(reached[1], reached[0]) << "Escape and Volver";
  }
  EXPECT_FALSE(log.Contains("reached nothing"));
}

TEST_F(RoundTest, BorrarEmptiesTheTypedFieldSoTheNextKeyStartsAfresh) {
  Run("scene 2-MainGameScreen\nframes 2\ntype Canvas/QRScannerPanel/Serial/Input QV244\n"
      "tap Canvas/QRScannerPanel/Serial/Clear\nframes 2\n");
  auto* input = Find("Canvas/QRScannerPanel/Serial/Input")->GetComponent<TextInput>();
  EXPECT_EQ(input->value(), "");
  EXPECT_EQ(Find("Canvas/QRScannerPanel/Serial/Boxes/Box0/Char")->GetComponent<Label>()->text, "");
  input->Type("9");  // the next keystroke
  EXPECT_EQ(input->value(), "9");
  EXPECT_EQ(Find("Canvas/QRScannerPanel/Serial/Typed")->GetComponent<Label>()->text, "9");
  EXPECT_EQ(Find("Canvas/QRScannerPanel/Serial/Boxes/Box1/Char")->GetComponent<Label>()->text, "");
}

// With real time: the camera, the decoder, the store and the video run on threads.
class PacedRoundTest : public RoundTest {
 protected:
  PacedRoundTest() { driver.SetRealTimePacing(true); }
};

TEST_F(PacedRoundTest, TheBarFillsAsAScannedChallengesVideoPlays) {
  Run("scene 2-MainGameScreen\nframes 2\n");
  EXPECT_FALSE(Find("Canvas/VideoScreen/Controls")->activeSelf()) << "no «Pausa» with nothing to play";
  Run("camera " + Image("box_QV24451MR3.png") + "\nwait 2.5\n");
  ASSERT_FALSE(Screen().codeQR.id.empty()) << "the camera's box code found a challenge";
  auto* fill = Find("Canvas/VideoScreen/Progress/Fill")->GetComponent<Sprite>();
  ASSERT_TRUE(rt.StepUntil([&] { return fill->fillAmount > 0.05f; }, 30)) << "nothing paused or resumed it";
  float first = fill->fillAmount;
  Run("wait 1\n");
  EXPECT_GT(fill->fillAmount, first);
  EXPECT_TRUE(Find("Canvas/VideoScreen/Controls")->activeSelf());
  EXPECT_EQ(Find("Canvas/VideoScreen/Controls/PlayPause/Label")->GetComponent<Label>()->text, "Pausa");
}

TEST_F(PacedRoundTest, TheSimpleScannerNeverStartsAChallengeBehindItself) {
  // Opened before the scanner's first scan, with a box card and then a foreign code in view.
  Run("scene 2-MainGameScreen\nframes 2\ntap Canvas/QRScannerPanel/Simple\ncamera " +
      Image("challenge_QVSITU0007.png") + "\nwait 2\n");
  EXPECT_FALSE(ScannerShown()) << "the QR scanner is put away while the simple one is open";
  EXPECT_EQ(rt.device.vibrations, 0) << "nothing scans behind the panel";
  Run("camera " + Image("box_QV24451MR3.png") + "\nwait 2\n");
  EXPECT_TRUE(Screen().codeQR.id.empty());
  EXPECT_FALSE(log.Contains("Buscasdtes"));

  Run("tap Canvas/SimpleScannerPanel/ScanButton\nwait 2\nprint @QRCodeReaderDemo.resultText\n");
  EXPECT_EQ(rt.device.vibrations, 1);
  EXPECT_TRUE(Screen().codeQR.id.empty()) << "found, offered, not started";
  const std::string offered = Find("Canvas/SimpleScannerPanel/Found/Name")->GetComponent<Label>()->text;
  EXPECT_FALSE(offered.empty());
  // "Jugar" plays the offered challenge as a scanned one, on the video screen.
  Run("tap Canvas/SimpleScannerPanel/Found/Play\nwait 2.5\n");
  EXPECT_EQ(TopPanel(), "PanelRoot");
  EXPECT_FALSE(ScannerShown());
  EXPECT_EQ(Screen().codeQR.name, offered);
  EXPECT_EQ(Screen().codeQR.typecode, "situacion");
}

}  // namespace
