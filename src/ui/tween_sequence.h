#pragma once
// Plays its member tweens one after another; reports finished after the last. An empty entry
// stops the sequence there.
#include "ui/tween_group.h"

class TweenSequence : public TweenGroup {
 public:
  int currentTweenIndex = 0;

  static TweenSequence* Begin(Object& uiObject, float duration) { return BeginOn<TweenSequence>(uiObject, duration); }
  void OnTweenFinished() override;

  static void Describe(TypeBuilder<TweenSequence>& t);

 protected:
  void OnEnabled() override;
};
