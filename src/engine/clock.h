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

// Read by components; written once per frame by the engine.
class Time {
 public:
  static double GameTime() { return gameTime_; }
  static double RealTime();
  static double DeltaTime() { return deltaTime_; }
  static int64_t FrameCount() { return frameCount_; }

 private:
  friend class Engine;
  static inline double gameTime_ = 0;
  static inline double deltaTime_ = 0;
  static inline int64_t frameCount_ = 0;
  static inline const Clock* clock_ = nullptr;
};
