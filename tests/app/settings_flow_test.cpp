// The settings screen and the tutorial of the packaged scenes, through the scripted driver, across
// runs that share a data folder: in process (the recording audio shows what the audio service was
// asked) and as the binary.
#include "app/app_options.h"
#include "app/backends.h"
#include "app/screen_layout.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "platform/savegame/save_game_store.h"
#include "platform/sharing/recording_mobile_services.h"
#include "profile/data_game.h"
#include "services/ads/advertising_manager.h"

namespace {

// Drives the settings screen and the tutorial by scripts and checks what the screen prints, what
// the profile in the store holds and which calls the audio recorder took. Run hands a script to
// the driver, whose frames come from the runtime's Step, and returns what the script printed; the
// app's state carries over from one Run to the next. Stored reads the saved profile directly,
// which tells a change that is only in memory from one already written. Restart swaps the backends
// over the same data folder but keeps the runtime, to act as a second start. The binary test gets
// the same effect from two processes sharing a folder.
class SettingsFlowTest : public ::testing::Test {
 protected:
  SettingsFlowTest() : backends(MakeHeadlessBackends(dataDir)), driver(rt.engine, [this] { rt.Step(); }) {
    RegisterAllComponents();
    driver.SetRealTimePacing(false);  // no thread takes part
  }
  std::string Run(const std::string& script) { return RunScript(driver, script, "settings"); }
  // Ends the run: nothing of the profile stays in memory, and the next scene starts a new one.
  void Restart() {
    // The order matters. The objects go first, and a frame runs, while the services they worked
    // with are still there. The recorder's scope ends before the backends it lies over, and the
    // old backends go before the new ones are made: assigning alone would build the new set first,
    // with both open on one data folder.
    rt.engine.LoadSceneNow("1-splash-screen");
    for (Component* c : rt.engine.AllComponents()) Object::Destroy(&c->object());
    rt.Step();
    audioAgain.reset();
    backends.reset();
    backends = MakeHeadlessBackends(dataDir);
    audioAgain.emplace(&rt.audio);  // the recorder again, over the new backends' mixer
    rt.audio.calls.clear();
  }
  // A profile that was never saved reads as a default DataGame, so an expectation of a default
  // value holds both before the first save and after a save that left the field alone.
  DataGame Stored() { return Service<ISaveGameStore>::Get().Load<DataGame>("setdat").value_or(DataGame{}); }

