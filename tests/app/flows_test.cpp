// Whole flows across subsystems, run through the scripted driver on the packaged scenes with the
// app's real backends (decoder, store, HTTP, embedded content store, video, physics).
#include <regex>

#include "app/app_options.h"
#include "app/backends.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/utf8.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

namespace {
// Each test gets its own data folder, backends, engine and driver, so downloads and saved games do
// not pass from one test to the next. The members depend on their order: the folder gives dataDir
// its path, the backends take dataDir, and the physics and the driver refer to the runtime's
// engine.
class FlowTest : public ::testing::Test {
 protected:
  FlowTest() : backends(MakeHeadlessBackends(dataDir)), driver(rt.engine, [this] { rt.Step(); }) {
    RegisterAllComponents();
  }
  // Returns what the script printed. A test may call it several times, and the engine and the log
  // carry on from one call to the next.
  std::string Run(const std::string& script) { return RunScript(driver, script, "flow"); }
  static std::string Image(const std::string& name) {
    return std::string(QB_SOURCE_DIR) + "/tests/scanning/images/" + name;
  }

  TempDir temp;
  std::filesystem::path dataDir = temp.path() / "data";
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;  // paced in real time: the camera, decoder, downloads and video run on threads
  LogCapture log;
};

TEST_F(FlowTest, ABoxCodeOnCameraFindsAChallengeOfItsBox) {
  std::string out = Run("scene 2-MainGameScreen\ncamera " + Image("box_QV24451MR3.png") +
                        "\nwait 3\nprint @UiQRManager.resultText\n");
  EXPECT_EQ(out, "@UiQRManager.resultText=¡Codigo encontrado!\n");
  // The challenge is drawn at random, so the line is matched by pattern: QVSITU0000 to QVSITU0049
  // are accepted. regex_match compares the whole line, so the spelling here must stay the same as
  // in the log message.
  bool found = false;
  for (auto& line : log.Lines())
    found |= std::regex_match(line, std::regex("Buscasdtes QV24451MR3 y te dio este QVSITU00[0-4][0-9]"));
  EXPECT_TRUE(found);
}

// Found, covered by its challenge, shown again with another card in front of the camera: each
// restarted scan reads the card now in view, never the one read before.
TEST_F(FlowTest, EachCardShownToARestartedScanIsReadNotThePreviousOne) {
  // Brings the scanner panel back, stops and starts the scan, gives it 0.8 seconds to read the
  // card and prints the challenge found.
  const std::string restart =
      "call Canvas/QRScannerPanel.Show\ncall @UiQRManager.StopScanning\ncall @UiQRManager.StartScanning\nwait 0.8\n"
      "print @VideoPlayerManager.codeQR.id\n";
  std::string out =
      Run("camera " + Image("box_QV24451MR3.png") + "\nscene 2-MainGameScreen\nwait 1.5\n" + restart + "camera " +
          Image("box_QV28832MR3.png") + "\n" + restart + "camera " + Image("box_QV24451MR3.png") + "\n" + restart);
  // The first and third cards are the same and the second is from another box, so the expected
  // kinds go SITU, SILA, SITU. A scan that still held the earlier card would repeat its kind.
  EXPECT_TRUE(std::regex_match(out, std::regex("@VideoPlayerManager.codeQR.id=QVSITU00[0-9]{2}\n"
                                               "@VideoPlayerManager.codeQR.id=QVSILA00[0-9]{2}\n"
                                               "@VideoPlayerManager.codeQR.id=QVSITU00[0-9]{2}\n")))
      << out;
}

TEST_F(FlowTest, AChallengeIdOnCameraIsNoBoxCode) {
  std::string out = Run("scene 2-MainGameScreen\ncamera " + Image("challenge_QVSITU0007.png") +
                        "\nwait 3\nprint @UiQRManager.resultText\n");
  // The text is the one for a code that was read but not found, so the picture did reach the
  // decoder. A challenge's own id must not open that challenge from the box scanner.
  EXPECT_EQ(out, "@UiQRManager.resultText=¡Codigo Base no encontrado!\n");
}

TEST_F(FlowTest, ABoardImageOnCameraOnTheBoardScreenPlaysItsChallenge) {
  // Tapped once the scene has run a frame, as a player's first tap comes after the first picture.
  std::string out =
      Run("scene 2-MainGameScreen\nframes 2\ntap Canvas/QRScannerPanel/Board\ncamera " + Image("board_QVTABL0003.jpg") +
          "\nwait 4\nprint @UiARManager.resultText\nprint @VideoPlayerManager.codeQR.id\n");
  EXPECT_EQ(out, "@UiARManager.resultText=¡Codigo encontrado!\n@VideoPlayerManager.codeQR.id=QVTABL0003\n");
  EXPECT_TRUE(log.Contains("Tracked the target: QVTABL0003"));
  EXPECT_TRUE(log.Contains("Nombre de Imagen QVTABL0003"));
  // The board panel must have closed.
  EXPECT_FALSE(rt.engine.Find("Canvas/ARScannerPanel")->activeSelf());  // on to the video
}

TEST_F(FlowTest, ATypedSerialPlaysItsChallengeThroughTheCacheAndASecondRunNeedsNoStore) {
  const std::string script =
      "scene 2-MainGameScreen\nset @UiQRManager.codeparsed 0123456789\ncall @UiQRManager.SearchCodeSerial\n"
      "print @UiQRManager.resultText\nwait 4\nprint @VideoPlayerManager.codeQR.typecode\n";
  Random::Seed(7);  // the same draw both times: the second run plays the same challenge
  std::string out = Run(script);
  EXPECT_NE(out.find("@UiQRManager.resultText=¡Codigo encontrado!"), std::string::npos) << out;
  EXPECT_NE(out.find("@VideoPlayerManager.codeQR.typecode=unatras"), std::string::npos) << out;
  // The code draws one of the box's challenges, each with its own video.
  int fetched = 0;
  // The log shows the value of v as asterisks, while the name of the cached file below keeps it as
  // v=1. The slash stays encoded as %2F in both.
  for (auto& line : log.Lines())
    fetched += std::regex_match(line, std::regex(R"(Store GET /challenges%2Fqvsuna00\d\d\.mp4\?v=\*\*\*)"));
  // Exactly one: the video drawn is fetched once, and the box's other videos are not fetched at
  // all.
  EXPECT_EQ(fetched, 1);
  int cached = 0;
  for (auto& entry : std::filesystem::directory_iterator(dataDir / "Data"))
    cached += std::regex_match(entry.path().filename().string(), std::regex(R"(challenges%2Fqvsuna00\d\d\.mp4\?v=1)"));
  EXPECT_EQ(cached, 1);
  // Drops the lines of the first run, whose download would otherwise be counted below.
  log.Clear();
  Random::Seed(7);
  Run(script);
  EXPECT_EQ(log.Count("Store GET "), 0) << "the second play comes from the cache";
}

TEST_F(FlowTest, ACodeTypedInLowerCaseShowsInCapitalsAndTheScannerComesBackEmptyAfterItsChallenge) {
  driver.SetRealTimePacing(false);  // the video may come or not: nothing here waits for it
  // Types a serial in small letters, searches for it, goes back to the scanner from the video
  // screen and types a shorter one. The value and the letter boxes are printed at each stage, as
  // both must follow the input.
  std::string out =
      Run("scene 2-MainGameScreen\nframes 2\ntype Canvas/QRScannerPanel/Serial/Input qv24451mr3\n"
          "print Canvas/QRScannerPanel/Serial/Input.value\nprint Canvas/QRScannerPanel/Serial/Boxes/Box0/Char.text\n"
          "tap Canvas/QRScannerPanel/Serial/Search\nwait 4\nprint @UiQRManager.resultText\n"
          "tap Canvas/VideoScreen/Actions/Qr\nframes 2\nprint Canvas/QRScannerPanel/Serial/Input.value\n"
          "print Canvas/QRScannerPanel/Serial/Boxes/Box0/Char.text\ntype Canvas/QRScannerPanel/Serial/Input qv8\n"
          "print Canvas/QRScannerPanel/Serial/Boxes/Box2/Char.text\n");
  // The last line shows that nothing stayed behind: the third character of "qv8" is 8, whereas
  // text added to the old QV24451MR3 would still show a 2 in Box2.
  EXPECT_EQ(out,
            "Canvas/QRScannerPanel/Serial/Input.value=QV24451MR3\n"
            "Canvas/QRScannerPanel/Serial/Boxes/Box0/Char.text=Q\n"
            "@UiQRManager.resultText=¡Codigo encontrado!\n"
            "Canvas/QRScannerPanel/Serial/Input.value=\n"
            "Canvas/QRScannerPanel/Serial/Boxes/Box0/Char.text=\n"
            "Canvas/QRScannerPanel/Serial/Boxes/Box2/Char.text=8\n");
  // The driver logs a tap that hits no control as "reached nothing" and goes on, so a missed
  // button would not stop the script.
  EXPECT_FALSE(log.Contains("reached")) << "every tap reached its button";
}

TEST_F(FlowTest, TappingABoxCircleOnTheScannerTellsWhatThatBoxsChallengesAre) {
  driver.SetRealTimePacing(false);
  Run("scene 2-MainGameScreen\nframes 2\n");
  struct Box {
    const char* circle;
    const char* name;
    const char* colour;  // boxes.json's
  } boxes[] = {{"Situacion", "Situación", "#1f5fa8"},
               {"Silaba", "Sílaba", "#23895a"},
               {"Categoria", "Categoría", "#7d3fa3"},
               {"Unatras", "Una tras otra", "#c0392b"}};
  // The card is not closed between rounds, so each tap must also replace what the box before it
  // had shown.
  for (const Box& b : boxes) {
    // Adds the name of the box to any failure inside the loop.
    SCOPED_TRACE(b.name);
    Run(std::string("tap Canvas/QRScannerPanel/Boxes/") + b.circle + "\nframes 2\n");
    Object* card = rt.engine.Find("Canvas/QRScannerPanel/BoxInfo");
    ASSERT_TRUE(card->ActiveInHierarchy());
    EXPECT_EQ(card->FindChild("Title")->GetComponent<Label>()->text, b.name);
    // Counts characters, not bytes, so accented letters do not make the line seem longer than it
    // is.
    EXPECT_GT(utf8::Length(card->FindChild("Line")->GetComponent<Label>()->text), 20u);
    // The hex text goes through the JSON conversion to Color, so two colours are compared, not two
    // spellings.
    EXPECT_EQ(card->GetComponent<Sprite>()->color, nlohmann::json(b.colour).get<Color>());
  }
  // No tap comes in this time, so the card can only have closed by its own timer.
  Run("wait 6.5\n");
  EXPECT_FALSE(rt.engine.Find("Canvas/QRScannerPanel/BoxInfo")->ActiveInHierarchy()) << "it goes by itself";
  Run("tap Canvas/QRScannerPanel/Boxes/Silaba\nframes 2\ntap Canvas/QRScannerPanel/BoxInfo\nframes 2\n");
  EXPECT_FALSE(rt.engine.Find("Canvas/QRScannerPanel/BoxInfo")->ActiveInHierarchy()) << "a tap on it closes it";
  // Back has to close the card alone and leave the scanner panel beneath it open, which the two
  // checks below tell apart.
  Run("tap Canvas/QRScannerPanel/Boxes/Silaba\nframes 2\nback\nframes 2\n");
  EXPECT_FALSE(rt.engine.Find("Canvas/QRScannerPanel/BoxInfo")->ActiveInHierarchy()) << "so does back";
  EXPECT_TRUE(rt.engine.Find("Canvas/QRScannerPanel")->ActiveInHierarchy()) << "and only it";
  EXPECT_FALSE(log.Contains("reached"));
}

TEST_F(FlowTest, AnInstructionVideoDownloadedOnceLoadsFromItsPathTheSecondTime) {
  const std::string url = "instructions%2Finstrucciones-silaba.mp4?v=1";
  Run("scene 2-MainGameScreen\ncall Canvas.PushPanel PanelInstructions\nframes 2\n"
      "call @NewVideoManager.DownloadStream " +
      url + "\nwait 2\n");
  // Has to be checked between the two calls, since the log is not cleared: the first call must
  // download the video, not load it from a path.
  EXPECT_FALSE(log.Contains("load path we"));
  Run("call @NewVideoManager.DownloadStream " + url + "\nwait 1\n");
  EXPECT_TRUE(log.Contains("load path we"));
}

TEST_F(FlowTest, TheCountdownTicksAndTheDieSettles) {
  // A count of 3 gets six seconds, which leaves room for it to finish before the dice panel is
  // opened.
  std::string out =
      Run("scene 2-MainGameScreen\ncall Canvas.PushPanel TimerPanel\nframes 2\n"
          "call @CounterManager.SetDefaultTimer 3\ncall @CounterManager.StartCount\nwait 6\n"
          "call Canvas.PushPanel DicePanel\nframes 2\ncall @DiceController.Roll\nwait 3\n"
          "print @DiceController.rolling\n");
  std::vector<std::string> ticks;
  for (auto& line : log.Lines())
    if (line.rfind("Countdown: ", 0) == 0) ticks.push_back(line);
  // Guards the next line, which steps three places into the list. Later ticks are allowed but not
  // compared.
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(ticks.begin(), ticks.begin() + 3),
            (std::vector<std::string>{"Countdown: 3", "Countdown: 2", "Countdown: 1"}));
  EXPECT_NE(out.find("@DiceController.rolling="), std::string::npos);
}

