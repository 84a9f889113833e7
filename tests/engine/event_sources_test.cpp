/*
 * Checks where event sources are polled within a frame and how their wake-up needs are combined
 * for a loop that sleeps. The registry is shared by the whole process and holds plain pointers, so
 * each test removes its sources before they go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/event_sources.h"
#include "engine/main_queue.h"
#include "engine/object.h"

namespace {

// Lets the probe, which is created by type alone, reach the list of the running test; it must be
// set before the frame that first runs the probe.
std::vector<std::string>* gCalls = nullptr;

class FirstRunProbe : public Component {
 protected:
  void OnFirstRun() override { gCalls->push_back("first run"); }
};

class CountingSource : public EventSource {
 public:
  // The list is kept by reference and must outlive the source.
  explicit CountingSource(std::vector<std::string>& calls, std::string name, std::vector<int> fds = {},
                          std::optional<double> due = std::nullopt)
      : calls_(calls), name_(std::move(name)), fds_(std::move(fds)), due_(due) {}
  void Poll() override { calls_.push_back(name_); }
  std::vector<int> WakeFds() const override { return fds_; }
  std::optional<double> SecondsUntilDue() const override { return due_; }

 private:
  std::vector<std::string>& calls_;
  std::string name_;
  std::vector<int> fds_;
  std::optional<double> due_;
};

TEST(EventSourcesTest, PolledEachFrameAfterPostedWorkAndBeforeFirstRuns) {
  std::vector<std::string> calls;
  gCalls = &calls;
  ManualClock clock;
  Engine engine(clock);
  CountingSource a(calls, "a"), b(calls, "b");
  EventSources::Add(&a);
  EventSources::Add(&b);
  EventSources::Add(&a);  // once only
  engine.CreateObject("Probe")->AddComponent<FirstRunProbe>();
  MainQueue::Post([&] { calls.push_back("posted"); });
  engine.Frame(0.016);
  // The work was posted last yet runs first, and the source added twice is polled once.
  EXPECT_EQ(calls, (std::vector<std::string>{"posted", "a", "b", "first run"}));

  EventSources::Remove(&a);
  calls.clear();
  engine.Frame(0.016);
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
  EventSources::Remove(&b);
  gCalls = nullptr;
}

TEST(EventSourcesTest, ASleepingLoopSeesEveryDescriptorAndTheEarliestDueTime) {
  std::vector<std::string> calls;
  CountingSource bus(calls, "bus", {7, 9}, 30.0), timer(calls, "timer", {}, 2.5), quiet(calls, "quiet");
  EXPECT_FALSE(EventSources::SecondsUntilDue());
  EventSources::Add(&bus);
  EventSources::Add(&timer);
  EventSources::Add(&quiet);
  // Descriptors are joined in the order the sources were added.
  EXPECT_EQ(EventSources::WakeFds(), (std::vector<int>{7, 9}));
  // The smallest due time wins, 2.5 against 30; a source without one does not count.
  EXPECT_EQ(EventSources::SecondsUntilDue(), 2.5);
  EventSources::Remove(&timer);
  EXPECT_EQ(EventSources::SecondsUntilDue(), 30.0);
  EventSources::Remove(&bus);
  EventSources::Remove(&quiet);
  EXPECT_TRUE(EventSources::WakeFds().empty());
}

}  // namespace
