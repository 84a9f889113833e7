#pragma once
// An on/off switch; a click flips it. Setting the value it already has raises nothing.
#include "engine/hook.h"
#include "toolkit/click_area.h"
#include "toolkit/widget.h"

class Toggle : public Widget, public ClickHandler {
 public:
  Hook<bool> OnValueChanged;

  bool value() const { return value_; }
  void SetValue(bool v);
  void HandleClick() override { SetValue(!value_); }

  static void Describe(TypeBuilder<Toggle>& t);

 private:
  bool value_ = false;
};