  // The members are built in this order whatever the constructor lists: the folder, its path, the
  // backends that store there, then the runtime and the driver that steps it. Moving backends
  // above dataDir would hand it a path that is not built yet.
  TempDir temp;
  std::filesystem::path dataDir = temp.path() / "data";
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;
  LogCapture log;
  // Empty until the first Restart. Being last, it is destroyed first, so its scope ends while the
  // backends below it still exist.
  std::optional<ServiceScope<IAudio>> audioAgain;
};

// A first start asks about advertising consent before the tutorial comes; taps land once the
// tutorial has faded in and out.
const char* kPastTutorial =
    "scene 3-mainmenu-screen\nframes 2\ntap Canvas/Consent/Dialog/Accept\nwait 0.5\n"
    "tap Canvas/Tutorial/Skip\nwait 0.5\n";

TEST_F(SettingsFlowTest, TheMusicVolumeSetOnTheScreenIsStoredWhenItClosesAndHeardOnTheNextRun) {
  Run(std::string(kPastTutorial) + "tap Canvas/Settings\nframes 2\nset Canvas/PanelSettings/Music/Slider.value 0.2\n");
  EXPECT_FLOAT_EQ(rt.audio.MusicVolume(), 0.2f) << "heard at once";
  // The recorder already has 0.2 while the store still gives 0.5, so the slider acts on the sound
  // directly and the save is a separate step, made by the PopPanel below.
  EXPECT_FLOAT_EQ(Stored().volume, 0.5f) << "not stored while the screen is open";
  Run("call Canvas.PopPanel\nframes 2\n");
  EXPECT_FLOAT_EQ(Stored().volume, 0.2f);

  Restart();
  // The recorder belongs to the runtime, which outlives Restart, so it could still hold 0.2 from
  // the first run. Setting it to 1 means that a later 0.2 must have come from the stored profile.
  rt.audio.SetMusicVolume(1);
  EXPECT_EQ(Run("scene 3-mainmenu-screen\nframes 2\nprint @PanelTutorial.index\n"), "@PanelTutorial.index=0\n");
  EXPECT_FLOAT_EQ(rt.audio.MusicVolume(), 0.2f) << "applied from the start, before the screen opens";
  // The slider's value is parsed rather than compared as text, because a float may print with more
  // digits than 0.2. The prefix is asserted first, as stof would throw on output without a number.
  std::string shown = Run("tap Canvas/Settings\nframes 2\nprint Canvas/PanelSettings/Music/Slider.value\n");
  ASSERT_EQ(shown.rfind("Canvas/PanelSettings/Music/Slider.value=", 0), 0u) << shown;
  EXPECT_FLOAT_EQ(std::stof(shown.substr(shown.find('=') + 1)), 0.2f);
  // The countdown's music comes at its end.
  Run("scene 2-MainGameScreen\nframes 2\ncall Canvas.PushPanel TimerPanel\nframes 2\n"
      "call @CounterManager.SetDefaultTimer 1\ncall @CounterManager.StartCount\nwait 4\n");
  // Restart emptied the recorded calls, so the one counted belongs to this countdown, whose timer
  // of 1 runs out within the wait of 4.
  EXPECT_EQ(rt.audio.Count("music", "counter"), 1);
  EXPECT_FLOAT_EQ(rt.audio.MusicVolume(), 0.2f);
}

TEST_F(SettingsFlowTest, EveryWayOfClosingTheScreenStoresItsChanges) {
  struct Case {
    const char* scene;
    const char* open;
    const char* close;
  };
  // Each case opens the screen, changes the effects volume and then does the closing step. The
  // third lets go of the slider instead of popping the panel, and the fourth leaves the scene with
  // the screen open. In the game scene the scanner panel has to be left before the settings button
  // can be tapped.
  const Case cases[] = {
      {"3-mainmenu-screen", "tap Canvas/Settings", "tap Canvas/PanelSettings/Back"},
      {"3-mainmenu-screen", "tap Canvas/Settings", "call Canvas.PopPanel"},  // what Back and Escape do
      {"3-mainmenu-screen", "tap Canvas/Settings", "call Canvas/PanelSettings/Effects/Slider.Release"},
      {"3-mainmenu-screen", "tap Canvas/Settings", "scene 2-MainGameScreen"},
      {"2-MainGameScreen", "tap Canvas/QRScannerPanel/Back\nwait 0.5\ntap Canvas/VideoScreen/Settings",
       "call Canvas.PopPanel"},
  };
  // Once is enough: the consent answer and the finished tutorial stay in the profile, so the cases
  // can load their scenes and tap straight away.
  Run(kPastTutorial);
  // Raised before each case, giving 0.2, 0.3, 0.4, 0.5 and 0.6. No case repeats the value the one
  // before it stored, so a save that did not happen cannot pass for one that did.
  float volume = 0.1f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close);
    volume += 0.1f;
    Run(std::string("scene ") + c.scene + "\nframes 2\n" + c.open + "\nframes 2\n" +
        "set Canvas/PanelSettings/Effects/Slider.value " + std::to_string(volume) + "\n");
    // The store still has the previous case's volume here. In the second case it holds 0.2 while
    // the slider is at 0.3, and it reads 0.3 only after the closing step.
    EXPECT_NE(Stored().sfxvolume, volume);
    Run(std::string(c.close) + "\nframes 2\n");
    EXPECT_FLOAT_EQ(Stored().sfxvolume, volume);
  }
}

