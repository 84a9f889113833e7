#pragma once
// A return button with no behaviour of its own yet: Returnscreen does nothing, OnReturn is never raised.
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"

class ReturnButton : public Component {
 public:
  Hook<> OnReturn;
  void Returnscreen() {}
  static void Describe(TypeBuilder<ReturnButton>& t) {
    t.Hook("OnReturn", &ReturnButton::OnReturn).Op("Returnscreen", &ReturnButton::Returnscreen);
  }
};
