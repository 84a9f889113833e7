#pragma once
// Plays a group of tweens forward or backward: the tweens of `tweenGroup` on the target object
// (this object when none), and on its children when `includeChildren`. OnFinished is raised once
// every tween it started has finished.
#include <vector>

#include "engine/callback.h"
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"

class Tween;

class TweenPlayer : public Component {
 public:
  Ref<Object> tweenTarget;
  int tweenGroup = 0;
  bool includeChildren = false;
  bool resetOnPlay = false;
  Hook<> OnFinished;

  void Play(bool forward);
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  std::vector<Tween*> Tweens() const;

  static void Describe(TypeBuilder<TweenPlayer>& t);

 private:
  std::vector<Subscription> watching_;
  int pending_ = 0;
};
