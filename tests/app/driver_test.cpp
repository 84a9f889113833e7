/*
 * Runs scripts of player actions against the packaged scenes and checks what they print, log and
 * return. The fixture tests drive the engine in process: a script goes through the driver, which
 * steps the test runtime frame by frame, and the test then looks at the captured output, the log
 * or the scene's objects. The AppBinary tests start the built program instead, each with its own
 * arguments and environment, and judge its exit status, its output and the files it leaves. Where
 * a run needs saved data, it gets a temporary folder.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <regex>
#include <set>

#include "app/app_options.h"
#include "app/backends.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "toolkit/label.h"

namespace {
// The driver in process on the packaged scenes, with the app's real backends in a temporary data
// folder (the test runtime's recording device and audio stand in for the hardware), unpaced.
class DriverTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, not of this list: the folder must exist
  // before the backends take its path, and the runtime before the driver refers to its engine. The
  // callback is how the driver advances one frame.
  DriverTest() : backends(MakeHeadlessBackends(data.path() / "data")), driver(rt.engine, [this] { rt.Step(); }) {
    RegisterAllComponents();
    driver.SetRealTimePacing(false);
  }
  // Runs a script; returns what it printed (stdout) and the status.
  std::pair<int, std::string> Run(const std::string& script) {
    // Both streams are captured around the run and released straight after it, because googletest
    // allows only one capture of each at a time. The error text goes to the member err, replacing
    // that of the run before, so check it before calling Run again.
    std::istringstream in(script);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // This name comes back in the error messages, as in "test.script:2: ...".
    int status = driver.Run(in, "test.script");
    std::string out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return {status, out};
  }
  // Declared first, so it is built before the backends that use its path and destroyed after them.
  // Keep the order of these members when adding one.
  TempDir data;
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;
  LogCapture log;
  std::string err;
};

TEST_F(DriverTest, SplashMovesOnToTheMenuAndTheMenuIntoTheGame) {
  // A first start asks about advertising and shows the tutorial over the menu: both come first.
  auto [status, out] =
      Run("scene 1-splash-screen\nwait 5\nprint scene\ntap Canvas/Consent/Dialog/Decline\nwait 0.5\n"
          "tap Canvas/Tutorial/Skip\nwait 0.5\ntap Canvas/Play\nframes 2\nprint scene\n");
  EXPECT_EQ(status, 0) << err;
  // No line before the first print touches the splash, so it must have moved on by itself within
  // the five seconds.
  EXPECT_EQ(out, "scene=3-mainmenu-screen\nscene=2-MainGameScreen\n");
}

TEST_F(DriverTest, PrintSetAndCallReachFieldsAndOperations) {
  // A path such as Canvas/Title leads to an object in the scene, while a name with @ leads to a
  // component by its type. The text given to set runs to the end of the line, spaces and accents
  // included.
  auto [status, out] =
      Run("scene 3-mainmenu-screen\n"
          "print Canvas/Title.text\n"
          "set Canvas/Title.text Hola qué tal\n"
          "print Canvas/Title.text\n"
          "set @GameDataManager.dataPlayer.credits 7\n"
          "print @GameDataManager.dataPlayer.credits\n"
          "call Canvas/Title.SetText @GameDataManager.dataPlayer.nickname\n"
          "print Canvas/Title.text\n");
  EXPECT_EQ(status, 0) << err;
  // The nickname is read back from the label, since its ending is not fixed here.
  std::string nickname = rt.engine.Find("Canvas/Title")->GetComponent<Label>()->text;
  // Proves that call passed the value of the field: had the argument been taken as plain text, the
  // label would begin with @GameDataManager.
  EXPECT_EQ(nickname.rfind("Guess", 0), 0u) << nickname;
  EXPECT_EQ(out,
            "Canvas/Title.text=Quimbaro\nCanvas/Title.text=Hola qué tal\n@GameDataManager.dataPlayer.credits=7\n"
            "Canvas/Title.text=" +
                nickname + "\n");
}

TEST_F(DriverTest, ALineItCannotCarryOutStopsTheRunNamingTheLine) {
  // Each pair holds a script and the start of the error it must give. Lines count from 1, so a
  // fault after the scene line is reported at 2. 2147483648 lies just past a 32-bit int, and 1e300
  // is a valid floating-point number that the operation's argument cannot hold.
  const std::pair<const char*, const char*> cases[] = {
      {"scene 3-mainmenu-screen\nfly away\nprint scene\n", "test.script:2: unknown command fly"},
      {"scene 3-mainmenu-screen\ntap Canvas/Nowhere\n", "test.script:2: no object Canvas/Nowhere"},
      {"scene 3-mainmenu-screen\nprint Canvas/Title.colour\n", "test.script:2: no field colour"},
      {"scene 3-mainmenu-screen\ncall @NoSuchType.Go\n", "test.script:2: unknown type @NoSuchType"},
      {"scene 3-mainmenu-screen\ncall Canvas/Title.Fly\n", "test.script:2: no operation Fly"},
      {"wait soon\n", "test.script:1: wait needs a number"},
      {"scene no-such-scene\n", "test.script:1: cannot load scene 'no-such-scene'"},
      {"camera 2147483648\n", "test.script:1: no such camera: 2147483648"},
      {"scene 3-mainmenu-screen\ncall @GameDataManager.UpdateCredits 1e300\n",
       "test.script:2: UpdateCredits failed: cannot convert argument: number out of range"},
      {"scene 3-mainmenu-screen\ntap Canvas/Play 1 2 3\n", "test.script:2: tap needs a target and optionally X Y"},
      {"scene 3-mainmenu-screen\nback twice\n", "test.script:2: back takes nothing"},
      {"scene 3-mainmenu-screen\nsay Hola {Canvas/Title.text\n", "test.script:2: say: a { without its }"},
      {"scene 3-mainmenu-screen\nsay {Canvas/Title.colour}\n", "test.script:2: no field colour"},
  };
  for (auto& [script, message] : cases) {
    auto [status, out] = Run(script);
    EXPECT_NE(status, 0) << script;
    EXPECT_NE(err.find(message), std::string::npos) << err;
    // It is the first script that puts this to the test: its third line would print the scene if
    // the run went on past "fly away".
    EXPECT_EQ(out.find("scene="), std::string::npos) << "nothing after the failing line runs";
  }
  // A name longer than any file name is no scene, not a file system failure.
  auto [status, out] = Run("scene " + std::string(100000, 's') + "\n");
  // The message is compared only up to the first letters of the name, and a failure shows just 200
  // characters of it.
  EXPECT_NE(status, 0);
  EXPECT_NE(err.find("test.script:1: cannot load scene 'sss"), std::string::npos) << err.substr(0, 200);
}

TEST_F(DriverTest, SayTellsFieldsTapHitsWhatIsOnTopAndTheCameraFileMayLieBesideTheScript) {
  TempDir dir;
  std::filesystem::copy_file(QB_SOURCE_DIR "/tests/scanning/images/box_QV24451MR3.png", dir.path() / "card.png");
  // The script has to lie in the same folder as the card, because "camera card.png" gives no path.
  // The shared opening lines must bring the run to the menu, since no other line does so before
  // the first say.
  std::string script = dir.Write(
      "round.txt", std::string("camera card.png\n") + kPastFirstStart +
                       "say En {scene}: «{Canvas/Title.text}» y {@GameDataManager.dataPlayer.credits} créditos.\n"
                       "tap Canvas/Play 0 -200\n"
                       "tap Canvas/Play\n"
                       "frames 2\n"
                       "say {scene}\n");
  std::ifstream in(script);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Calls the driver directly instead of through Run, which always gives the name test.script.
  // Here the real path is needed to find the picture beside the script.
  int status = driver.Run(in, script);
  std::string out = testing::internal::GetCapturedStdout();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << err;
  // Unlike print, say writes only the text with its braces filled in. The tap that missed did not
  // stop the run: the second one still reached the game.
  EXPECT_EQ(out, "En 3-mainmenu-screen: «Quimbaro» y 0 créditos.\n2-MainGameScreen\n");
  // 200 px above the button lies the tagline, no control.
  EXPECT_TRUE(log.Contains("Tap on Canvas/Play reached nothing"));
}

TEST_F(DriverTest, ABrokenSceneFileGivesItsOneLineErrorAndTheOpenSceneStays) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "scenes");
  // Copied without the recursive option, a folder brings the files directly inside it but not its
  // subfolders. A scene that needs files from deeper down would need them copied as well.
  for (const char* folder : {"prefabs", "shop", "sprites", "catalogue"})
    std::filesystem::copy(std::filesystem::path(QB_ASSETS_DIR) / folder, dir.path() / folder);
  std::filesystem::copy_file(QB_ASSETS_DIR "/scenes/3-mainmenu-screen.json",
                             dir.path() / "scenes/3-mainmenu-screen.json");
  // The file is valid JSON, and its only fault is the key "txt", which Label does not know. The
  // error must therefore come from reading the component, and can name both the object and the
  // key.
  dir.Write("scenes/broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Label", "txt": "a"}]}]})");
  // Has to come before the run, so that both the good scene and the broken one are loaded from the
  // temporary folder.
  Assets::SetRoot(dir.path());
  auto [status, out] = Run("scene 3-mainmenu-screen\nscene broken\n");
  EXPECT_NE(status, 0);
  auto errors = log.Lines(LogLevel::Error);
  // Stops the test here if the count is wrong, as the next lines read the first entry.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("broken.json"), std::string::npos);
  EXPECT_NE(errors[0].find("object 'X': key 'txt'"), std::string::npos) << errors[0];
  EXPECT_EQ(rt.engine.ActiveSceneName(), "3-mainmenu-screen");
}

TEST(AppBinary, CommandLineErrorsAreClearAndHelpWorks) {
  auto help = RunBinary("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--script"), std::string::npos);
  auto bad = RunBinary("--no-such-option");
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.output.find("no-such-option"), std::string::npos);
  // The path does not exist, so the program must refuse it with a failing status instead of
  // running without a script.
  auto missing = RunBinary("--headless --script /nonexistent/script.txt");
  EXPECT_NE(missing.status, 0);
  auto version = RunBinary("--version");
  EXPECT_NE(version.output.find("quimbaro"), std::string::npos);
}

TEST(AppBinary, HeadlessScriptPrintsTheSceneAfterTheSplash) {
  TempDir dir;
  std::string script = dir.Write("flow.txt", "scene 1-splash-screen\nwait 3\nprint scene\n");
  // The folder is new for this test, so the run starts without a saved game and leaves the user's
  // own data alone.
  auto r = RunBinary("--headless --data-dir " + (dir.path() / "data").string() + " --script " + script);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("scene=3-mainmenu-screen"), std::string::npos) << r.output;
}

// With no driver chosen SDL probes ALSA, which on a machine without sound complains at length.
TEST(AppBinary, TheFirstLinesOfAHeadlessRunAreTheAppsOwn) {
  TempDir dir;
  std::string script = dir.Write("menu.txt", "scene 3-mainmenu-screen\nprint scene\n");
  // The second argument goes in front of the command. It takes away any audio driver set for the
  // tests, so the program has to deal with the lack of one by itself.
  auto r = RunBinary("--headless --data-dir " + (dir.path() / "data").string() + " --script " + script,
                     "env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("scene=3-mainmenu-screen"), std::string::npos) << r.output;
}

TEST(AppBinary, ACorruptDatabaseGivesOneErrorLineAndAWorkingAppWithDefaults) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  // The content does not begin with the header of an SQLite database, so the store meets a file
  // that is there but cannot be opened as one.
  dir.Write("data/savegame.sqlite", std::string(4096, '\x5a') + "not a database");
  std::string script = dir.Write("credits.txt", "scene 3-mainmenu-screen\nprint @GameDataManager.dataPlayer.credits\n");
  auto r = RunBinary("--headless --data-dir " + (dir.path() / "data").string() + " --script " + script);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("@GameDataManager.dataPlayer.credits=0"), std::string::npos) << r.output;
  size_t first = r.output.find("is not usable");
  // Must stop the test when nothing is found: npos + 1 wraps round to 0, and the next search would
  // then start from the beginning.
  ASSERT_NE(first, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("is not usable", first + 1), std::string::npos) << "one error line";
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data/savegame.sqlite.corrupt")) << "the bad file is kept aside";
}

TEST(AppBinary, ADeeplyNestedRecordIsKeptAsideOnceAndEveryLaunchStarts) {
  TempDir dir;
  auto data = dir.path() / "data";
  {
    // The braces close this store before the program opens the same database, and the one at the
    // end is opened only after both launches.
    SqliteSaveGameStore store(SqliteSaveGameStore::FileInFolder(data));
    // 100000 equal bytes and one closing byte make 100001, the size expected of the kept copy at
    // the end.
    ISaveGameStore::Bytes deep(100000, 0x81);
    deep.push_back(0x00);
    ASSERT_TRUE(store.Write("brizolendat", deep));
  }
  std::string script = dir.Write("credits.txt", "scene 3-mainmenu-screen\nprint @GameDataManager.dataPlayer.credits\n");
  for (int launch = 1; launch <= 2; ++launch) {
    auto r = RunBinary("--headless --data-dir " + data.string() + " --script " + script);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("@GameDataManager.dataPlayer.credits=0"), std::string::npos) << r.output;
    // Compares two truths: the message must be present at the first launch and absent at the
    // second, because by then the bad record has been moved aside.
    EXPECT_EQ(r.output.find("'brizolendat' cannot be read") != std::string::npos, launch == 1) << r.output;
  }
  SqliteSaveGameStore store(SqliteSaveGameStore::FileInFolder(data));
  // The full size shows that the record was kept whole and that the second launch did not replace
  // it with something else.
  EXPECT_EQ(store.Read("brizolendat.corrupt")->size(), 100001u);
}

TEST(AppBinary, TheShareUrlIsCheckedAndIsWhatTheShareButtonsCopy) {
  // The quotes are for the shell, so that the address with a space in it arrives as a single
  // argument.
  auto bad = RunBinary("--headless --share-url 'quimbaro es/juego'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("--share-url: «quimbaro es/juego»: no hay un sitio web"), std::string::npos) << bad.output;
  TempDir dir;
  std::string script = dir.Write("share.txt", "scene 2-MainGameScreen\ncall @VideoPlayerManager.SharePage\n");
  auto r = RunBinary("--headless --share-url https://Tienda.Quimbaro.es/caja --data-dir " +
                     (dir.path() / "data").string() + " --script " + script);
  EXPECT_EQ(r.status, 0) << r.output;
  // No window, so no clipboard: the address it would have copied is in the log.
  EXPECT_NE(r.output.find("No clipboard to share tienda.quimbaro.es/caja"), std::string::npos) << r.output;
}

// What scripts/run shows on a machine without a display (and here without a sound card): the whole
// loop, told as it happens in plain Spanish.
TEST(AppBinary, WithoutADisplayTheDemoPlaysARoundAndTellsIt) {
  TempDir dir;
  // Neither --headless nor --script is given. The missing display alone must make the program
  // choose the demonstration.
  auto r = RunBinary("--data-dir " + (dir.path() / "data").string(),
                     "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.status, 0) << r.output;
  // Each text is searched for from the start of the output, so their order is not checked. The
  // first one spans two lines, which must therefore follow each other directly.
  for (const char* step :
       {"Sin pantalla: se juega la demostración en la terminal.\nQuimbaro: una ronda de demostración.\n",
        "Escáner: ¡Codigo encontrado!", "Reto sorteado: QVSITU00",
        "tienda de vídeos: se reproduce desde la copia guardada en este equipo.",
        "El vídeo está reproduciéndose y va por el ", "Cuenta atrás preparada en 6.", "Cuenta atrás: 1\n",
        "¡Tiempo! La cuenta atrás ha terminado en 0.", "El dado cae en el "})
    EXPECT_NE(r.output.find(step), std::string::npos) << step << "\n" << r.output;
  // The die is random, so any face from 1 to 6 will do. The full stop in the pattern rules out a
  // longer number such as 12.
  EXPECT_TRUE(std::regex_search(r.output, std::regex("El dado cae en el [1-6]\\."))) << r.output;
  // Traces of the log, of file paths and of encoded addresses, none of which belong in the story
  // told to the player.
  for (const char* noise : {"Camera is not ready yet.", "Video error", "Camera: ", "WARN", "file://", "%2F", "PLAYING",
                            "ALSA", "Audio: ", "/scripts/demo.txt"})
    EXPECT_EQ(r.output.find(noise), std::string::npos) << noise << "\n" << r.output;
}

// On a 1024×600 display the window fits it, in the canvas's shape, and draws the whole canvas.
TEST(AppBinary, OnASmallDisplayTheWindowFitsInTheCanvasShape) {
  // The shell returns a status other than 0 when the command is missing, and the test is then
  // skipped, not failed.
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  auto png = dir.path() / "menu.png";
  std::string script = dir.Write("menu.txt", "scene 3-mainmenu-screen\nwait 0.5\n");
  // With -a, xvfb-run looks for a free display number, so runs side by side do not collide. The
  // text after -s sets the size and colour depth of the virtual screen.
  auto r = RunBinary(
      "--data-dir " + (dir.path() / "data").string() + " --script " + script + " --screenshot " + png.string(),
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 "
      "1024x600x24'");
  ASSERT_EQ(r.status, 0) << r.output;
  SDL_Surface* s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 1024);
  // The canvas has the shape 1280×720, so a width of 1024 gives 1024 × 720 / 1280 = 576, which
  // fits in 600. Filling the height instead would need about 1067 across, more than the display
  // has.
  EXPECT_EQ(s->h, 576);
  SDL_FreeSurface(s);
}

// The splash in a real window under Xvfb; the screenshot is a real picture, not a blank one. The GL
// driver leaks a few bytes from code it unloads, so that process runs without the leak checker.
TEST(AppBinary, ScreenshotUnderXvfbShowsTheSplash) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  auto png = dir.path() / "splash.png";
  // There is no script here: the program takes its picture and ends by itself.
  auto r = RunBinary("--data-dir " + (dir.path() / "data").string() + " --screenshot " + png.string(),
                     "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen "
                     "0 1280x720x24'");
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(std::filesystem::exists(png));
  // Decode through SDL_image (the app's own loader) and count distinct colours.
  SDL_Surface* s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr);
  // Brings the picture to four bytes for each pixel whatever the PNG held, so that the pixels can
  // be read as uint32_t values below.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  std::set<uint32_t> colours;
  auto* px = static_cast<uint32_t*>(rgba->pixels);
  // Every seventh pixel is enough, about 131,000 of the 921,600. As 1280 is not a multiple of 7,
  // the columns looked at shift from row to row. Treating the rows as one run relies on there
  // being no padding between them.
  for (int i = 0; i < rgba->w * rgba->h; i += 7) colours.insert(px[i]);
  EXPECT_EQ(rgba->w, 1280);
  EXPECT_GT(colours.size(), 20u) << "a blank or single-colour screenshot";
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
}
}  // namespace
