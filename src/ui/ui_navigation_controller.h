#pragma once
// The panel stack on the UI root: opens panels from templates by name (only the top one is
// active) and closes them again. The only place whose failures are errors: NavigationError.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/value.h"

class Canvas;

class NavigationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UINavigationController : public Component {
 public:
  std::vector<Ref<Object>> panelTemplates;
  std::string rootPanelName;
  Object* rootPanel = nullptr;
  std::map<std::string, Object*> panelTemplateMap;
  std::vector<Object*> panels;  // bottom first; back() is the top

  Canvas* uiRoot() const { return _uiRoot; }
  Object* topPanel() const { return panels.empty() ? nullptr : panels.back(); }

  void PushPanel(const std::string& panelName, const Value& panelConfigurationPayload = Value{});
  Object* PopPanel();
  std::vector<Object*> PopToPanel(const std::string& panelName);
  std::vector<Object*> PopToRootPanel();

  static void Describe(TypeBuilder<UINavigationController>& t);

 protected:
  void OnCreated() override;

 private:
  void CheckName(const std::string& name) const;
  void CheckRoot() const;
  Object* PopTop();
  Canvas* _uiRoot = nullptr;
};
