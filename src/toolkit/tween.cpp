/*
 * Moves a factor between 0 and 1 by game time and hands its eased value to OnUpdate, which derived
 * tweens supply. Play picks the direction and enables the tween; OnFrame then waits out the delay,
 * steps the factor and applies the style at the ends. The started_ flag tells whether the end of
 * the delay has been fixed; Finish and ResetToBeginning clear it, so the delay is counted again.
 */
#include "toolkit/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/clock.h"
#include "engine/engine.h"

namespace {
// An unknown method name falls through to linear. The halves of easeInOut meet at 0.5: an input of
// 0.25 gives 0.125, and 0.75 gives 0.875.
float Ease(const std::string& method, float f) {
  if (method == "easeIn") return f * f;
  if (method == "easeOut") return 1 - (1 - f) * (1 - f);
  if (method == "easeInOut") return f < 0.5f ? 2 * f * f : 1 - std::pow(-2 * f + 2, 2.0f) / 2;
  if (method == "easeOutBack") {  // overshoots by a tenth, then settles: a pop
    const float c = 1.70158f;
    return 1 + (c + 1) * std::pow(f - 1, 3.0f) + c * std::pow(f - 1, 2.0f);
  }
  if (method == "bounce") {  // lands, bounces twice and rests: something dropped on the table
    const float n = 7.5625f, d = 2.75f;
    // Each arc starts and ends at 1 and dips to `top` at its centre, so the pieces join: at f = 2
    // / d the first arc gives 0.25 + 0.75 = 1.
    auto arc = [&](float centre, float top) { return n * (f - centre / d) * (f - centre / d) + top; };
    if (f < 1 / d) return n * f * f;
    if (f < 2 / d) return arc(1.5f, 0.75f);
    if (f < 2.5f / d) return arc(2.25f, 0.9375f);
    return arc(2.625f, 0.984375f);
  }
  return f;
}
}  // namespace

void Tween::Play(bool forward) {
  forward_ = forward;
  // A tween already running just changes direction; its factor and delay carry on.
  if (!enabled()) SetEnabled(true);
}

void Tween::ResetToBeginning() {
  started_ = false;
  factor_ = forward_ ? 0.0f : 1.0f;
  Sample(factor_, false);
}

void Tween::Sample(float factor, bool isFinished) {
  // Only the input is clamped: easeOutBack still passes on values above 1, about 1.09 at 0.5.
  OnUpdate(Ease(method, std::clamp(factor, 0.0f, 1.0f)), isFinished);
}

void Tween::OnFrame() {
  Engine::RequestFrame();  // while it runs, every frame moves something (or ends its delay)
  double now = Time().GameTime();
  if (!started_) {
    started_ = true;
    startTime_ = now + delay;
  }
  if (now < startTime_) return;
  // Without a duration the step of 2 takes a "once" tween past either end in one frame: 0 + 2 is
  // clamped to 1 and finishes.
  float step = duration > 0 ? static_cast<float>(Time().DeltaTime()) / duration : 2.0f;
  factor_ += forward_ ? step : -step;
  if (style == "loop") {
    // Keeps the excess, so the speed stays even: 1.25 goes on at 0.25, and -0.25 at 0.75.
    if (factor_ > 1 || factor_ < 0) factor_ -= std::floor(factor_);
    Sample(factor_, false);
  } else if (style == "pingpong") {
    if (factor_ > 1) {
      factor_ = 2 - factor_;
      forward_ = false;
    } else if (factor_ < 0) {
      factor_ = -factor_;
      forward_ = true;
    }
    Sample(factor_, false);
  } else if (factor_ >= 1 || factor_ <= 0) {
    factor_ = std::clamp(factor_, 0.0f, 1.0f);
    Finish();
  } else {
    Sample(factor_, false);
  }
}

void Tween::Finish() {
  Sample(factor_, true);
  started_ = false;
  // Switched off before the hook is raised, so a listener that calls Play leaves the tween
  // enabled.
  SetEnabled(false);
  OnFinished.Raise();
}

void Tween::Describe(TypeBuilder<Tween>& t) {
  t.Field("duration", &Tween::duration)
      .Field("delay", &Tween::delay)
      .Field("style", &Tween::style)
      .Field("method", &Tween::method)
      .Field("tweenGroup", &Tween::tweenGroup)
      .Property("factor", &Tween::factor)
      .Hook("OnFinished", &Tween::OnFinished)
      .Op("PlayForward", &Tween::PlayForward)
      .Op("PlayReverse", &Tween::PlayReverse)
      .Op("ResetToBeginning", &Tween::ResetToBeginning)
      .Op("SetStartToCurrentValue", &Tween::SetStartToCurrentValue)
      .Op("SetEndToCurrentValue", &Tween::SetEndToCurrentValue);
}
