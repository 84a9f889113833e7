// The longest frame of the app's main loop while a player goes from the splash to the game, has a
// 50 MB challenge video downloaded and started, and starts it again from the cache: the app's own
// backends, scenes, driver and renderer (hidden window, software renderer), its backend modules
// preloaded after the first frame as the app does. A frame is the engine's frame with its drawing
// and presenting; over 33 ms a player sees it as a hitch.
//
//   taskset -c 2-5 build/release/bench/app/qb_bench_frames
//
// QB_BENCH_FRAMES_TRACE=1 lists every frame over 20 ms; QB_BENCH_NO_PREPARE=1 runs without making
// textures ahead in each frame's spare time (Renderer::Prepare), for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/app_options.h"
#include "app/backends.h"
#include "app/driver.h"
#include "app/renderer.h"
#include "app/sdl_session.h"
#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/content/httplib/embedded_store.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"

void RegisterAllComponents();

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The app as its scripted driver runs it in a window, every frame timed.
class TimedApp {
 public:
  TimedApp(const fs::path& data, const std::string& store) {
    Assets::SetRoot(QB_ASSETS_DIR);
    AppOptions options;
    options.headless = true;  // silent videos; the window is drawn all the same
    options.dataDir = data.string();
    options.contentStore = store;
    std::string error;
    backends_ = Backends::Make(options, &error);
    if (!backends_) return;
    SdlSessionOptions so;
    so.hidden = true;
    session_ = std::make_unique<SdlSession>(so);
    renderer_ = std::make_unique<Renderer>(session_->renderer());
    physics_ = std::make_unique<PhysicsSystem>(engine_, std::make_unique<BulletWorld>());
    driver_ = std::make_unique<ScriptDriver>(engine_, [this] { Frame(); });
    ok_ = engine_.LoadSceneNow("1-splash-screen");
  }
  bool Ok() const { return ok_; }
  double worstEngine = 0, worstDraw = 0;  // over every frame run: the engine's part and the drawing

  // Runs script lines; the worst frame they took, in milliseconds (-1 when a line failed).
  double Run(const std::string& script) {
    worst_ = 0;
    std::istringstream in(script);
    std::string line, error;
    while (std::getline(in, line))
      if (!driver_->RunLine(line, &error)) {
        std::fprintf(stderr, "%s: %s\n", line.c_str(), error.c_str());
        return -1;
      }
    return worst_;
  }

 private:
  void Frame() {
    const auto start = Clock::now();
    clock_.Advance(ScriptDriver::kFrame);
    engine_.Frame(ScriptDriver::kFrame);
    const auto drawn = Clock::now();
    if (renderer_->DrawIfChanged(engine_)) renderer_->Present();
    // As the app's loop does, in what is left of a 60 Hz frame (at least 1 ms, at most 4).
    if (prepare_) {
      const double spare = 1 / 60.0 - std::chrono::duration<double>(Clock::now() - start).count();
      renderer_->Prepare(engine_, std::clamp(spare, 0.001, 0.004));
    }
    const auto end = Clock::now();
    if (trace_) {
      // Frames a player may feel, with what the renderer made in them.
      const auto& st = renderer_->stats();
      const double ms = std::chrono::duration<double, std::milli>(end - start).count();
      if (ms > 20)
        std::fprintf(stderr, "%s: frame %.1f ms (engine %.1f, drawing %.1f), %llu texts and %llu sprites made\n",
                     engine_.ActiveSceneName().c_str(), ms,
                     std::chrono::duration<double, std::milli>(drawn - start).count(),
                     std::chrono::duration<double, std::milli>(end - drawn).count(),
                     static_cast<unsigned long long>(st.labelRenders - lastLabels_),
                     static_cast<unsigned long long>(st.spriteLoads - lastSprites_));
      lastLabels_ = st.labelRenders;
      lastSprites_ = st.spriteLoads;
    }
    worst_ = std::max(worst_, std::chrono::duration<double, std::milli>(end - start).count());
    worstEngine = std::max(worstEngine, std::chrono::duration<double, std::milli>(drawn - start).count());
    worstDraw = std::max(worstDraw, std::chrono::duration<double, std::milli>(end - drawn).count());
    if (first_) backends_->PreloadModules();
    first_ = false;
  }

