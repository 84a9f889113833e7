#pragma once
// Marks the button that leaves the screen it is on ("Volver", "Menú", a dialog's "Cancelar"): the back
// key presses the topmost one a tap could reach, so back and the button agree. With `press` off the
// back key only raises OnReturn: the main menu's back asks before quitting, where "Salir" quits.
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"

class ReturnButton : public Component {
 public:
  Hook<> OnReturn;
  bool press = true;
  // Presses the button (its click area, as a tap would) unless `press` is off, then raises OnReturn.
  void Returnscreen();
  static void Describe(TypeBuilder<ReturnButton>& t) {
    t.Field("press", &ReturnButton::press)
        .Hook("OnReturn", &ReturnButton::OnReturn)
        .Op("Returnscreen", &ReturnButton::Returnscreen);
  }
};
