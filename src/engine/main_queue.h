#pragma once
// Work handed to the main loop from other threads (HTTP completions, video events, decode results).
// The engine drains it at the start of every frame; Post and Wake are safe from any thread.
#include <functional>

class MainQueue {
 public:
  static void Post(std::function<void()> work);
  // Asks for a frame without work of its own: something the frame reads has changed (a camera frame).
  static void Wake();
  // Runs everything posted so far, in order; main loop only.
  static void Drain();
  // Drops pending work without running it (used when the runtime shuts down).
  static void Clear();
  static bool Empty();
  // Called on the posting thread when work arrives while none is pending, so a loop that sleeps
  // while idle wakes up. Set it before other threads post; null for none.
  static void SetWakeUp(void (*wakeUp)());
};
