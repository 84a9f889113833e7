#include "ui/tween_sequence.h"

#include "engine/object.h"

TweenSequence* TweenSequence::Begin(Object& uiObject, float duration) {
  auto* t = uiObject.GetComponent<TweenSequence>();
  if (!t) t = uiObject.AddComponent<TweenSequence>();
  t->duration = duration;
  t->delay = 0;
  t->SetEnabled(true);
  return t;
}

void TweenSequence::OnCreated() {
  for (Tween* member : tweeners) {
    if (!member) continue;
    memberSubscriptions_.push_back(member->OnFinished.Subscribe([this] { OnTweenFinished(); }));
    member->SetEnabled(false);
  }
}

void TweenSequence::OnEnabled() {
  if (!tweeners.empty() && tweeners.front()) tweeners.front()->SetEnabled(true);
}

void TweenSequence::OnDisabled() {
  for (Tween* member : tweeners)
    if (member) member->SetEnabled(false);
}

void TweenSequence::OnTweenFinished() {
  ++currentTweenIndex;
  if (currentTweenIndex > static_cast<int>(tweeners.size()) - 1) {
    OnFinished.Raise();
    SetEnabled(false);
  } else if (Tween* next = tweeners[static_cast<size_t>(currentTweenIndex)]) {
    next->SetEnabled(true);
  }
}

void TweenSequence::Describe(TypeBuilder<TweenSequence>& t) {
  t.Field("tweeners", &TweenSequence::tweeners).Field("currentTweenIndex", &TweenSequence::currentTweenIndex);
}
