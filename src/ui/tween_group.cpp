/*
 * Listens for each member's finish and holds the members off from creation, so that none plays
 * until a derived group enables it.
 */
#include "ui/tween_group.h"

void TweenGroup::OnCreated() {
  for (Tween* member : tweeners) {
    if (!member) continue;
    memberSubscriptions_.push_back(member->OnFinished.Subscribe([this] { OnTweenFinished(); }));
    member->SetEnabled(false);
  }
}

void TweenGroup::OnDisabled() {
  for (Tween* member : tweeners)
    if (member) member->SetEnabled(false);
}

void TweenGroup::Describe(TypeBuilder<TweenGroup>& t) { t.Field("tweeners", &TweenGroup::tweeners); }
