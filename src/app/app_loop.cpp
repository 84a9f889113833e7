#include "app/app_loop.h"

#include <algorithm>
#include <limits>

#include "app/renderer.h"
#include "engine/clock.h"
#include "engine/engine.h"

namespace {
// Longer frames (a stall, a window dragged) still move things by this much at most.
constexpr double kMaxDelta = 0.1;
// Making textures ahead takes the time left before the next frame, at least the first and at most
// the second of these: a little even when frames take all their time, never enough for a hitch.
constexpr double kPrepareAtLeast = 0.001, kPrepareAtMost = 0.004;
}  // namespace

AppLoop::AppLoop(Engine& engine, Renderer& renderer, const Clock& clock, WaitForEvents wait, double frameSeconds)
    : engine_(engine),
      renderer_(renderer),
      clock_(clock),
      wait_(std::move(wait)),
      frameSeconds_(frameSeconds),
      lastFrame_(-std::numeric_limits<double>::infinity()) {}

void AppLoop::CatchUp() {
  if (moving_ || lastFrame_ == -std::numeric_limits<double>::infinity()) return;
  const double slept = std::max(0.0, clock_.Now() - lastFrame_ - frameSeconds_) - idlePassed_;
  if (slept <= 0) return;
  engine_.PassIdleTime(slept);
  idlePassed_ += slept;
}

void AppLoop::Step() {
  const double paced = lastFrame_ + frameSeconds_;
  const Engine::FrameDue due = engine_.NextFrameDue();
  moving_ = due.soon;
  idlePassed_ = 0;
  double next = paced;
  if (!moving_) next = std::max(paced, std::min(due.at, renderer_.NextChangeAt()));
  stats_.lastAsked = 0;
  const std::function<void()> catchUp = [this] { CatchUp(); };
  for (double now = clock_.Now(); now < next; now = clock_.Now()) {
    // Textures still to make ahead are made before sleeping, a little at a time, looking for
    // input in between.
    if (!prepared_) {
      prepared_ = renderer_.Prepare(engine_, std::clamp(next - now, kPrepareAtLeast, kPrepareAtMost));
      if (wait_(0, catchUp)) next = std::min(next, paced);
      continue;
    }
    stats_.lastAsked = std::max(stats_.lastAsked, next - now);
    // Whatever came (a tap, a posted result) is seen in the next frame, paced all the same.
    if (wait_(next - now, catchUp)) next = std::min(next, paced);
  }

  const double start = clock_.Now();
  const double elapsed = lastFrame_ == -std::numeric_limits<double>::infinity() ? frameSeconds_ : start - lastFrame_;
  lastFrame_ = start;
  // Asleep with nothing moving, game time still passed: timed waits count it, the frame does not.
  const double idle = moving_ ? 0 : std::max(0.0, elapsed - frameSeconds_);
  engine_.PassIdleTime(idle - idlePassed_);
  const double dt = std::min(elapsed - idle, kMaxDelta);
  engine_.Frame(dt);
  ++stats_.frames;
  stats_.lastDelta = dt;
  stats_.lastIdle = idle;
  if (renderer_.DrawIfChanged(engine_)) {
    renderer_.Present();
    ++stats_.draws;
  }
  const double spare = start + frameSeconds_ - clock_.Now();
  prepared_ = renderer_.Prepare(engine_, std::clamp(spare, kPrepareAtLeast, kPrepareAtMost));
}
