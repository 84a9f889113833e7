#pragma once
// Base of every navigation panel: knows the stack that opened it and can close the top panel.
#include "engine/component.h"
#include "engine/registry.h"
#include "engine/value.h"

class Panel;
class UINavigationController;

class UIPanelController : public Component {
 public:
  UINavigationController* navigationController() const { return _navigationController; }
  void navigationController(UINavigationController* n) { _navigationController = n; }
  Panel* panel() const { return _panel; }

  virtual void OnPanelPushed(const Value& /*panelConfigurationPayload*/) {}
  void PopPanel();

  static void Describe(TypeBuilder<UIPanelController>& t);

 protected:
  void OnCreated() override;
  virtual void OnPanelCreated() {}

 private:
  UINavigationController* _navigationController = nullptr;
  Panel* _panel = nullptr;
};
