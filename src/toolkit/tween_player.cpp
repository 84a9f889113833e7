/*
 * Finds the tweens of one group, starts them together and counts their finishes down to a single
 * OnFinished. The group is searched for again at each Play, so tweens added since the last one
 * take part.
 */
#include "toolkit/tween_player.h"

#include "engine/object.h"
#include "toolkit/tween.h"

namespace {
void Collect(Object& o, int group, bool children, std::vector<Tween*>& out) {
  for (Tween* t : o.GetComponents<Tween>())
    if (t->tweenGroup == group) out.push_back(t);
  if (!children) return;
  // The flag is passed on as true, so the search covers the whole subtree, each object before its
  // children.
  for (auto& c : o.children()) Collect(*c, group, true, out);
}
}  // namespace

std::vector<Tween*> TweenPlayer::Tweens() const {
  std::vector<Tween*> out;
  Collect(tweenTarget ? *tweenTarget : object(), tweenGroup, includeChildren, out);
  return out;
}

void TweenPlayer::Play(bool forward) {
  watching_.clear();
  auto tweens = Tweens();
  // The full count is set before any tween starts. With three tweens it goes 3, 2, 1, 0 and the
  // third finish raises OnFinished; an empty group raises nothing.
  pending_ = static_cast<int>(tweens.size());
  for (Tween* t : tweens) {
    watching_.push_back(t->OnFinished.Subscribe([this] {
      if (--pending_ == 0) OnFinished.Raise();
    }));
    // Play comes first because ResetToBeginning picks 0 or 1 from the direction just set; the
    // other way round, a reverse play after a forward one would start at 0.
    if (resetOnPlay) {
      t->Play(forward);
      t->ResetToBeginning();
    } else {
      t->Play(forward);
    }
  }
}

void TweenPlayer::Describe(TypeBuilder<TweenPlayer>& t) {
  t.Field("tweenTarget", &TweenPlayer::tweenTarget)
      .Field("tweenGroup", &TweenPlayer::tweenGroup)
      .Field("includeChildren", &TweenPlayer::includeChildren)
      .Field("resetOnPlay", &TweenPlayer::resetOnPlay)
      .Hook("OnFinished", &TweenPlayer::OnFinished)
      .Op("Play", &TweenPlayer::Play)
      .Op("PlayForward", &TweenPlayer::PlayForward)
      .Op("PlayReverse", &TweenPlayer::PlayReverse);
}
