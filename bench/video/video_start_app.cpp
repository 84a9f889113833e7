// The app's side of the video start benchmark (video_bench.cpp), one first play in a fresh
// process: the app's backends (the video module opened first, as the app has it by then) and the
// challenge screen's media player loading URL from the cache, until the first frame is in its image.
//   qb_bench_video_start_app DATA_DIR URL OUT
// Writes the milliseconds to OUT; exit status 0 when a frame came.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "app/app_options.h"
#include "app/backends.h"
#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "toolkit/image.h"
#include "video/media_player.h"

void RegisterAllComponents();

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

int App(const std::string& dataDir, const std::string& url, const std::string& out) {
  Log::SetConsole(false);
  Assets::SetRoot(QB_ASSETS_DIR);
  AppOptions options;
  options.headless = true;
  options.dataDir = dataDir;
  std::string error;
  auto backends = Backends::Make(options, &error);
  if (!backends) return 1;
  RegisterAllComponents();
  SystemClock clock;
  Engine engine(clock);
  backends->PreloadModules();
  Object* screen = engine.CreateObject("Video");
  auto* image = screen->AddComponent<Image>();
  auto* player = screen->AddComponent<MediaPlayer>();
  player->target = image;
  engine.Frame(1.0 / 60);
  const uint64_t before = image->Version();
  const auto start = Clock::now();
  player->DownloadAndLoad(url);
  while (image->Version() == before) {
    if (Ms(start) > 20000) return 1;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    engine.Frame(1.0 / 60);
  }
  std::ofstream(out) << Ms(start);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return argc == 4 ? App(argv[1], argv[2], argv[3]) : 2; }
