// The QR reader on the main loop: cost per frame of a running scan (with a scripted camera, and
// as the app has it: the real camera service at 30 fps, the preview and its texture upload, beside
// the cost of one frame copy), and scan-to-found latency with a 30 fps camera.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "frames.h"
#include "platform/camera/ffmpeg/ffmpeg_camera.h"
#include "platform/camera/scripted_camera.h"
#include "scanning/camera_preview.h"
#include "scanning/reader/qr_code_reader.h"
#include "scanning/reader/qr_parser.h"
#include "toolkit/image.h"

namespace {

double Now() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

ScriptedCamera::Frame AsFrame(const BenchFrame& f) { return {f.pixels, f.width, f.height}; }

// One frame of a running scan as the screen does it, with a scripted camera: the reader's step, then
// the preview.
void MainLoopCostPerFrame(benchmark::State& state) {
  Log::SetConsole(false);
  const bool withPreview = state.range(0) != 0;
  auto capture = std::make_shared<ScriptedCamera>();
  double tick = 0;
  capture->clock = [&] { return tick; };
  capture->framesPerSecond = 1;  // a new frame every step, like a live camera at the loop's rate
  capture->ShowSequence({AsFrame(EmptyFrame(640, 480)), AsFrame(EmptyFrame(640, 480))});
  capture->Play();
  auto camera = std::make_shared<DeviceCamera>(DeviceCameraOptions::Default(), capture);
  QRCodeReader reader(std::make_shared<QRParser>(), camera);
  for (int i = 0; i < 5; ++i) reader.Update();
  reader.Scan([](const std::string&, const std::string&) {});
  SystemClock clock;
  Engine engine(clock);
  Image* image = engine.CreateObject("Preview")->AddComponent<Image>();
  CameraPreview preview;
  if (withPreview) preview.Attach(*camera, *image);
  for (auto _ : state) {
    tick += 1;
    reader.Update();
    if (withPreview) preview.Refresh();
  }
  reader.Stop();
  state.SetLabel(withPreview ? "640x480 reader step + preview" : "640x480 reader step");
}

// One loop frame of a running 640x480 scan as the app runs it: the reader's step, the preview and
// the upload of a new preview picture to its texture (what the renderer does when the picture
// changed), with the real camera service playing a 30 fps video and the real decoder on the
// reader's worker. The loop runs at 60 Hz; in the app it wakes for each camera frame, so frames
// with a new picture are the app's. Beside it, one copy of a 640x480 frame, in the same run.
void ScanMainLoopInTheApp(benchmark::State& state) {
  Log::SetConsole(false);
  namespace fs = std::filesystem;
  const fs::path clip = fs::temp_directory_path() / ("qb_scan_bench_" + std::to_string(::getpid()) + ".mp4");
  std::string cmd =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=640x480:r=30:d=10 -c:v libx264 "
      "-preset ultrafast -pix_fmt yuv420p '" +
      clip.string() + "'";
  if (std::system(cmd.c_str()) != 0) {
    state.SkipWithError("cannot make the camera clip (ffmpeg)");
    return;
  }
  std::string error;
  auto cameras = MakeCameraService(clip.string(), &error);
  if (!cameras) {
    state.SkipWithError(error.c_str());
    return;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("scan", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
  SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING, 640, 480);
  SystemClock clock;
  Engine engine(clock);
  Image* image = engine.CreateObject("Preview")->AddComponent<Image>();
  auto camera = std::make_shared<DeviceCamera>(DeviceCameraOptions(640, 480, FilterMode::Trilinear),
                                               cameras->OpenDefault(640, 480));
  QRCodeReader reader(std::make_shared<QRParser>(), camera);
  camera->Play();
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  auto settle = Clock::now() + std::chrono::seconds(5);
  while (reader.Status() != ReadStatus::Paused && Clock::now() < settle) {
    engine.Frame(1.0 / 60);
    reader.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  reader.Scan([](const std::string&, const std::string&) {});
  CameraPreview preview;
  preview.Attach(*camera, *image);
  std::vector<double> all, withPicture, copies;
  Pixels from(640 * 480, PackRgba(1, 2, 3)), to(640 * 480);
  for (auto _ : state) {
    auto next = Clock::now();
    for (int i = 0; i < 180; ++i) {
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
      engine.Frame(1.0 / 60);
      const uint64_t shown = image->Version();
      const auto t0 = Clock::now();
      reader.Update();
      preview.Refresh();
      const bool fresh = image->Version() != shown;
      if (fresh) SDL_UpdateTexture(texture, nullptr, image->Pixels().data(), image->TextureWidth() * 4);
      const auto t1 = Clock::now();
      all.push_back(ms(t0, t1));
      if (fresh) withPicture.push_back(ms(t0, t1));
      // The floor, between frames: one frame copied.
      const auto c0 = Clock::now();
      std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
      benchmark::DoNotOptimize(to.data());
      copies.push_back(ms(c0, Clock::now()));
      std::swap(from, to);
    }
  }
  reader.Stop();
  camera->Stop();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  std::filesystem::remove(clip);
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? -1 : sum / double(v.size());
  };
  std::sort(copies.begin(), copies.end());
  const double copy = copies[copies.size() / 2];
  state.counters["per_frame_ms"] = mean(all);
  state.counters["per_frame_with_picture_ms"] = mean(withPicture);
  std::sort(withPicture.begin(), withPicture.end());
  state.counters["with_picture_p95_ms"] = withPicture.empty() ? -1 : withPicture[withPicture.size() * 95 / 100];
  state.counters["frame_copy_ms"] = copy;
  state.counters["ratio_with_picture"] = mean(withPicture) / copy;
  state.counters["pictures"] = double(withPicture.size());
  state.SetLabel("640x480, real camera service at 30 fps, preview, texture upload; loop at 60 Hz");
}

// From the first camera frame showing a box code to the scan's callback, which runs on the main
// loop (stepped at 60 Hz) while the worker decodes.
void ScanToFoundLatency(benchmark::State& state) {
  Log::SetConsole(false);
  const int trials = 40;
  std::vector<double> latencies;
  std::mt19937 rng(5);
  BenchFrame empty = EmptyFrame(640, 480), code = CodeFrame(640, 480);
  for (auto _ : state) {
    for (int t = 0; t < trials; ++t) {
      auto capture = std::make_shared<ScriptedCamera>();
      capture->clock = Now;
      capture->framesPerSecond = 30;
      // Empty table for a random 6 to 11 frames, then the code stays in view.
      int emptyFrames = 6 + int(rng() % 6);
      std::vector<ScriptedCamera::Frame> seq(size_t(emptyFrames), AsFrame(empty));
      for (int i = 0; i < 90; ++i) seq.push_back(AsFrame(code));
      capture->ShowSequence(std::move(seq));
      auto camera = std::make_shared<DeviceCamera>(DeviceCameraOptions::Default(), capture);
      QRCodeReader reader(std::make_shared<QRParser>(), camera);
      capture->Play();
      const double codeShownAt = Now() + emptyFrames / 30.0;
      double foundAt = -1;
      bool scanning = false;
      while (foundAt < 0 && Now() < codeShownAt + 2) {
        reader.Update();
        if (!scanning && reader.Status() == ReadStatus::Paused) {
          reader.Scan([&](const std::string&, const std::string&) { foundAt = Now(); });
          scanning = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
      }
      latencies.push_back(foundAt < 0 ? 2.0 : foundAt - codeShownAt);
    }
  }
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double p) { return 1000 * latencies[size_t(p * double(latencies.size() - 1))]; };
  state.counters["p50_ms"] = pct(0.5);
  state.counters["p95_ms"] = pct(0.95);
  state.counters["max_ms"] = 1000 * latencies.back();
  state.SetLabel("30 fps camera, 60 Hz loop, default options");
}

}  // namespace

BENCHMARK(MainLoopCostPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanMainLoopInTheApp)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ScanToFoundLatency)->Iterations(1)->Unit(benchmark::kSecond);
