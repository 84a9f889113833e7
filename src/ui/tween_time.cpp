/*
 * Blends a number between two ends by the tween's factor and writes it as clock text to a label
 * that is looked up once, on first use.
 */
#include "ui/tween_time.h"

#include <algorithm>
#include <cstdio>

#include "engine/object.h"
#include "toolkit/label.h"

void TweenTime::Cache() {
  mCached = true;
  mLable = object().GetComponent<Label>();
}

float TweenTime::value() {
  if (!mCached) Cache();
  return 0;
}

void TweenTime::SetValue(float v) {
  if (!mCached) Cache();
  if (mLable) mLable->text = getTimeFormat(v);
}

void TweenTime::OnUpdate(float factor, bool) {
  // A factor outside 0..1 cannot push the shown time past either end.
  float f = std::clamp(factor, 0.0f, 1.0f);
  SetValue(from + (to - from) * f);
}

void TweenTime::SetStartToCurrentValue() { from = value(); }
void TweenTime::SetEndToCurrentValue() { to = value(); }

// Drops fractions of a second and wraps the hours at 24: 3725.9 gives "01:02:05" and 90000 gives
// "01:00:00".
std::string TweenTime::getTimeFormat(float t) {
  if (t <= 0) return "00:00:00";
  long s = static_cast<long>(t);
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", (s / 3600) % 24, (s / 60) % 60, s % 60);
  return text;
}

void TweenTime::Describe(TypeBuilder<TweenTime>& t) {
  t.Field("from", &TweenTime::from)
      .Field("to", &TweenTime::to)
      .Field("mCached", &TweenTime::mCached)
      .Field("mLable", &TweenTime::mLable)
      .Op("SetValue", &TweenTime::SetValue);
}