TEST_F(SettingsFlowTest, MutesStoreAtOnceAndTheVibrationFlagSurvivesReopening) {
  // Both switches are tapped on the same visit, so one look at the store shows the difference: the
  // mute is already there and the vibration flag is not.
  Run(std::string(kPastTutorial) +
      "tap Canvas/Settings\nframes 2\ntap Canvas/PanelSettings/Effects/Mute\n"
      "tap Canvas/PanelSettings/Vibration/Toggle\nframes 2\n");
  EXPECT_TRUE(rt.audio.EffectsMuted());
  EXPECT_TRUE(Stored().mutesfx) << "a mute is stored at once";
  EXPECT_FALSE(Stored().vibration) << "vibration waits for the close";
  Run("call Canvas.PopPanel\nframes 2\n");
  EXPECT_TRUE(Stored().vibration);

  Restart();
  EXPECT_EQ(Run("scene 3-mainmenu-screen\nframes 2\ntap Canvas/Settings\nframes 2\n"
                "print Canvas/PanelSettings/Vibration/Toggle.value\nprint Canvas/PanelSettings/Effects/Mute.value\n"
                "print @GameDataManager.dataGame.vibration\n"),
            "Canvas/PanelSettings/Vibration/Toggle.value=true\nCanvas/PanelSettings/Effects/Mute.value=true\n"
            "@GameDataManager.dataGame.vibration=true\n");
  EXPECT_TRUE(rt.audio.EffectsMuted());
}

TEST_F(SettingsFlowTest, PrivacidadOpensItsQuestionOverTheScreenAtOnceAndTheAnswerLeavesTheScreenOpen) {
  Run(std::string(kPastTutorial) + "tap Canvas/Settings\nframes 2\ntap Canvas/PanelSettings/Privacy\nframes 2\n");
  Object* decline = rt.engine.Find("Canvas/Consent/Dialog/Decline");
  ASSERT_TRUE(decline && decline->ActiveInHierarchy());
  // Asks the layout what a tap at the middle of the dialog's button would hit. Being active is not
  // enough, since a panel drawn over the button would take the tap.
  ScreenLayout layout(rt.engine);
  EXPECT_EQ(layout.TapTarget(*layout.CanvasPoint(*decline)), decline) << "on top of the settings, not under them";
  // Drops the lines of the opening script, so that the check below concerns the tap on Decline
  // alone.
  log.Clear();
  Run("tap Canvas/Consent/Dialog/Decline\nframes 2\nprint @AdvertisingManager.consent\n");
  EXPECT_FALSE(log.Contains("reached")) << "the tap reached the dialog";
  EXPECT_FALSE(decline->ActiveInHierarchy());
  EXPECT_TRUE(rt.engine.Find("Canvas/PanelSettings")->ActiveInHierarchy());
  // The opening script accepted, so a false answer can only come from the Decline tapped over the
  // settings.
  EXPECT_EQ(rt.engine.FindComponent<AdvertisingManager>()->ConsentAnswer(), false);
}

TEST_F(SettingsFlowTest, TheVibrationNoteSaysWhatTheSettingDoesOnThisDevice) {
  Run(kPastTutorial);
  for (bool can : {true, false}) {
    // Changed while the screen is closed, as the note is expected to follow the device at the next
    // opening. The closing wait lets the second round's tap on Settings land.
    rt.device.canVibrate = can;
    EXPECT_EQ(
        Run("tap Canvas/Settings\nframes 2\nprint Canvas/PanelSettings/Vibration/Note.text\ncall Canvas.PopPanel\n"
            "wait 0.5\n"),
        std::string("Canvas/PanelSettings/Vibration/Note.text=") +
            (can ? "Se guarda tu preferencia; por ahora el aviso de código encontrado vibra siempre.\n"
                 : "Este dispositivo no puede vibrar; tu preferencia se guarda igualmente.\n"));
  }
}

