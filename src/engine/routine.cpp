/*
 * Runs coroutines as routines that advance with the frame clock. Start takes over the coroutine
 * and runs it to its first wait, Suspend records what it waits for, and Step resumes those whose
 * wait is over. Each RoutineState tracks the outermost frame (top), which owns the chain, and the
 * innermost one (leaf), which is resumed. States are erased in Sweep, held back while a step is in
 * progress, so that pointers to them survive the step.
 */
#include "engine/routine.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/clock.h"
#include "engine/log.h"

std::coroutine_handle<> routine_detail::PromiseBase::Finish(PromiseBase& p) noexcept {
  // A failed routine takes the routines awaiting it along: none of them runs another step.
  if (p.state && p.state->stopRequested) return std::noop_coroutine();
  // When A awaits B and B ends, A becomes the leaf and continues within the same Resume call. Only
  // a routine with no one awaiting it marks the state finished.
  if (p.continuation) {
    if (p.state) p.state->leaf = p.continuation;
    return p.continuation;
  }
  if (p.state) p.state->finished = true;
  return std::noop_coroutine();
}

void routine_detail::PromiseBase::unhandled_exception() {
  try {
    // Rethrown just to learn its type. The exception is logged and goes no further, so one failing
    // routine does not break the Step loop for the others.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Routine failed");
  }
  // The whole chain ends: a failed step must not leave a half-run routine behind.
  if (state) state->stopRequested = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The frame held so far must go first, or overwriting the handle would leak it.
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void routine_detail::Suspend(RoutineState* state, std::coroutine_handle<> leaf, WaitKind kind, double seconds,
                             std::function<bool()> predicate) {
  if (!state) return;
  state->leaf = leaf;
  state->wait = kind;
  state->predicate = std::move(predicate);
  const FrameTime& time = *state->time;
  // A wait lasts at least until the next frame: suspended in frame 10, a routine resumes in frame
  // 11 at the earliest, even after a wait of zero seconds.
  state->readyFrame = time.FrameCount() + 1;
  if (kind == WaitKind::GameTime) state->until = time.GameTime() + seconds;
  if (kind == WaitKind::RealTime) state->until = time.RealTime() + seconds;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  auto handle = routine.Release();
  if (!handle) return 0;
  auto state = std::make_unique<RoutineState>();
  state->id = nextId_++;
  state->owner = owner;
  state->time = &time_;
  state->top = handle;
  state->leaf = handle;
  handle.promise().state = state.get();
  RoutineState& s = *state;
  // Stored before the first run, so the routine can already be found by Stop or IsRunning. `s`
  // stays valid if that run starts more routines, since the vector moves only the owning pointers.
  states_.push_back(std::move(state));
  // Copied now because Sweep may free the state of a routine that ended during its first run.
  RoutineHandle id = s.id;
  // Runs at once up to its first wait, like a plain call.
  Resume(s);
  Sweep();
  return id;
}

void RoutineScheduler::Resume(RoutineState& s) {
  // Cleared before resuming, so that a wait set by Suspend during the run is what remains
  // afterwards.
  s.wait = WaitKind::None;
  s.running = true;
  s.leaf.resume();
  s.running = false;
}

void RoutineScheduler::Destroy(RoutineState& s) {
  if (s.top) {
    auto top = s.top;
    // Cleared before destroy: destructors in the frame may call back into Stop, which must not
    // destroy it twice.
    s.top = nullptr;
    top.destroy();  // destroys the awaited children too: they live in the parents' frames
  }
  s.finished = true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& s : states_) {
    if (s->id != handle || s->finished) continue;
    // A coroutine that is executing, for example one stopping itself, cannot have its frame
    // destroyed. IsRunning reports false from the request on.
    if (s->running) {
      s->stopRequested = true;  // destroyed once it yields
    } else {
      Destroy(*s);
    }
  }
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
  for (auto& s : states_) {
    if (s->owner != owner || s->finished) continue;
    if (s->running) {
      s->stopRequested = true;
    } else {
      Destroy(*s);
    }
  }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  for (auto& s : states_)
    if (s->id == handle) return !s->finished && !s->stopRequested;
  return false;
}

void RoutineScheduler::Step() {
  // Routines started during this step wait for the next one.
  std::vector<RoutineState*> snapshot;
  for (auto& s : states_) snapshot.push_back(s.get());
  ++stepping_;
  for (RoutineState* s : snapshot) {
    // Checked again here, as a routine resumed earlier in this loop may have stopped this one.
    if (s->finished || s->stopRequested) continue;
    if (time_.FrameCount() < s->readyFrame) continue;
    bool ready = false;
    switch (s->wait) {
      case WaitKind::None:
      case WaitKind::NextFrame:
        ready = true;
        break;
      case WaitKind::GameTime:
        // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0 and
        // must still end a one-second wait.
        ready = time_.GameTime() + 1e-9 >= s->until;
        break;
      case WaitKind::RealTime:
        ready = time_.RealTime() + 1e-9 >= s->until;
        break;
      case WaitKind::Until:
        ready = !s->predicate || s->predicate();
        break;
    }
    if (ready) Resume(*s);
  }
  --stepping_;
  Sweep();
}

RoutineScheduler::Due RoutineScheduler::NextDue() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  // Infinity means that nothing waits on that clock. With game-time waits until 5.0 and 3.5,
  // gameTime becomes 3.5.
  Due due{false, kNever, kNever};
  for (auto& s : states_) {
    if (s->finished || s->stopRequested) continue;
    switch (s->wait) {
      case WaitKind::None:
      case WaitKind::NextFrame:
      // A predicate can only be tested by asking it, so it needs a step every frame.
      case WaitKind::Until:
        due.nextFrame = true;
        break;
      case WaitKind::GameTime:
        due.gameTime = std::min(due.gameTime, s->until);
        break;
      case WaitKind::RealTime:
        due.realTime = std::min(due.realTime, s->until);
        break;
    }
  }
  return due;
}

void RoutineScheduler::Sweep() {
  if (stepping_) return;
  for (auto& s : states_)
    if (!s->finished && s->stopRequested && !s->running) Destroy(*s);
  // Routines that ended by themselves are finished but still hold their frame, which is released
  // here before the state goes.
  for (auto& s : states_)
    if (s->finished && s->top) Destroy(*s);
  // A nested Start can sweep while an outer routine is still inside Resume, which writes to its
  // state afterwards; the running check keeps that state.
  std::erase_if(states_, [](const std::unique_ptr<RoutineState>& s) { return s->finished && !s->running; });
}

void RoutineScheduler::Clear() {
  for (auto& s : states_)
    if (!s->running) Destroy(*s);
  states_.clear();
}
