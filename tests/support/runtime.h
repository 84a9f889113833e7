#pragma once
// A runtime for tests: manual clock, recording device and audio, frames stepped by the test.
// A TestRuntime must outlive every object it made; make one per test.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/service.h"
#include "platform/audio/recording_audio.h"
#include "platform/device/recording_device.h"

class TestRuntime {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  TestRuntime() : engine(clock), deviceScope(&device), audioScope(&audio) { Random::Seed(1234); }

  ManualClock clock;
  Engine engine;
  RecordingDevice device;
  RecordingAudio audio;

  // n frames of dt seconds each, game and real time alike.
  void Step(int frames = 1, double dt = kFrame) {
    for (int i = 0; i < frames; ++i) {
      clock.Advance(dt);
      engine.Frame(dt);
    }
  }
  // Frames of 1/60 s until `seconds` of game time have passed.
  void Advance(double seconds) {
    int frames = static_cast<int>(seconds / kFrame + 0.5);
    Step(frames);
  }
  // Steps frames until pred holds, pausing briefly in real time so worker threads and servers can
  // answer; false when the limit (real seconds) runs out first.
  bool StepUntil(const std::function<bool()>& pred, double limitSeconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Step();
    }
    return true;
  }
  // Objects from a JSON text: {"objects": [...]} or a single object; returns the roots.
  std::vector<Object*> Spawn(const std::string& jsonText) {
    auto j = nlohmann::json::parse(jsonText);
    if (!j.contains("objects")) j = nlohmann::json{{"objects", nlohmann::json::array({j})}};
    return engine.Spawn(j, "test");
  }
  Object* Create(const std::string& name) { return engine.CreateObject(name); }

 private:
  ServiceScope<IDevice> deviceScope;
  ServiceScope<IAudio> audioScope;
};
