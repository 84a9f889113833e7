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

#include "engine/log.h"
#include "platform/content/httplib/embedded_store.h"
#include "timed_app.h"

namespace fs = std::filesystem;

namespace {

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
