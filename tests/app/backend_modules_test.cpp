// The heavy backends (video, camera, image tracking) are modules the app opens when a screen first
// needs them: the program does not link their libraries, they load only then, and a missing module
// leaves the app running and saying so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "app/app_options.h"
#include "app/backend_module.h"
#include "app/backends.h"
#include "app/renderer.h"
#include "app/sdl_session.h"
#include "app_fixture.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/service.h"
#include "platform/ar/image_tracking.h"
#include "platform/camera/camera_capture.h"
#include "platform/video/video_player.h"

namespace fs = std::filesystem;

namespace {

// Runs a command through the shell and collects stdout and stderr in one string, in the order they
// reach the pipe. If the pipe cannot be opened, the result is returned as it was constructed.
RunResult RunCommand(const std::string& command) {
  RunResult r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  int raw = pclose(pipe);
  // A process ended by a signal has no exit code, so it is reported as -1, which no normal exit (0
  // to 255) can give.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

const char* const kHeavy[] = {"libmpv",
                              "libavcodec",
                              "libavdevice",
                              "libopencv_videoio",
                              "libopencv_imgcodecs",
                              "libopencv_features2d",
                              "libopencv_calib3d",
                              "libgdal"};

TEST(BackendModules, TheProgramLinksNoneOfTheirLibraries) {
  // readelf -d lists the libraries the program itself names, not those that its libraries pull in,
  // so this is a check of the program's own link line.
  RunResult r = RunCommand(std::string("readelf -d ") + QB_APP_BINARY);
  ASSERT_EQ(r.status, 0) << r.output;
  // Proves that the dynamic section was really printed. Without it, empty output would pass the
  // loop below, which looks for absences.
  ASSERT_NE(r.output.find("libSDL2"), std::string::npos) << r.output;
  for (const char* lib : kHeavy) EXPECT_EQ(r.output.find(lib), std::string::npos) << lib << " is linked";
}

// Where, in the output of a run with LD_DEBUG=files, a library or module is first loaded; npos when never.
size_t Loaded(const std::string& output, const std::string& lib) {
  // The loader writes a plain library name right after file=, so a prefix such as libmpv matches
  // whatever version suffix follows.
  const size_t library = output.find("file=" + lib);
  // A module is opened by its path, so its name follows a slash instead. The search that finds
  // nothing gives npos, the largest size_t, so the minimum is the one that matched, or npos when
  // neither did.
  const size_t module = output.find("/" + lib + " [0];  dynamically loaded");
  return std::min(library, module);
}

TEST(BackendModules, EachOpensWhenItsScreenFirstNeedsIt) {
  TempDir temp;
  // Each print scene leaves a marker in the output. The loader's trace goes into the same output,
  // so comparing two positions tells which event came first.
  std::string script = temp.Write("modules.txt",
                                  "print scene\n"
                                  "scene 3-mainmenu-screen\nframes 2\nprint scene\n"
                                  "scene 2-MainGameScreen\nframes 2\nprint scene\n"
                                  "tap Canvas/QRScannerPanel/Board\nframes 2\nprint scene\n");
  RunResult r = RunBinary("--headless --data-dir " + (temp.path() / "data").string() + " --script " + script,
                          "LD_DEBUG=files SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(r.status, 0) << r.output;
  // The position where the menu was first reported. The checks against it use EXPECT_GT, which
  // npos passes as well, so a library that is not loaded during the run is accepted there.
  const size_t menu = r.output.find("scene=3-mainmenu-screen");
  const size_t game = r.output.find("scene=2-MainGameScreen");
  ASSERT_NE(menu, std::string::npos) << r.output;
  ASSERT_NE(game, std::string::npos) << r.output;
  // Splash and menu run without any of them.
  for (const char* lib : kHeavy) EXPECT_GT(Loaded(r.output, lib), menu) << lib;
  // The game scene's camera and video screens open theirs.
  EXPECT_LT(Loaded(r.output, "quimbaro-camera.so"), game);
  // Less than game also proves that the module was loaded, since npos would be greater than any
  // position.
  EXPECT_LT(Loaded(r.output, "quimbaro-video.so"), game);
  EXPECT_LT(Loaded(r.output, "libmpv"), game);
  // The image scanner's, when it opens.
  EXPECT_GT(Loaded(r.output, "quimbaro-ar.so"), game);
  // Needed beside the comparison with game: a module that was never loaded gives npos, which is
  // greater than game and would pass there.
  EXPECT_NE(Loaded(r.output, "quimbaro-ar.so"), std::string::npos);
  EXPECT_GT(Loaded(r.output, "libopencv_features2d"), game);
  // The colon and space after the name pick out the app's failure messages. The loader's own lines
  // also contain the module names, but not followed by these characters.
  for (const char* module : {"quimbaro-video.so: ", "quimbaro-camera.so: ", "quimbaro-ar.so: "})
    EXPECT_EQ(r.output.find(module), std::string::npos) << "a failure of " << module;
}

TEST(BackendModules, AMissingOneLeavesTheAppRunningAndSaysSoWhenItsScreenOpens) {
  // The program alone, away from its modules.
  TempDir temp;
  // Only the executable is copied, so the temporary folder, which QB_MODULE_DIR also names below,
  // holds none of the modules.
  fs::copy_file(QB_APP_BINARY, temp.path() / "quimbaro");
  // The camera command is the third line of the script, which is where the missing.txt:3 expected
  // below comes from.
  std::string script =
      temp.Write("missing.txt", "scene 2-MainGameScreen\nframes 2\ncamera " + std::string(QB_SOURCE_DIR) +
                                    "/tests/scanning/images/box_QV24451MR3.png\nprint scene\n");
  // The command names the copy itself. It needs QB_ASSETS_DIR because no assets lie beside the
  // copy.
  RunResult r = RunCommand("QB_ASSETS_DIR=" + std::string(QB_ASSETS_DIR) + " QB_MODULE_DIR=" + temp.path().string() +
                           " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + (temp.path() / "quimbaro").string() +
                           " --headless --data-dir " + (temp.path() / "data").string() + " --script " + script);
  // The scene loads and runs; only the camera command, which needs the camera, fails, and says why.
  EXPECT_EQ(r.status, 2) << r.output;
  // The module name appears twice because the line is the module's name as a prefix, followed by
  // an error text that names it again.
  EXPECT_NE(r.output.find("quimbaro-camera.so: quimbaro-camera.so not found"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("quimbaro-video.so: quimbaro-video.so not found"), std::string::npos) << r.output;
  // The same error text reaches the script's own failure, this time behind the script's name and
  // line.
  EXPECT_NE(r.output.find("missing.txt:3: quimbaro-camera.so not found"), std::string::npos) << r.output;
}

TEST(BackendModules, APreloadedModuleIsReadyForItsFirstUse) {
  // Asks for one entry that exists and one that does not. The second failure must blame the entry,
  // not the file, because the module itself did open.
  BackendModule module("quimbaro-video.so");
  module.Preload();
  module.Preload();  // once only
  std::string error;
  EXPECT_NE(module.Entry("QbCreateVideoPlayers", &error), nullptr) << error;
  EXPECT_EQ(module.Entry("QbNoSuchEntry", &error), nullptr);
  EXPECT_EQ(error, "quimbaro-video.so has no QbNoSuchEntry");
}

// In process: what the stand-ins give when their module cannot be opened.
TEST(BackendModules, WithoutTheirModulesTheScreensGetNoCameraVideosThatFailAndATellingToast) {
  TempDir temp;
  // Null when the variable is unset. The value is copied before setenv, which may invalidate the
  // pointer; afterwards the pointer serves only to tell unset from set.
  const char* before = std::getenv("QB_MODULE_DIR");
  const std::string saved = before ? before : "";
  setenv("QB_MODULE_DIR", temp.path().c_str(), 1);
  LogCapture log;
  {
    // The inner block ends the lives of the backends, session, renderer and runtime before the
    // environment is put back and the queue is cleared.
    Assets::SetRoot(QB_ASSETS_DIR);
    AppOptions options;
    options.headless = true;
    options.dataDir = (temp.path() / "data").string();
    std::string error;
    auto backends = Backends::Make(options, &error);
    ASSERT_TRUE(backends) << error;
    SdlSession session;
    Renderer renderer(session.renderer());
    TestRuntime rt;

    // A missing module still gives a camera object, so callers need no null check: it just never
    // plays and reports a width of 0.
    auto camera = Service<ICameraService>::Get().OpenDefault(640, 480);
    ASSERT_TRUE(camera);
    camera->Play();
    EXPECT_FALSE(camera->IsPlaying()) << "no camera: it never becomes ready";
    EXPECT_EQ(camera->CurrentWidth(), 0);
    auto player = Service<IVideoPlayers>::Get().Create();
    ASSERT_TRUE(player);
    std::string failure;
    // Set before SetSource and Play, so that an error raised by either of them is caught.
    player->onError = [&](const std::string& e) { failure = e; };
    player->SetSource("file:///clip.mp4");
    player->Play();
    EXPECT_EQ(player->State(), VideoState::Error);
    EXPECT_EQ(failure, "Video error: quimbaro-video.so not found");
    std::string trackingError;
    // Unlike the camera and the player, a tracker that cannot be made is a null pointer, with the
    // reason in the error string.
    EXPECT_EQ(Service<IImageTracking>::Get().MakeTracker({}, &trackingError), nullptr);
    EXPECT_EQ(trackingError, "quimbaro-ar.so not found");

    // The toast is read after a frame has been drawn. It names the camera's module, the first one
    // this test asked for.
    renderer.Draw(rt.engine);
    EXPECT_EQ(renderer.CurrentToast(),
              "La cámara no se puede usar: falta una parte de Quimbaro (quimbaro-camera.so). Vuelve a instalarlo.");
    EXPECT_TRUE(log.Contains("quimbaro-video.so: quimbaro-video.so not found"));
  }
  // A variable that was unset is removed again rather than set to an empty string, which later
  // code could tell apart.
  if (before) {
    setenv("QB_MODULE_DIR", saved.c_str(), 1);
  } else {
    unsetenv("QB_MODULE_DIR");
  }
  // The queue is shared by the whole process, so whatever is still waiting in it is dropped before
  // another test runs.
  MainQueue::Clear();
}

}  // namespace
