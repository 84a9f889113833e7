#pragma once
// Base of the tween composites: a tween made of member tweens. Its own timing never runs; it acts
// only through its members' enabled flags and finished callbacks. The members are switched off when
// the group is created and whenever it is switched off.
#include <vector>

#include "engine/callback.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "toolkit/tween.h"

class TweenGroup : public Tween {
 public:
  std::vector<Ref<Tween>> tweeners;

  // A member has finished; the kind of group decides what follows.
  virtual void OnTweenFinished() = 0;

  static void Describe(TypeBuilder<TweenGroup>& t);

 protected:
  // The group of type G on the object (added when missing), switched on over `duration`.
  template <class G>
  static G* BeginOn(Object& uiObject, float duration) {
    auto* group = uiObject.GetComponent<G>();
    if (!group) group = uiObject.AddComponent<G>();
    group->duration = duration;
    group->delay = 0;
    group->SetEnabled(true);
    return group;
  }
  void OnCreated() override;
  void OnDisabled() override;
  void OnFrame() override {}
  void OnUpdate(float, bool) override {}

 private:
  std::vector<Subscription> memberSubscriptions_;
};
