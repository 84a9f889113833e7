#pragma once
// Plays its member tweens together; reports finished once all of them have finished.
#include "ui/tween_group.h"

class TweenConcurrent : public TweenGroup {
 public:
  int finishedTweensCount = 0;

  static TweenConcurrent* Begin(Object& uiObject, float duration) {
    return BeginOn<TweenConcurrent>(uiObject, duration);
  }
  void OnTweenFinished() override;

  static void Describe(TypeBuilder<TweenConcurrent>& t);

 protected:
  void OnEnabled() override;
};
