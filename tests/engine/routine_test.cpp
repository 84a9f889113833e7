/*
 * Runs coroutines on a test runtime whose time and frames move only when the test calls Step or
 * Advance, and checks when they resume, end or are abandoned. The routine tests add a Probe to an
 * object, start a coroutine on it and step the runtime. The coroutines write into locals of the
 * test by reference, so those locals must outlive the routine. The last two tests ask the engine
 * when its next frame is due, which depends on the waits, requests and posted work then pending.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/routine.h"
#include "support/runtime.h"
#include "test_components.h"

namespace {
class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestComponents(); }
  TestRuntime rt;
  Probe* Make() { return rt.Create("R")->AddComponent<Probe>(); }
};

// The coroutine frame holds only a reference to log. Each push marks one resume point, so the
// log's size tells how far the routine got.
Routine Waits(std::vector<std::string>& log) {
  log.push_back("start");
  co_await WaitGameTime{1.0};
  log.push_back("after 1s");
  co_await NextFrame{};
  log.push_back("next frame");
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenResumesAfterGameTime) {
  std::vector<std::string> log;
  Probe* p = Make();
  p->StartRoutine(Waits(log));
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  rt.Advance(0.9);
  EXPECT_EQ(log.size(), 1u);
  // A wait ends only on a frame, and which one depends on rounding, so the loop steps until the
  // log grows. At 1/60 s a frame the remaining 0.1 s takes about 6 steps; the limit of 20 turns a
  // routine that never resumes into a failure instead of a hang.
  int frames = 0;
  while (log.size() == 1 && frames < 20) {
    rt.Step();
    ++frames;
  }
  EXPECT_EQ(log.back(), "after 1s");
  EXPECT_NEAR(rt.engine.Time().GameTime(), 1.0, 1.5 / 60);
  rt.Step();
  EXPECT_EQ(log.back(), "next frame");
}

TEST_F(RoutineTest, AbandonedWhenItsObjectIsSwitchedOffOrDestroyed) {
  std::vector<std::string> log;
  Probe* p = Make();
  p->StartRoutine(Waits(log));
  // No frame runs between off and on, so the routine has to be dropped at the switch-off itself;
  // being active again must not revive it.
  p->object().SetActive(false);
  p->object().SetActive(true);
  rt.Advance(2);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));

  Probe* q = Make();
  q->StartRoutine(Waits(log));
  Object::Destroy(&q->object());
  rt.Advance(2);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "start"}));
  // The count shows that the routine is released, not merely silent.
  EXPECT_EQ(rt.engine.Routines().Count(), 0u);
}

Routine Child(int& steps) {
  co_await WaitGameTime{0.5};
  ++steps;
}

// Each co_await holds the parent until that child ends, so the children run in turn: steps is 1
// after about 0.5 s and 2 after about 1 s, when done is set.
Routine Parent(int& steps, bool& done) {
  co_await Child(steps);
  co_await Child(steps);
  done = true;
}

TEST_F(RoutineTest, AwaitsAnotherRoutineAndStopByHandle) {
  int steps = 0;
  bool done = false;
  Probe* p = Make();
  p->StartRoutine(Parent(steps, done));
  rt.Advance(0.6);
  EXPECT_EQ(steps, 1);
  rt.Advance(0.6);
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(done);

  int other = 0;
  bool otherDone = false;
  RoutineHandle h = p->StartRoutine(Parent(other, otherDone));
  EXPECT_TRUE(p->IsRoutineRunning(h));
  // The parent is suspended inside its first child here, so stopping it by handle has to end the
  // child too, or other would reach 1.
  p->StopRoutine(h);
  rt.Advance(2);
  EXPECT_EQ(other, 0);
  EXPECT_FALSE(p->IsRoutineRunning(h));
}

// self is a reference because the handle exists only once StartRoutine has returned. The first
// wait lets the caller store it before StopRoutine reads it.
Routine StopsItself(Component& owner, RoutineHandle& self, int& after) {
  co_await NextFrame{};
  owner.StopRoutine(self);
  co_await NextFrame{};  // destroyed at this wait
  ++after;
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextWait) {
  int after = 0;
  RoutineHandle h = 0;
  Probe* p = Make();
  h = p->StartRoutine(StopsItself(*p, h, after));
  rt.Step(4);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(rt.engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, WaitUntilAndRealTime) {
  bool flag = false;
  int stage = 0;
  Probe* p = Make();
  // State comes in as parameters, not captures: captures live in the lambda object, not in the
  // coroutine frame, and would dangle if that object went first.
  auto r = [](bool& f, int& s) -> Routine {
    co_await WaitUntil{[&f] { return f; }};
    s = 1;
    co_await WaitRealTime{0.5};
    s = 2;
  };
  p->StartRoutine(r(flag, stage));
  rt.Step(10);
  EXPECT_EQ(stage, 0);
  flag = true;
  rt.Step();
  EXPECT_EQ(stage, 1);
  rt.Advance(0.6);
  EXPECT_EQ(stage, 2);
}

// The wait comes before the throw, so the failure arises on a later frame, while the caller is
// suspended on this routine.
RoutineOf<std::string> Spelled(int n) {
  co_await WaitGameTime{0.25};
  if (n < 0) throw std::runtime_error("no such number");
  co_return std::to_string(n);
}

// numbers is taken by value so that the coroutine frame owns it; the temporary made from the
// braced list is gone long before the last wait ends.
Routine Collects(std::vector<std::string>& got, std::vector<int> numbers) {
  for (int n : numbers) got.push_back(co_await Spelled(n));
  got.push_back("end");
}

TEST_F(RoutineTest, AValuedRoutineHandsItsValueToTheAwaitingOneAndAFailureEndsBoth) {
  std::vector<std::string> got;
  Probe* p = Make();
  p->StartRoutine(Collects(got, {4, 2}));
  rt.Advance(1);
  EXPECT_EQ(got, (std::vector<std::string>{"4", "2", "end"}));

  LogCapture log;
  std::vector<std::string> failed;
  // 7 arrives after about 0.25 s and -1 throws after about 0.5 s. Nothing in Collects catches it,
  // so neither 3 nor "end" is reached.
  p->StartRoutine(Collects(failed, {7, -1, 3}));
  rt.Advance(2);
  EXPECT_EQ(failed, (std::vector<std::string>{"7"})) << "nothing after the failed step runs";
  EXPECT_EQ(log.Count("Routine failed: no such number"), 1);
  EXPECT_EQ(rt.engine.Routines().Count(), 0u);

  // Switching the owner off abandons a routine that waits inside a valued one.
  std::vector<std::string> abandoned;
  p->StartRoutine(Collects(abandoned, {1}));
  p->object().SetActive(false);
  rt.Advance(1);
  EXPECT_TRUE(abandoned.empty());
  EXPECT_EQ(rt.engine.Routines().Count(), 0u);
}
Routine WaitsReal(double seconds) { co_await WaitRealTime{seconds}; }
Routine WaitsGame(double seconds) { co_await WaitGameTime{seconds}; }
Routine WaitsFrame() { co_await NextFrame{}; }

TEST_F(RoutineTest, TheEngineTellsWhenItsNextFrameIsDue) {
  rt.Step();
  Probe* p = Make();
  rt.Step();
  EXPECT_FALSE(rt.engine.NextFrameDue().soon);
  EXPECT_TRUE(std::isinf(rt.engine.NextFrameDue().at)) << "nothing waits: only input or posted work";

  p->StartRoutine(WaitsReal(3));
  p->StartRoutine(WaitsGame(2));
  Engine::FrameDue due = rt.engine.NextFrameDue();
  EXPECT_FALSE(due.soon);
  EXPECT_NEAR(due.at, rt.clock.Now() + 2, 1e-9) << "the game-time wait, counted in real time";
  rt.Advance(2.1);
  // The game-time wait is over, so the real-time one is now the earliest: 3 - 2.1 leaves 0.9 s.
  EXPECT_NEAR(rt.engine.NextFrameDue().at, rt.clock.Now() + 0.9, 1e-6);

  p->StartRoutine(WaitsFrame());
  EXPECT_TRUE(rt.engine.NextFrameDue().soon);
  rt.Step();
  EXPECT_FALSE(rt.engine.NextFrameDue().soon);

  MainQueue::Post([] {});
  EXPECT_TRUE(rt.engine.NextFrameDue().soon) << "posted work runs in the next frame";
  rt.Step();
  EXPECT_FALSE(rt.engine.NextFrameDue().soon);
}

TEST_F(RoutineTest, AFrameAskedForDuringAFrameIsDueAndOnlyForTheNextOne) {
  rt.Step();
  Engine::RequestFrame();  // outside a frame it is the next frame's business too
  EXPECT_TRUE(rt.engine.NextFrameDue().soon);
  // One frame uses the request up; were it kept, the engine would ask for frames without end.
  rt.Step();
  EXPECT_FALSE(rt.engine.NextFrameDue().soon);
}
}  // namespace
