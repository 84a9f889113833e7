#include "engine/main_queue.h"

#include <mutex>
#include <vector>

namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gPending;
}  // namespace

void MainQueue::Post(std::function<void()> work) {
  std::lock_guard lock(gMutex);
  gPending.push_back(std::move(work));
}

void MainQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(gMutex);
    batch.swap(gPending);
  }
  for (auto& work : batch) work();
}

void MainQueue::Clear() {
  std::lock_guard lock(gMutex);
  gPending.clear();
}