TEST_F(SettingsFlowTest, TheLanguageListStoresTheChosenNameAndShowsItNextTime) {
  Run(std::string(kPastTutorial) +
      "tap Canvas/Settings\nframes 2\nset Canvas/PanelSettings/Language/List.value Euskera\n"
      "call Canvas.PopPanel\nframes 2\n");
  // The list stores the name itself and not its position, so renaming an entry would leave saved
  // profiles with a name the list no longer has.
  EXPECT_EQ(Stored().lang, "Euskera");
  Restart();
  EXPECT_EQ(Run("scene 3-mainmenu-screen\nframes 2\ntap Canvas/Settings\nframes 2\n"
                "print Canvas/PanelSettings/Language/List.value\n"),
            "Canvas/PanelSettings/Language/List.value=Euskera\n");
}

TEST_F(SettingsFlowTest, TheTutorialPlaysAgainFromEitherScenesSettings) {
  Run(kPastTutorial);
  // Without this the tutorial could appear below because it was never finished, and not because
  // the button asked for it.
  ASSERT_TRUE(Stored().isTutorialCompleted);
  for (const char* open : {"scene 3-mainmenu-screen\nframes 2\ntap Canvas/Settings",
                           "scene 2-MainGameScreen\nframes 2\ntap Canvas/QRScannerPanel/Back\nwait 0.5\n"
                           "tap Canvas/VideoScreen/Settings"}) {
    SCOPED_TRACE(open);
    // Emptied for each round, so the counts of one start and one stop of the music hold for the
    // second scene as well.
    rt.audio.calls.clear();
    // The tutorial comes a frame after the menu: once the consent question is settled.
    EXPECT_EQ(Run(std::string(open) + "\nframes 2\ntap Canvas/PanelSettings/Tutorial\nframes 3\n"
                                      "print scene\nprint @PanelTutorial.index\n"),
              "scene=3-mainmenu-screen\n@PanelTutorial.index=1\n");
    EXPECT_EQ(rt.audio.Count("music", "tutorial"), 1);
    Run("wait 0.5\ntap Canvas/Tutorial/Skip\nwait 0.5\n");
    EXPECT_TRUE(Stored().isTutorialCompleted);
    EXPECT_EQ(rt.audio.Count("stopmusic"), 1);
  }
}

// The packaged tutorial: at least five steps in order, each with a picture that exists and Spanish text.
TEST_F(SettingsFlowTest, ThePackagedTutorialShowsAPictureAndTextOnEveryStep) {
  Run("scene 3-mainmenu-screen\nframes 2\n");
  Object* steps = rt.engine.Find("Canvas/Tutorial/Steps");
  ASSERT_TRUE(steps);
  ASSERT_GE(steps->children().size(), 5u);
  // The children are counted, but each step is addressed by name from Step1 on, so a step with
  // another name or a gap in the numbers fails here. The fields are read without answering the
  // consent question, so the tutorial need not be showing.
  for (size_t i = 0; i < steps->children().size(); ++i) {
    const std::string step = "Canvas/Tutorial/Steps/Step" + std::to_string(i + 1);
    SCOPED_TRACE(step);
    std::string out =
        Run("print " + step + "/Picture.spriteName\nprint " + step + "/Title.text\nprint " + step + "/Text.text\n");
    std::istringstream lines(out);
    std::string picture, title, text;
    std::getline(lines, picture);
    std::getline(lines, title);
    std::getline(lines, text);
    picture = picture.substr(picture.find('=') + 1);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(QB_ASSETS_DIR) / "sprites" / (picture + ".png")))
        << picture;
    // The length is taken after the equals sign: a size above its position plus 5 means at least 5
    // bytes of title, and the next line asks for at least 40 bytes of text. An accented letter
    // counts as two bytes in UTF-8.
    EXPECT_GT(title.size(), title.find('=') + 5);
    EXPECT_GT(text.size(), text.find('=') + 40);
  }
}

