#pragma once
// Marks the button that leaves the screen it is on ("Volver", "Menú"): the back key presses the
// topmost one a tap could reach, so back and the button always agree.
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"

class ReturnButton : public Component {
 public:
  Hook<> OnReturn;
  // Presses the button (its click area, as a tap would), then raises OnReturn.
  void Returnscreen();
  static void Describe(TypeBuilder<ReturnButton>& t) {
    t.Hook("OnReturn", &ReturnButton::OnReturn).Op("Returnscreen", &ReturnButton::Returnscreen);
  }
};
