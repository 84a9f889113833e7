#pragma once
// Base of the tweens: while enabled, a tween runs its timing (after `delay`, over `duration`
// seconds of game time, forward or backward) and samples its animation with a factor from 0 to 1.
// A "once" tween that reaches its end samples it, switches itself off, then raises OnFinished
// (its finished callbacks: scene bindings and code listeners).
#include <string>

#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"

class Tween : public Component {
 public:
  float duration = 1;
  float delay = 0;
  std::string style = "once";     // "once", "loop", "pingpong"
  std::string method = "linear";  // "linear", "easeIn", "easeOut", "easeInOut"
  int tweenGroup = 0;
  Hook<> OnFinished;

  float factor() const { return factor_; }
  bool forward() const { return forward_; }
  // Plays from the current factor in that direction (enables the tween).
  void Play(bool forward);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  // Back to the start of the current direction, sampled there; the delay applies again.
  void ResetToBeginning();
  void Sample(float factor, bool isFinished);
  virtual void SetStartToCurrentValue() {}
  virtual void SetEndToCurrentValue() {}

  static void Describe(TypeBuilder<Tween>& t);

 protected:
  virtual void OnUpdate(float factor, bool isFinished) = 0;
  void OnFrame() override;
  void Finish();

 private:
  float factor_ = 0;
  bool forward_ = true;
  bool started_ = false;
  double startTime_ = 0;
};
