#include "ui/tween_concurrent.h"

#include "engine/object.h"

TweenConcurrent* TweenConcurrent::Begin(Object& uiObject, float duration) {
  auto* t = uiObject.GetComponent<TweenConcurrent>();
  if (!t) t = uiObject.AddComponent<TweenConcurrent>();
  t->duration = duration;
  t->delay = 0;
  t->SetEnabled(true);
  return t;
}

void TweenConcurrent::OnCreated() {
  for (Tween* member : tweeners) {
    if (!member) continue;
    memberSubscriptions_.push_back(member->OnFinished.Subscribe([this] { OnTweenFinished(); }));
    member->SetEnabled(false);
  }
}

void TweenConcurrent::OnEnabled() {
  for (Tween* member : tweeners)
    if (member) member->SetEnabled(true);
}

void TweenConcurrent::OnDisabled() {
  for (Tween* member : tweeners)
    if (member) member->SetEnabled(false);
}

void TweenConcurrent::OnTweenFinished() {
  ++finishedTweensCount;
  if (finishedTweensCount == static_cast<int>(tweeners.size())) {
    OnFinished.Raise();
    SetEnabled(false);
  }
}

void TweenConcurrent::Describe(TypeBuilder<TweenConcurrent>& t) {
  t.Field("tweeners", &TweenConcurrent::tweeners).Field("finishedTweensCount", &TweenConcurrent::finishedTweensCount);
}
