// The running app as a player meets it, each figure beside its floor measured in the same run:
//
//   StartUp: from starting the program to its first drawn frame (the first frame presented, or
//     read back for the headless screenshot), against an SDL program that opens its window the
//     same way and draws one frame. Headless always; in a window when DISPLAY is set.
//   IdleCpu: the share of a core the app uses on the idle main menu and during a running scan
//     (a 640x480 image as a 30 fps camera), in a window (run under xvfb-run).
//   PeakMemory: the peak resident memory of a headless run that plays a challenge video, from the
//     cache and while downloading it: the packaged clip, and a 50 MB 1280x720 one from a store of
//     the benchmark's own.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" taskset -c 2-5 build/release/bench/app/qb_bench_app
//
// QB_BENCH_APP=PROGRAM measures another build of the app (an older one, to compare).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "engine/log.h"
#include "platform/content/httplib/embedded_store.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStarts = 9;

fs::path Scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("qb_bench_app_" + std::to_string(::getpid())) / name;
  fs::create_directories(dir);
  return dir;
}

std::string Write(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
  return file.string();
}

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

std::string AppProgram() {
  const char* other = std::getenv("QB_BENCH_APP");
  return other && *other ? other : QB_APP_BINARY;
}

std::vector<std::string> Headless() { return {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}; }
std::vector<std::string> Windowed() { return {"SDL_AUDIODRIVER=dummy"}; }

struct Start {
  double frame = -1, main = -1, objects = -1;
  std::map<std::string, double> marks;
};

Start Measure(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Process p(argv, env, QB_PROBE_MODULE);
  Start s;
  if (!p.Started()) return s;
  s.frame = p.Mark("frame");
  s.main = p.Value("main");
  s.objects = p.Mark("objects", 60);
  s.marks = p.Marks();
  return s;
}

// The app's start, step by step (its own marks, in time order), of the start with the median
// first frame: when each step ended, how long it took, and how much of that the main thread waited
// (time not spent on its CPU).
void PrintTrace(const std::string& what, const Start& s) {
  std::vector<std::pair<double, std::string>> steps;
  for (auto& [name, at] : s.marks)
    if (name.rfind("step.", 0) == 0) steps.emplace_back(at, name.substr(5));
  std::sort(steps.begin(), steps.end());
  std::printf("\nStart-up trace, %s (ms since exec; main thread: step, CPU, waited)\n", what.c_str());
  std::printf("  %-16s %7.1f\n", "main", 1000 * s.main);
  double lastAt = s.main, lastCpu = 0, waited = 0;
  for (auto& [at, name] : steps) {
    auto cpu = s.marks.find("cpu." + name);
    const double c = cpu == s.marks.end() ? lastCpu : cpu->second;
    const double step = at - lastAt, spent = c - lastCpu;
    // Time before main (loading libraries) counts as the main thread's CPU in its first step.
    if (lastCpu > 0) waited += std::max(0.0, step - spent);
    std::printf("  %-16s %7.1f %7.2f %7.2f %7.2f\n", name.c_str(), 1000 * at, 1000 * step, 1000 * spent,
                lastCpu > 0 ? 1000 * std::max(0.0, step - spent) : 0.0);
    lastAt = at, lastCpu = c;
  }
  std::printf("  %-16s %7.1f %7.2f  (waited in all: %.1f ms)\n", "first frame", 1000 * s.frame,
              1000 * (s.frame - lastAt), 1000 * waited);
}

void StartUp(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  if (window && !HaveDisplay()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  fs::path dir = Scratch(window ? "start_window" : "start_headless");
  std::string script = Write(dir / "nothing.txt", "");
  std::vector<std::string> app = {AppProgram(), "--data-dir", (dir / "data").string()};
  if (!window) app.insert(app.end(), {"--headless", "--script", script, "--screenshot", (dir / "first.png").string()});
  const std::vector<std::string> env = window ? Windowed() : Headless();
  std::vector<double> appMs, floorMs, appMain, floorMain;
  std::vector<Start> starts;
  double objects = 0, floorObjects = 0;
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      Start a = Measure(app, env), f = Measure({QB_FLOOR_BINARY}, env);
      if (a.frame < 0 || f.frame < 0) {
        state.SkipWithError("no first frame");
        return;
      }
      appMs.push_back(1000 * a.frame);
      starts.push_back(a);
      appMain.push_back(1000 * a.main);
      floorMs.push_back(1000 * f.frame);
      floorMain.push_back(1000 * f.main);
      objects = a.objects;
      floorObjects = f.objects;
    }
  }
  std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.frame < b.frame; });
  PrintTrace(window ? "window" : "headless", starts[starts.size() / 2]);
  state.counters["app_ms"] = Median(appMs);
  state.counters["floor_ms"] = Median(floorMs);
  state.counters["ratio"] = Median(appMs) / Median(floorMs);
  state.counters["app_min_ms"] = *std::min_element(appMs.begin(), appMs.end());
  state.counters["app_max_ms"] = *std::max_element(appMs.begin(), appMs.end());
  state.counters["app_before_main_ms"] = Median(appMain);
  state.counters["floor_before_main_ms"] = Median(floorMain);
  state.counters["app_libraries"] = objects;
  state.counters["floor_libraries"] = floorObjects;
  state.SetLabel(std::string(window ? "window" : "headless") + ", median of " + std::to_string(kStarts) +
                 " starts each, alternating");
}
BENCHMARK(StartUp)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// A 640x480 table with no code, for the camera.
std::string TableImage(const fs::path& dir) {
  cv::Mat m(480, 640, CV_8UC3, cv::Scalar(60, 95, 140));
  cv::Mat noise(480, 640, CV_8UC3);
  cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
  m += noise;
  std::string path = (dir / "table.png").string();
  cv::imwrite(path, m);
  return path;
}