  std::unique_ptr<Backends> backends_;
  std::unique_ptr<SdlSession> session_;
  std::unique_ptr<Renderer> renderer_;
  ManualClock clock_;
  Engine engine_{clock_};
  std::unique_ptr<PhysicsSystem> physics_;
  std::unique_ptr<ScriptDriver> driver_;
  bool ok_ = false;
  bool first_ = true;
  double worst_ = 0;
  const bool trace_ = std::getenv("QB_BENCH_FRAMES_TRACE") != nullptr;
  const bool prepare_ = std::getenv("QB_BENCH_NO_PREPARE") == nullptr;
  uint64_t lastLabels_ = 0, lastSprites_ = 0;
};

std::vector<std::string> ChallengeFiles() {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(fs::path(QB_ASSETS_DIR) / "videos" / "challenges"))
    if (e.path().extension() == ".mp4") names.push_back(e.path().filename().string());
  return names;
}

bool MakeStore(const fs::path& dir) {
  const fs::path clip = dir / "large.mp4";
  std::string cmd =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=22 "
      "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=22 -c:v libx264 -preset ultrafast "
      "-b:v 25M -maxrate 25M -bufsize 25M -pix_fmt yuv420p -c:a aac -shortest '" +
      clip.string() + "'";
  if (std::system(cmd.c_str()) != 0 || !fs::exists(clip)) return false;
  fs::create_directories(dir / "store" / "challenges");
  std::error_code ec;
  for (const std::string& name : ChallengeFiles()) fs::create_hard_link(clip, dir / "store" / "challenges" / name, ec);
  return !ec;
}

// Every challenge cached as the one the run downloaded.
void FillCache(const fs::path& data) {
  fs::path downloaded;
  for (auto& e : fs::directory_iterator(data / "Data"))
    if (e.path().filename().string().rfind("challenges%2F", 0) == 0) downloaded = e.path();
  std::error_code ec;
  for (const std::string& name : ChallengeFiles())
    fs::create_hard_link(downloaded, data / "Data" / ("challenges%2F" + name + "?v=1"), ec);
}

void WorstFrame(benchmark::State& state) {
  Log::SetConsole(std::getenv("QB_BENCH_LOG") != nullptr);
  const fs::path dir = fs::temp_directory_path() / ("qb_bench_frames_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  if (!MakeStore(dir)) {
    state.SkipWithError("cannot make the 50 MB clip (ffmpeg)");
    return;
  }
  EmbeddedContentStore store;
  store.Start((dir / "store").string());
  const std::string found = "call @UiQRManager.OnFound QV24451MR3\nwait 10\n";
  double splash = -1, sceneLoad = -1, download = -1, cached = -1, engine = 0, drawing = 0;
  for (auto _ : state) {
    {
      TimedApp app(dir / "data", store.Address());
      if (!app.Ok()) break;
      splash = app.Run("frames 1\nwait 4.5\n");  // the splash moves on to the menu by itself
      // A first start asks about advertising and shows the tutorial: a player answers and skips.
      const double firstStart =
          app.Run("tap Canvas/Consent/Dialog/Decline\nwait 0.5\ntap Canvas/Tutorial/Skip\nwait 0.5\n");
      splash = firstStart < 0 ? -1 : std::max(splash, firstStart);
      sceneLoad = app.Run("tap Canvas/Play\nwait 2\n");
      download = app.Run(found);
      engine = app.worstEngine;
      drawing = app.worstDraw;
    }
    FillCache(dir / "data");
    TimedApp again(dir / "data", store.Address());
    if (!again.Ok()) break;
    again.Run("frames 1\nscene 2-MainGameScreen\nwait 2\n");
    cached = again.Run(found);
    engine = std::max(engine, again.worstEngine);
    drawing = std::max(drawing, again.worstDraw);
  }
  fs::remove_all(dir);
  if (splash < 0 || sceneLoad < 0 || download < 0 || cached < 0) {
    state.SkipWithError("a step failed");
    return;
  }
  state.counters["splash_and_menu_ms"] = splash;
  state.counters["menu_to_game_ms"] = sceneLoad;
  state.counters["download_and_start_ms"] = download;
  state.counters["start_from_cache_ms"] = cached;
  state.counters["worst_ms"] = std::max({splash, sceneLoad, download, cached});
  state.counters["worst_engine_part_ms"] = engine;
  state.counters["worst_drawing_part_ms"] = drawing;
  state.SetLabel("worst frame of each step, 50 MB 1280x720 challenge clip");
}
BENCHMARK(WorstFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // A hidden window on the software renderer, silent; the backend modules from the build.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("QB_MODULE_DIR", QB_MODULE_BUILD_DIR, 0);
  RegisterAllComponents();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
