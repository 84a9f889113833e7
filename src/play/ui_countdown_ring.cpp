/*
 * Turns the counter's whole-number value into a smoothly moving fill for the ring. Each frame
 * Target works out the share of the countdown that is left, and OnFrame slides the shown fill
 * towards it. Nothing moves until both refs are set.
 */
#include "play/ui_countdown_ring.h"

#include <algorithm>

#include "engine/engine.h"
#include "play/counter_manager.h"
#include "toolkit/sprite.h"

void UiCountdownRing::OnEnabled() {
  start_ = 0;
  counting_ = false;
  from_ = to_ = 1;
  if (ring) ring->fillAmount = 1;
}

float UiCountdownRing::Target() {
  const int value = countdown->counter;
  if (countdown->iscounting && !counting_) start_ = std::max(1, value);
  counting_ = countdown->iscounting;
  // A new time chosen while idle (a preset, a typed value) shows a full ring again.
  if (!counting_ && value > start_) start_ = 0;
  if (start_ <= 0) return 1;
  return std::clamp(static_cast<float>(value) / static_cast<float>(start_), 0.0f, 1.0f);
}

void UiCountdownRing::OnFrame() {
  if (!countdown || !ring) return;
  const double now = Time().GameTime();
  const float target = Target();
  auto shown = [&] {
    const double t = slideSeconds > 0 ? (now - slideStart_) / slideSeconds : 1.0;
    return from_ + (to_ - from_) * static_cast<float>(std::clamp(t, 0.0, 1.0));
  };
  // The shown fill is taken before to_ and slideStart_ change, because shown reads both. A target
  // moving from 1 to 0.9 in mid-slide therefore starts from where the ring stands, without a jump.
  if (target != to_) {
    from_ = shown();
    to_ = target;
    slideStart_ = now;
  }
  ring->fillAmount = shown();
  if (ring->fillAmount != to_) Engine::RequestFrame();
}

void UiCountdownRing::Describe(TypeBuilder<UiCountdownRing>& t) {
  t.Field("countdown", &UiCountdownRing::countdown)
      .Field("ring", &UiCountdownRing::ring)
      .Field("slideSeconds", &UiCountdownRing::slideSeconds);
}
