/*
 * Collects work under a mutex and runs it in batches on the main loop, calling the wake-up only
 * when the queue goes from empty to non-empty.
 */
#include "engine/main_queue.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gPending;
std::atomic<void (*)()> gWakeUp{nullptr};
}  // namespace

void MainQueue::Post(std::function<void()> work) {
  bool first;
  {
    std::lock_guard lock(gMutex);
    first = gPending.empty();
    gPending.push_back(std::move(work));
  }
  // Outside the lock: the wake-up may take locks of its own.
  if (auto wake = gWakeUp.load(); first && wake) wake();
}

void MainQueue::Wake() {
  // The empty job makes the queue non-empty, so this follows the same wake-up path as real work.
  Post([] {});
}

void MainQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(gMutex);
    // Swapping lets jobs run unlocked, so they may post; what they post waits for the next drain.
    batch.swap(gPending);
  }
  for (auto& work : batch) work();
}

void MainQueue::Clear() {
  std::lock_guard lock(gMutex);
  gPending.clear();
}

bool MainQueue::Empty() {
  std::lock_guard lock(gMutex);
  return gPending.empty();
}

void MainQueue::SetWakeUp(void (*wakeUp)()) { gWakeUp = wakeUp; }
