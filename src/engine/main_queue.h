#pragma once
// Work handed to the main loop from other threads (HTTP completions, video events, decode results).
// The engine drains it at the start of every frame; Post is safe from any thread.
#include <functional>

class MainQueue {
 public:
  static void Post(std::function<void()> work);
  // Runs everything posted so far, in order; main loop only.
  static void Drain();
  // Drops pending work without running it (used when the runtime shuts down).
  static void Clear();
};
