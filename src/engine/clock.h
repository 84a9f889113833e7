#pragma once
// Time as components see it: game time (sum of frame deltas), real time since start-up, frame delta.
#include <chrono>
#include <cstdint>

// Source of real time. The app uses the system clock; tests a manual clock they advance.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;  // seconds since the clock was made
};

class SystemClock : public Clock {
 public:
  double Now() const override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class ManualClock : public Clock {
 public:
  double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

// One engine's frame time: game time (the sum of frame deltas), real time from its clock, the
// frame's delta and count. Advanced once per frame by the engine that owns it.
class FrameTime {
 public:
  explicit FrameTime(const Clock& clock) : clock_(clock) {}
  double GameTime() const { return gameTime_; }
  double RealTime() const { return clock_.Now(); }
  double DeltaTime() const { return deltaTime_; }
  int64_t FrameCount() const { return frameCount_; }
  void Advance(double dt) {
    deltaTime_ = dt;
    gameTime_ += dt;
    ++frameCount_;
  }
  void Pass(double seconds) { gameTime_ += seconds; }

 private:
  const Clock& clock_;
  double gameTime_ = 0;
  double deltaTime_ = 0;
  int64_t frameCount_ = 0;
};