TEST(AppBinary, AFreshStartShowsTheTutorialUntilItIsSteppedThroughAndNotOnTheNextRun) {
  TempDir dir;
  std::string steps;
  for (int i = 0; i < 6; ++i) steps += "tap Canvas/Tutorial/Next\nwait 0.5\n";  // past the click throttle
  const std::string look =
      "print Canvas/Tutorial.alpha\nprint @PanelTutorial.index\nprint @GameDataManager.dataGame.isTutorialCompleted\n";
  // Prints the same three values twice, before and after stepping through. The first look must
  // give alpha 1.0, step 1 and not completed, the second alpha 0.0, index 0 and completed.
  std::string first =
      dir.Write("first.txt", "scene 3-mainmenu-screen\nframes 2\ntap Canvas/Consent/Dialog/Decline\nwait 0.5\n" + look +
                                 steps + "wait 0.5\n" + look);
  // No tap on the consent dialog here: the answer was saved by the first run, which used the same
  // data folder.
  std::string second = dir.Write("second.txt", "scene 3-mainmenu-screen\nwait 0.5\n" + look);
  const std::string data = " --data-dir " + (dir.path() / "data").string();

  auto r = RunBinary("--headless" + data + " --script " + first);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Canvas/Tutorial.alpha=1.0\n@PanelTutorial.index=1\n"
                          "@GameDataManager.dataGame.isTutorialCompleted=false\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("Canvas/Tutorial.alpha=0.0\n@PanelTutorial.index=0\n"
                          "@GameDataManager.dataGame.isTutorialCompleted=true\n"),
            std::string::npos)
      << r.output;

  r = RunBinary("--headless" + data + " --script " + second);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Canvas/Tutorial.alpha=0.0\n@PanelTutorial.index=0\n"
                          "@GameDataManager.dataGame.isTutorialCompleted=true\n"),
            std::string::npos)
      << r.output;
}

TEST_F(SettingsFlowTest, PrintingTheCardsWritesTheSheetsIntoTheDocumentsFolderAndOpensThem) {
  RecordingMobileServices kit;  // the desktop's documents folder and viewer
  kit.documents = temp.path() / "Documentos";
  std::filesystem::create_directories(kit.documents);
  // Declared after kit, so the scope ends before the object it points to is destroyed.
  ServiceScope<IMobileServices> kitScope(&kit);
  // A while apart, as the button takes one press at a time.
  const std::string print =
      "wait 0.5\ntap Canvas/PanelSettings/Print\nframes 3\nprint Canvas/PanelSettings/PrintStatus.text\n";
  // The screen stays open after this script, which is why the later runs can send the print steps
  // alone.
  std::string shown = Run(std::string(kPastTutorial) + "tap Canvas/Settings\nframes 2\n" + print);
  const auto pdf = kit.documents / "Quimbaro - cartas y tableros.pdf";
  EXPECT_EQ(shown, "Canvas/PanelSettings/PrintStatus.text=Hoja guardada en «Documentos»: imprímela al 100 %.\n");
  ASSERT_TRUE(std::filesystem::is_regular_file(pdf));
  EXPECT_GT(std::filesystem::file_size(pdf), 100000u) << "two pages of pictures";
  EXPECT_EQ(kit.opened, std::vector<std::filesystem::path>{pdf});
  EXPECT_TRUE(log.Contains("Sheets written to " + pdf.string()));

  // No viewer: the sheet is there all the same, and the screen says where.
  kit.opens = false;
  shown = Run(print);
  EXPECT_EQ(shown,
            "Canvas/PanelSettings/PrintStatus.text=Hoja guardada en «Documentos» como «Quimbaro - cartas y "
            "tableros.pdf».\n");
  // A documents folder that cannot take it: nothing is claimed, nothing is opened.
  kit.documents = temp.path() / "gone";
  shown = Run(print);
  EXPECT_EQ(shown, "Canvas/PanelSettings/PrintStatus.text=No se pudo guardar la hoja en «gone».\n");
  // The first print and the one the viewer refused make two, as the recorder notes a refused
  // request too. The failed save adds none.
  EXPECT_EQ(kit.opened.size(), 2u);
}

}  // namespace
