/*
 * Looks up the panel before the subclass hook runs, and passes close requests to the navigation
 * stack, ignoring them until one is set.
 */
#include "ui/ui_panel_controller.h"

#include "engine/log.h"
#include "engine/object.h"
#include "toolkit/panel.h"
#include "ui/ui_navigation_controller.h"

void UIPanelController::OnCreated() {
  _panel = object().GetComponent<Panel>();
  OnPanelCreated();
}

void UIPanelController::PopPanel() {
  if (!_navigationController) return;
  _navigationController->PopPanel();
}

void UIPanelController::Describe(TypeBuilder<UIPanelController>& t) { t.Op("PopPanel", &UIPanelController::PopPanel); }
