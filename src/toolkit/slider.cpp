/*
 * Keeps the slider's value in range and turns press positions into values.
 */
#include "toolkit/slider.h"

#include <algorithm>

void Slider::SetValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Compared after clamping, so dragging on past an end raises nothing more.
  if (v == value_) return;
  value_ = v;
  OnValueChanged.Raise(v);
}

void Slider::PressAt(float localX) {
  if (size.x <= 0) return;
  // On a track 200 wide, x = -100, 0 and 50 give 0, 0.5 and 0.75.
  SetValue(localX / size.x + 0.5f);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Property("value", &Slider::value, &Slider::SetValue)
      .Field("fillColor", &Slider::fillColor)
      .Hook("OnValueChanged", &Slider::OnValueChanged)
      .Hook("OnReleased", &Slider::OnReleased)
      .Op("SetValue", &Slider::SetValue)
      .Op("Release", &Slider::Release);
}
