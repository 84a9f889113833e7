/*
 * Enables its members together and counts their finishes. When the count equals the number of
 * members it raises OnFinished and switches itself off, which switches the members off too.
 */
#include "ui/tween_concurrent.h"

void TweenConcurrent::OnEnabled() {
  for (Tween* member : tweeners)
    if (member) member->SetEnabled(true);
}

void TweenConcurrent::OnTweenFinished() {
  ++finishedTweensCount;
  if (finishedTweensCount == static_cast<int>(tweeners.size())) {
    OnFinished.Raise();
    SetEnabled(false);
  }
}

void TweenConcurrent::Describe(TypeBuilder<TweenConcurrent>& t) {
  t.Field("finishedTweensCount", &TweenConcurrent::finishedTweensCount);
}
