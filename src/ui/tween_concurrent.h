#pragma once
// Plays its member tweens together; reports finished once all of them have finished. Its own
// timing never runs: it acts only through its members' enabled flags and finished callbacks.
#include <vector>

#include "engine/callback.h"
#include "engine/ref.h"
#include "toolkit/tween.h"

class TweenConcurrent : public Tween {
 public:
  std::vector<Ref<Tween>> tweeners;
  int finishedTweensCount = 0;

  static TweenConcurrent* Begin(Object& uiObject, float duration);
  void OnTweenFinished();

  static void Describe(TypeBuilder<TweenConcurrent>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override {}
  void OnUpdate(float, bool) override {}

 private:
  std::vector<Subscription> memberSubscriptions_;
};