void IdleCpu(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const bool scan = state.range(0) != 0;
  fs::path dir = Scratch(scan ? "cpu_scan" : "cpu_menu");
  std::vector<std::string> app = {AppProgram(), "--data-dir", (dir / "data").string()};
  if (scan) {
    app.insert(app.end(), {"--scene", "2-MainGameScreen", "--camera", TableImage(dir)});
  } else {
    app.insert(app.end(), {"--scene", "3-mainmenu-screen"});
  }
  const double settle = 3, measured = 10;
  double share = 0;
  for (auto _ : state) {
    Process p(app, Windowed(), QB_PROBE_MODULE);
    if (p.Mark("frame") < 0) {
      state.SkipWithError("no first frame");
      return;
    }
    // Past the splash of the scene, the camera start and the scan's first second.
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    double cpu0 = p.CpuSeconds(), t0 = MonotonicSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(measured));
    share = (p.CpuSeconds() - cpu0) / (MonotonicSeconds() - t0);
  }
  state.counters["core_percent"] = 100 * share;
  state.SetLabel(scan ? "running scan, 30 fps camera" : "idle main menu");
}
BENCHMARK(IdleCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// ---- memory ----

// The ids of the packaged challenge videos.
std::vector<std::string> ChallengeFiles() {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(fs::path(QB_ASSETS_DIR) / "videos" / "challenges"))
    if (e.path().extension() == ".mp4") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A 1280x720 clip of about 50 MB, with sound.
bool MakeLargeClip(const fs::path& file) {
  if (fs::exists(file) && fs::file_size(file) > 40'000'000) return true;
  std::string cmd =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=22 "
      "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=22 -c:v libx264 -preset ultrafast "
      "-b:v 25M -maxrate 25M -bufsize 25M -pix_fmt yuv420p -c:a aac -shortest '" +
      file.string() + "'";
  return std::system(cmd.c_str()) == 0 && fs::exists(file) && fs::file_size(file) > 40'000'000;
}

// A store whose every challenge is `clip`.
bool MakeStore(const fs::path& store, const fs::path& clip) {
  fs::create_directories(store / "challenges");
  for (const std::string& name : ChallengeFiles()) {
    std::error_code ec;
    fs::remove(store / "challenges" / name, ec);
    fs::create_hard_link(clip, store / "challenges" / name, ec);
    if (ec) return false;
  }
  return true;
}

// Every challenge cached as the file the run downloaded (one of them).
bool FillCache(const fs::path& data) {
  fs::path downloaded;
  for (auto& e : fs::directory_iterator(data / "Data"))
    if (e.path().filename().string().rfind("challenges%2F", 0) == 0) downloaded = e.path();
  if (downloaded.empty()) return false;
  for (const std::string& name : ChallengeFiles()) {
    fs::path cached = data / "Data" / ("challenges%2F" + name + "?v=1");
    std::error_code ec;
    if (!fs::exists(cached)) fs::create_hard_link(downloaded, cached, ec);
    if (ec) return false;
  }
  return true;
}

// A headless run that finds a box code and plays the challenge drawn for it.
double PlayChallenge(const fs::path& dir, const fs::path& data, const std::string& store) {
  std::string script =
      Write(dir / "play.txt", "scene 2-MainGameScreen\nframes 2\ncall @UiQRManager.OnFound QV24451MR3\nwait 8\n");
  std::vector<std::string> app = {AppProgram(), "--headless", "--script", script, "--data-dir", data.string()};
  if (!store.empty()) app.insert(app.end(), {"--content-store", store});
  Process p(app, Headless());
  double peak = -1;
  if (!p.Started() || p.Wait(&peak) != 0) return -1;
  return peak;
}

void PeakMemory(benchmark::State& state) {
  Log::SetConsole(false);
  const bool large = state.range(0) != 0;
  fs::path dir = Scratch(large ? "memory_720p" : "memory_packaged");
  EmbeddedContentStore store;
  std::string address;
  if (large) {
    if (!MakeLargeClip(dir / "large.mp4") || !MakeStore(dir / "store", dir / "large.mp4")) {
      state.SkipWithError("cannot make the 1280x720 clip (ffmpeg)");
      return;
    }
    store.Start((dir / "store").string());
    address = store.Address();
  }
  double downloading = -1, cached = -1;
  for (auto _ : state) {
    fs::remove_all(dir / "data");
    downloading = PlayChallenge(dir, dir / "data", address);
    if (downloading < 0 || !FillCache(dir / "data")) {
      state.SkipWithError("the run failed or cached nothing");
      return;
    }
    cached = PlayChallenge(dir, dir / "data", address);
  }
  state.counters["from_cache_MB"] = cached;
  state.counters["downloading_MB"] = downloading;
  state.counters["download_adds_MB"] = downloading - cached;
  if (large) state.counters["clip_MB"] = double(fs::file_size(dir / "large.mp4")) / 1e6;
  state.SetLabel(large ? "1280x720 challenge clip from a store of its own" : "packaged challenge clip");
}
BENCHMARK(PeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(fs::temp_directory_path() / ("qb_bench_app_" + std::to_string(::getpid())));
  return 0;
}
