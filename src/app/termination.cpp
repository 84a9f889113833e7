/*
 * Turns a signal into an ordinary quit along two paths. The handler records the signal and writes
 * a byte to a pipe, which frees a detached thread to wake the main loop and count down the grace
 * period. Meanwhile the next Poll reads the recorded signal, saves and asks the engine to quit.
 */
#include "app/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "profile/game_data_manager.h"

namespace {

std::atomic<int> gSignal{0};
int gPipe[2] = {-1, -1};

void OnSignal(int signal) {
  // Async-signal-safe only: a flag, a byte down the pipe, and _exit for a second signal.
  int none = 0;
  // Only the first signal replaces the 0. A second of either kind exits with the first one's
  // status: SIGTERM (15), then SIGINT, gives 143.
  if (!gSignal.compare_exchange_strong(none, signal)) _exit(128 + gSignal.load());
  const char byte = 1;
  ssize_t written = write(gPipe[1], &byte, 1);
  (void)written;
}

void Watchdog(std::chrono::milliseconds grace) {
  char byte = 0;
  while (read(gPipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  const int signal = gSignal.load();
  // Wakes a loop asleep on a still screen, so the next frame sees the request.
  MainQueue::Wake();
  std::this_thread::sleep_for(grace);
  const std::string line = "Ending: not done " + std::to_string(grace.count()) +
                           " ms after the signal; leaving without what has not stopped\n";
  ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  (void)written;
  _exit(128 + signal);
}

}  // namespace

namespace Termination {

void Install(std::chrono::milliseconds grace) {
  // The pipe must exist before the handlers that write to it; without one, the signals keep the
  // handling they had.
  if (pipe2(gPipe, O_CLOEXEC) != 0) return;
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
  std::thread(Watchdog, grace).detach();
}

int Requested() { return gSignal.load(); }

}  // namespace Termination

TerminationSource::TerminationSource(Engine& engine) : engine_(engine) { EventSources::Add(this); }

TerminationSource::~TerminationSource() { EventSources::Remove(this); }

void TerminationSource::Poll() {
  const int signal = Termination::Requested();
  // The recorded signal is never cleared, so done_ keeps later frames from saving again.
  if (done_ || signal == 0) return;
  done_ = true;
  Log::Info(std::string("Ending: ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + "; saving the profile");
  if (auto* data = GameDataManager::Instance()) {
    data->Save();
    data->SaveSettings();
  }
  engine_.RequestQuit();
}
