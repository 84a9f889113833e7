/*
 * Clicks its own object, then raises OnReturn if the click left it alive.
 */
#include "ui/return_button.h"

#include "toolkit/click_area.h"

void ReturnButton::Returnscreen() {
  if (!IsRunning()) return;
  auto token = AliveToken();
  if (press) ClickObject(object());
  if (!token.expired()) OnReturn.Raise();
}
