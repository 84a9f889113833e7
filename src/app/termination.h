#pragma once
// Ending on SIGTERM (a desktop logging out, a service manager) or SIGINT (Ctrl+C): the main loop
// saves the profile it holds and quits as for a closed window; a watchdog ends the process
// `grace` after the signal if the ordinary end has not come by then (a worker that does not stop
// is left behind, never waited for), and a second signal ends it at once. The exit status is
// 128 + the signal's number either way.
#include <chrono>

#include "engine/event_sources.h"

class Engine;

namespace Termination {
// First thing in main: before any thread starts and before SDL, whose own handlers would swallow
// the signals in a run without a window.
void Install(std::chrono::milliseconds grace = std::chrono::seconds(2));
// The signal that asked for the end; 0 while none has. Any thread.
int Requested();
}  // namespace Termination

// Served at the start of every frame: once a signal came, saves what the profile holds and asks
// the engine to quit.
class TerminationSource : public EventSource {
 public:
  explicit TerminationSource(Engine& engine);
  ~TerminationSource() override;
  TerminationSource(const TerminationSource&) = delete;
  TerminationSource& operator=(const TerminationSource&) = delete;
  void Poll() override;

 private:
  Engine& engine_;
  bool done_ = false;
};
