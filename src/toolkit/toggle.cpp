/*
 * Stores the new value before raising OnValueChanged, so a listener that reads value() already
 * sees it.
 */
#include "toolkit/toggle.h"

void Toggle::SetValue(bool v) {
  if (v == value_) return;
  value_ = v;
  OnValueChanged.Raise(v);
}

void Toggle::Describe(TypeBuilder<Toggle>& t) {
  t.Property("value", &Toggle::value, &Toggle::SetValue)
      .Hook("OnValueChanged", &Toggle::OnValueChanged)
      .Op("SetValue", &Toggle::SetValue);
}
