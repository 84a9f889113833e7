// The night download of every packaged video (all challenges and the instruction videos), from the
// embedded store and from nginx on 127.0.0.1: seconds, megabytes and the peak memory over the
// process's size before it started. Files go to disk as they arrive, so the peak does not follow
// the number or the size of the videos.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "catalogue/components.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "platform/camera/scripted_camera.h"
#include "platform/content/httplib/embedded_store.h"
#include "platform/content/store_address.h"
#include "platform/files/files.h"
#include "platform/http/curl/curl_http.h"
#include "support/nginx_store.h"
#include "support/runtime.h"
#include "video/night_download_manager.h"

namespace fs = std::filesystem;

namespace {
std::string Videos() { return std::string(QB_ASSETS_DIR) + "/videos"; }

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  return -1;
}

long long FolderBytes(const fs::path& folder) {
  long long bytes = 0;
  for (auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) bytes += static_cast<long long>(e.file_size());
  return bytes;
}

// Runs the night download from the store at `address` into a fresh data folder, once per iteration.
void Night(benchmark::State& state, const std::string& address) {
  Log::SetConsole(false);
  MainQueue::Clear();
  Assets::SetRoot(QB_ASSETS_DIR);
  RegisterCatalogueComponents();
  SetContentStoreAddress(address);
  CurlHttp http;
  ServiceScope<IHttp> httpScope(&http);
  // The catalogue manager asks for a camera and a decoder; nothing is scanned.
  ScriptedCameraService cameras;
  ServiceScope<ICameraService> cameraScope(&cameras);
  ZXingBarcodes barcodes;
  ServiceScope<IBarcodes> barcodeScope(&barcodes);
  fs::path data = fs::temp_directory_path() / ("qb_night_bench_" + std::to_string(::getpid()));
  Files::SetDataFolder(data.string());
  double seconds = 0, megabytes = 0;
  long baseline = 0, peak = 0;
  int videos = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    fs::create_directories(data);
    TestRuntime rt;
    auto spawned = rt.Spawn(
        R"({"name": "Catalogue", "components": [{"type": "QRScannerManager", "codesheets": "catalogue/challenges.json"}]})");
    if (spawned.empty()) state.SkipWithError("the catalogue did not load");
    auto* night = rt.Create("Night")->AddComponent<NightDownloadManager>();
    for (const char* name : {"como-jugar", "instrucciones-situacion", "instrucciones-silaba", "instrucciones-categoria",
                             "instrucciones-unatras"})
      night->instructionVideos.push_back(std::string("instructions%2F") + name + ".mp4?v=1");
    rt.Step();
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak (VmHWM) starts again from here
    baseline = StatusKb("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    night->PrepareNight();
    while (night->Running()) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      rt.Step();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    peak = StatusKb("VmHWM:");
    if (night->Percent() != 100) state.SkipWithError("the night did not reach 100 %");
    megabytes = double(FolderBytes(data / "Data")) / 1e6;
    videos = int(std::distance(fs::directory_iterator(data / "Data"), fs::directory_iterator()));
  }
  state.counters["videos"] = videos;
  state.counters["MB"] = megabytes;
  state.counters["seconds"] = seconds;
  state.counters["baseline_rss_MB"] = double(baseline) / 1024.0;
  state.counters["peak_over_baseline_MB"] = double(peak - baseline) / 1024.0;
  fs::remove_all(data);
}

void BM_NightFromEmbeddedStore(benchmark::State& state) {
  EmbeddedContentStore store;
  if (!store.Start(Videos())) {
    state.SkipWithError("the embedded store did not start");
    return;
  }
  Night(state, store.Address());
}
BENCHMARK(BM_NightFromEmbeddedStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NightFromNginx(benchmark::State& state) {
  if (!NginxStore::Installed()) {
    state.SkipWithError("nginx-light is not installed");
    return;
  }
  NginxStore store(Videos());
  if (!store.Running()) {
    state.SkipWithError("nginx did not start");
    return;
  }
  Night(state, store.Address());
}
BENCHMARK(BM_NightFromNginx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
