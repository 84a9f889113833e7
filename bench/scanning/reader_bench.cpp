// The QR reader on the main loop: cost per frame of a running scan, and scan-to-found latency
// with a 30 fps camera.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "frames.h"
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

// One frame of a running scan as the screen does it: the reader's step, then the preview copy.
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
  state.SetLabel(withPreview ? "640x480 reader step + preview copy" : "640x480 reader step");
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
BENCHMARK(ScanToFoundLatency)->Iterations(1)->Unit(benchmark::kSecond);
