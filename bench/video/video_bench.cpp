// Challenge video start-up and memory: the first play of a cached video in a fresh process against a
// bare libmpv render of the same file (run on a few cores: taskset -c 2-5), a cached video from the
// request to its first decoded frame in a warm process, the same through the embedded store, and
// the peak memory of downloading and playing a 50 MB video.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "platform/content/httplib/embedded_store.h"
#include "platform/files/files.h"
#include "platform/http/curl/curl_http.h"
#include "platform/video/mpv/mpv_video_player.h"
#include "process.h"
#include "support/runtime.h"
#include "video/new_video_manager.h"

namespace fs = std::filesystem;

namespace {
// Members are destroyed in reverse order, so rt and its components go while the HTTP and player
// services are still registered, and each scope ends before the object it registers.
struct Rig {
  CurlHttp http;
  MpvVideoPlayers players{MpvOptions{"null", 1.0}};
  ServiceScope<IHttp> httpScope{&http};
  ServiceScope<IVideoPlayers> playersScope{&players};
  EmbeddedContentStore store;
  fs::path data;
  TestRuntime rt;
  NewVideoManager* surface = nullptr;

  explicit Rig(const std::string& storeFolder) {
    Log::SetConsole(false);
    MainQueue::Clear();
    data = fs::temp_directory_path() / ("qb_video_bench_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    Files::SetDataFolder(data.string());
    store.Start(storeFolder);
    surface = rt.Create("Surface")->AddComponent<NewVideoManager>();
    rt.Step();
  }
  ~Rig() { fs::remove_all(data); }

  // Steps frames until the surface shows a new picture; false after 20 s.
  bool UntilNewFrame(uint64_t after) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The caller reads `after` before its request, so a picture left by an earlier play does not
    // end the wait. The 200 µs sleep limits how finely a start can be timed.
    while (surface->videoplayer->Frame().serial <= after) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      rt.Step();
    }
    return true;
  }
  // Gives the seconds from the request to the first new frame, or -1 when none came in time.
  // Stopping the player comes after the clock is read, so it adds nothing to the sample.
  double TimeToFirstFrame(const std::string& url) {
    uint64_t before = surface->videoplayer->Frame().serial;
    auto start = std::chrono::steady_clock::now();
    surface->DownloadStreamGame(url);
    if (!UntilNewFrame(before)) return -1;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    surface->Stop();
    rt.Step();
    return seconds;
  }
};

std::string Videos() { return std::string(QB_ASSETS_DIR) + "/videos"; }

// Each sample a fresh process: the app's first play in the run (video_start_app.cpp), then the floor
// (video_start_floor.cpp), alternating.
void BM_FirstPlayOfACachedVideoAgainstBareLibmpv(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("qb_video_start_" + std::to_string(::getpid()));
  const std::string name = "challenges%2Fqvsila0001.mp4?v=1";
  fs::create_directories(dir / "data" / "Data");
  // The cache file is named like the last part of the URL as it stands, with %2F and ?v=1
  // undecoded; under another name the app's request would not find it.
  const fs::path cached = dir / "data" / "Data" / name;
  fs::copy_file(Videos() + "/challenges/qvsila0001.mp4", cached, fs::copy_options::overwrite_existing);
  const std::string out = (dir / "ms.txt").string();
  // Removing the old result first keeps a failed process from passing off the previous number as
  // its own. A missing or empty file leaves ms at -1, the same answer as a failed start or exit
  // status.
  auto run = [&](const std::vector<std::string>& argv) {
    fs::remove(out);
    Process p(argv, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "QB_MODULE_DIR=" QB_MODULE_BUILD_DIR});
    if (!p.Started() || p.Wait() != 0) return -1.0;
    double ms = -1;
    std::ifstream(out) >> ms;
    return ms;
  };
  std::vector<double> app, bare;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      // Taking turns spreads slow changes in the machine's load over both sides. A pair is kept
      // when both halves succeed, so the two medians cover the same rounds.
      double a = run({QB_VIDEO_START_APP, (dir / "data").string(), "http://127.0.0.1:9/" + name, out});
      double f = run({QB_VIDEO_START_FLOOR, cached.string(), out});
      if (a < 0 || f < 0) {
        state.SkipWithError("no first frame");
        break;
      }
      app.push_back(a);
      bare.push_back(f);
    }
  }
  fs::remove_all(dir);
  // Nothing was kept when the first pair failed; max_element below would then return end(), which
  // must not be dereferenced.
  if (app.empty()) return;
  state.counters["app_ms"] = Median(app);
  state.counters["floor_ms"] = Median(bare);
  state.counters["ratio"] = Median(app) / Median(bare);
  state.counters["app_max_ms"] = *std::max_element(app.begin(), app.end());
  state.SetLabel("packaged 640x360 clip, median of 10 fresh processes each");
}
// One iteration already holds the ten pairs. The time reported for it covers all the processes, so
// the result is in the counters.
BENCHMARK(BM_FirstPlayOfACachedVideoAgainstBareLibmpv)->Iterations(1)->Unit(benchmark::kSecond);

