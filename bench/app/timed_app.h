#pragma once
// The app as its scripted driver runs it in a hidden window with its own backends, scenes and
// renderer, its backend modules preloaded after the first frame as the app does: every frame
// timed (the engine's part, drawing and presenting, and making textures ahead in what is left of a
// 60 Hz frame, as the app's loop does). For the benchmarks that play the app.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/app_options.h"
#include "app/backends.h"
#include "app/driver.h"
#include "app/renderer.h"
#include "app/sdl_session.h"
#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"

void RegisterAllComponents();

class TimedApp {
 public:
  using Clock = std::chrono::steady_clock;

  TimedApp(const std::filesystem::path& data, const std::string& store) {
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
