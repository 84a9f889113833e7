/*
 * Plays its members one after another: enabling the group starts the first, and each finish
 * enables the next. With three members, the finish that takes the index to 3 ends the sequence.
 */
#include "ui/tween_sequence.h"

void TweenSequence::OnEnabled() {
  if (!tweeners.empty() && tweeners.front()) tweeners.front()->SetEnabled(true);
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
  t.Field("currentTweenIndex", &TweenSequence::currentTweenIndex);
}
