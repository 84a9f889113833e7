#pragma once
// Raises OnClick when its object is clicked. Needs a ClickArea on the same object.
#include "engine/hook.h"
#include "toolkit/click_area.h"

class Button : public Component, public ClickHandler {
 public:
  Hook<> OnClick;
  void HandleClick() override { OnClick.Raise(); }

  static void Describe(TypeBuilder<Button>& t) { t.Hook("OnClick", &Button::OnClick); }
};
