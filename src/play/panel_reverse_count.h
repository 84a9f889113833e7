#pragma once
// The countdown's navigation panel: a whole number handed when it is pushed (the 6- and 30-second
// buttons) is the start value of the CounterManager on the same object.
#include "ui/ui_panel_controller.h"

class PanelReverseCount : public UIPanelController {
 public:
  void OnPanelPushed(const Value& panelConfigurationPayload) override;
};
