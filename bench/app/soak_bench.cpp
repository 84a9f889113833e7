// Soak: the headless app (the built binary, real backends, the embedded content store) goes round
// scan -> challenge -> video -> countdown -> menu for a while; its resident memory is sampled every
// ten seconds, printed every minute, and its growth after the warm-up fitted to a line. Target:
// at most 1 MB an hour after the first five minutes.
//   qb_soak_bench [--minutes N]   (default 3; 60 for the hour)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
double gMinutes = 3;

// One round; about 14 s at the driver's real-time pace.
std::string Round(const std::string& boxImage) {
  return "scene 2-MainGameScreen\n"
         "camera " +
         boxImage +
         "\n"
         "wait 7\n"  // scanned, the challenge found, its video fetched (once) and playing
         "call Canvas.PushPanel TimerPanel\n"
         "frames 2\n"
         "call @CounterManager.SetDefaultTimer 3\n"
         "call @CounterManager.StartCount\n"
         "wait 5\n"
         "scene 3-mainmenu-screen\n"
         "wait 1\n";
}

// VmRSS of a process in MB; 0 once it is gone.
double RssMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// Least-squares slope of (minutes, MB) samples, in MB per hour.
double SlopePerHour(const std::vector<std::pair<double, double>>& samples) {
  double n = static_cast<double>(samples.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (auto [x, y] : samples) {
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  double d = n * sxx - sx * sx;
  return d > 0 ? (n * sxy - sx * sy) / d * 60 : 0;
}

void BM_Soak(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("quimbaro-soak-" + std::to_string(getpid()));
  fs::create_directories(dir / "data");
  const double seconds = gMinutes * 60;
  const std::vector<std::string> boxes = {"QV24451MR3", "QV28832MR3", "QV53189MR3", "QV87784MR3"};
  {
    std::ofstream script(dir / "soak.txt");
    // Rounds enough to outlast the run; the run ends the app when its time is up.
    for (int i = 0; i < static_cast<int>(seconds / 10) + 2; ++i)
      script << Round(std::string(QB_SOURCE_DIR) + "/tests/scanning/images/box_" + boxes[i % boxes.size()] + ".png");
  }
  for (auto _ : state) {
    pid_t child = fork();
    if (child == 0) {
      int log = open((dir / "app.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      const std::string script = (dir / "soak.txt").string(), data = (dir / "data").string();
      execl(QB_APP_BINARY, QB_APP_BINARY, "--headless", "--script", script.c_str(), "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    const double warmUp = std::min(5.0, gMinutes / 3);
    std::vector<std::pair<double, double>> after;
    double first = 0, last = 0, peak = 0;
    auto start = std::chrono::steady_clock::now();
    for (int tick = 1;; ++tick) {
      std::this_thread::sleep_until(start + std::chrono::seconds(10 * tick));
      double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
      double rss = RssMb(child);
      if (rss == 0) {
        // Its last lines say why (a script line it could not carry out, a crash).
        std::ifstream log(dir / "app.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        for (size_t i = lines.size() > 10 ? lines.size() - 10 : 0; i < lines.size(); ++i)
          std::fprintf(stderr, "app: %s\n", lines[i].c_str());
        state.SkipWithError("the app ended before the soak did");
        break;
      }
      if (first == 0) first = rss;
      last = rss;
      peak = std::max(peak, rss);
      if (minutes >= warmUp) after.emplace_back(minutes, rss);
      if (tick % 6 == 0)
        std::fprintf(stderr, "soak: minute %4.1f  RSS %7.1f MB  slope after %.1f min: %+.2f MB/h\n", minutes, rss,
                     warmUp, SlopePerHour(after));
      if (minutes * 60 >= seconds) break;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    state.counters["rss_first_MB"] = first;
    state.counters["rss_last_MB"] = last;
    state.counters["rss_peak_MB"] = peak;
    state.counters["slope_MB_per_h"] = SlopePerHour(after);
  }
  fs::remove_all(dir);
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) {
      gMinutes = std::atof(argv[++i]);
      continue;
    }
    rest.push_back(argv[i]);
  }
  if (!(gMinutes > 0)) {
    std::fprintf(stderr, "--minutes needs a positive number\n");
    return 2;
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RegisterBenchmark("BM_Soak", BM_Soak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