void BM_CachedChallengeToFirstFrame(benchmark::State& state) {
  Rig rig(Videos());
  std::string url = rig.store.Address() + "/challenges%2Fqvsila0001.mp4?v=1";
  rig.TimeToFirstFrame(url);  // fills the cache
  int requestsBefore = rig.store.RequestCount();
  for (auto _ : state) {
    double s = rig.TimeToFirstFrame(url);
    if (s < 0) state.SkipWithError("no frame");
    state.SetIterationTime(s);
  }
  // Counted after the warm-up play and summed over all iterations: 0 means that no timed play went
  // to the store.
  state.counters["http_requests"] = rig.store.RequestCount() - requestsBefore;
}
BENCHMARK(BM_CachedChallengeToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_UncachedChallengeFromEmbeddedStore(benchmark::State& state) {
  Rig rig(Videos());
  std::string url = rig.store.Address() + "/challenges%2Fqvsila0001.mp4?v=1";
  int requestsBefore = rig.store.RequestCount();
  for (auto _ : state) {
    // Emptying the cache makes each play download again. It happens outside the manual time, and
    // remove_all accepts a folder that does not exist yet.
    fs::remove_all(rig.data / "Data");
    double s = rig.TimeToFirstFrame(url);
    if (s < 0) state.SkipWithError("no frame");
    state.SetIterationTime(s);
  }
  state.counters["http_requests_per_start"] =
      double(rig.store.RequestCount() - requestsBefore) / double(state.iterations());
}
BENCHMARK(BM_UncachedChallengeFromEmbeddedStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Returns the number after key in kB, or -1 when no line starts with it. atol skips the blanks and
// stops at the unit: "VmRSS:   51200 kB" gives 51200.
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  return -1;
}

// A 50 MB 720p clip made with ffmpeg when it is there; otherwise a small clip followed by a 50 MB
// "free" box, which players skip, so the download is 50 MB either way.
bool MakeLargeVideo(const fs::path& file) {
  std::string cmd =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=24 "
      "-c:v libx264 -preset ultrafast -b:v 22M -maxrate 22M -bufsize 22M -pix_fmt yuv420p '" +
      file.string() + "' 2>/dev/null";
  // The bitrate is a target, 22 Mbit/s for 24 s being about 66 MB, so the size is checked as well
  // as the exit status. A failed or small result is overwritten by the copy below.
  if (std::system(cmd.c_str()) == 0 && fs::exists(file) && fs::file_size(file) > 40'000'000) return true;
  fs::copy_file(Videos() + "/challenges/qvsila0001.mp4", file, fs::copy_options::overwrite_existing);
  std::ofstream out(file, std::ios::binary | std::ios::app);
  const uint32_t size = 50'000'000;
  // An MP4 box starts with its size, big-endian and including these 8 bytes, then its type:
  // 50,000,000 is written as 02 FA F0 80.
  unsigned char header[8] = {
      uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size), 'f', 'r', 'e', 'e'};
  out.write(reinterpret_cast<char*>(header), 8);
  std::string zeros(1 << 20, '\0');
  // Writes the remaining 49,999,992 bytes as 47 full blocks of 1 MiB and a last one of 716,920. n
  // never exceeds left, so the unsigned count ends at exactly 0.
  for (uint32_t left = size - 8; left > 0;) {
    uint32_t n = std::min<uint32_t>(left, uint32_t(zeros.size()));
    out.write(zeros.data(), n);
    left -= n;
  }
  return bool(out);
}

void BM_PeakMemoryDownloadAndPlay50MB(benchmark::State& state) {
  fs::path folder = fs::temp_directory_path() / ("qb_video_bench_store_" + std::to_string(::getpid()));
  fs::create_directories(folder / "big");
  if (!MakeLargeVideo(folder / "big" / "large.mp4")) {
    state.SkipWithError("cannot make the large video");
    return;
  }
  double fileMb = double(fs::file_size(folder / "big" / "large.mp4")) / 1e6;
  {
    // The inner block ends the Rig, and with it the store that serves this folder, before the
    // folder is deleted.
    Rig rig(folder.string());
    std::string url = rig.store.Address() + "/big%2Flarge.mp4?v=1";
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak (VmHWM) from the current size
    // Read once the player and the store exist, so their idle memory is in the baseline and not in
    // the difference.
    long baseline = StatusKb("VmRSS:");
    for (auto _ : state) {
      uint64_t before = rig.surface->videoplayer->Frame().serial;
      rig.surface->DownloadStreamGame(url);
      if (!rig.UntilNewFrame(before)) state.SkipWithError("no frame");
      // Two seconds of playback after the first frame.
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        rig.rt.Step();
      }
    }
    state.counters["file_MB"] = fileMb;
    // Memory is divided by 1024 from kB (51200 gives 50.0), while file_MB counts millions of
    // bytes, so the two units differ by about 5 %.
    state.counters["baseline_rss_MB"] = double(baseline) / 1024.0;
    state.counters["peak_rss_MB"] = double(StatusKb("VmHWM:")) / 1024.0;
    state.counters["peak_over_baseline_MB"] = double(StatusKb("VmHWM:") - baseline) / 1024.0;
  }
  fs::remove_all(folder);
}
// The Rig and its cache outlive an iteration, so a second one would play the cached file and
// download nothing.
BENCHMARK(BM_PeakMemoryDownloadAndPlay50MB)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
