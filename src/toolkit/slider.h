#pragma once
// A value from 0 to 1 shown as a filled track. Setting the value it already has raises nothing.
// OnReleased comes once the press that moved it ends, for work too heavy for every step of a drag.
#include "engine/hook.h"
#include "toolkit/widget.h"

class Slider : public Widget {
 public:
  Hook<float> OnValueChanged;
  Hook<float> OnReleased;
  Color fillColor{0.98f, 0.75f, 0.18f, 1};

  float value() const { return value_; }
  void SetValue(float v);
  // A press at x (local pixels from the centre) moves the value there.
  void PressAt(float localX);
  // The press has ended (finger or mouse button up).
  void Release() { OnReleased.Raise(value_); }

  static void Describe(TypeBuilder<Slider>& t);

 private:
  float value_ = 0;
};
