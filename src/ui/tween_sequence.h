#pragma once
// Plays its member tweens one after another; reports finished after the last. An empty entry
// stops the sequence there. Its own timing never runs.
#include <vector>

#include "engine/callback.h"
#include "engine/ref.h"
#include "toolkit/tween.h"

class TweenSequence : public Tween {
 public:
  std::vector<Ref<Tween>> tweeners;
  int currentTweenIndex = 0;

  static TweenSequence* Begin(Object& uiObject, float duration);
  void OnTweenFinished();

  static void Describe(TypeBuilder<TweenSequence>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override {}
  void OnUpdate(float, bool) override {}

 private:
  std::vector<Subscription> memberSubscriptions_;
};
