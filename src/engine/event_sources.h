#pragma once
// Outside event sources served on the main loop (a D-Bus connection's main context and the like).
// The engine polls every source at the start of each frame, right after the posted work. A loop that
// sleeps between frames waits on the sources' wake descriptors and their next due time, so a
// pending event wakes it. Main loop only; a source removes itself before it is destroyed.
#include <optional>
#include <vector>

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Dispatches whatever is pending; never blocks.
  virtual void Poll() = 0;
  // Descriptors that become readable when Poll has work (none: nothing wakes from outside).
  virtual std::vector<int> WakeFds() const { return {}; }
  // Seconds until the source has timed work of its own (none: no timer).
  virtual std::optional<double> SecondsUntilDue() const { return std::nullopt; }
};

class EventSources {
 public:
  static void Add(EventSource* source);
  static void Remove(EventSource* source);
  // Polls every source, in the order added.
  static void PollAll();
  // What a sleeping loop waits on: every source's descriptors, and the earliest due time.
  static std::vector<int> WakeFds();
  static std::optional<double> SecondsUntilDue();
};