TEST_F(FlowTest, TheScreenNeverSleepsInTheGameSceneAsPlayPanelsOpenAndClose) {
  Run("scene 2-MainGameScreen\nframes 2\n");
  EXPECT_TRUE(rt.device.neverSleep);
  // TimerPanel comes twice, so a panel opened again after another one has closed is covered as
  // well.
  for (const char* panel : {"TimerPanel", "DicePanel", "TimerPanel"}) {
    Run(std::string("call Canvas.PushPanel ") + panel + "\nframes 2\ncall Canvas.PopPanel\nframes 2\n");
    EXPECT_TRUE(rt.device.neverSleep) << "after closing " << panel;
  }
  // Two panels are stacked and then closed in one step, a different way out from the single
  // PopPanel above.
  Run("call Canvas.PushPanel TimerPanel\ncall Canvas.PushPanel DicePanel\nframes 2\ncall Canvas.PopToRootPanel\nframes "
      "2\n");
  EXPECT_TRUE(rt.device.neverSleep);
}

TEST_F(FlowTest, CreditsSurviveARestart) {
  Run("scene 3-mainmenu-screen\ncall @PanelDebug.AddCredits\ncall @PanelDebug.AddCredits\ncall "
      "@GameDataManager.Save\n");
  rt.engine.LoadSceneNow("1-splash-screen");  // nothing of the profile is kept in memory past here
  // The old backends are let go before the new ones are made. A plain assignment would build the
  // new ones first, and both would then be open on the same folder.
  backends.reset();
  backends = MakeHeadlessBackends(dataDir);
  // A new manager reads the stored record.
  for (Component* c : rt.engine.AllComponents()) Object::Destroy(&c->object());
  // Gives the engine a frame after the objects were marked for destruction, before the script
  // loads the menu again.
  rt.Step();
  // Starting from 0, two calls of AddCredits make 20, so each adds 10. The number can only come
  // from the saved record.
  EXPECT_EQ(Run("scene 3-mainmenu-screen\nprint @GameDataManager.dataPlayer.credits\n"),
            "@GameDataManager.dataPlayer.credits=20\n");
}
}  // namespace
