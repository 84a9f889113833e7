/*
 * Keeps a stack of panel copies made from named templates. Creation indexes the templates by
 * object name and pushes the root panel; a later push hides the current top and puts a new copy
 * above it. Closing works from the top end and leaves the bottom panel in place.
 */
#include "ui/ui_navigation_controller.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "toolkit/canvas.h"
#include "toolkit/panel.h"
#include "ui/ui_panel_controller.h"

void UINavigationController::OnCreated() {
  _uiRoot = object().GetComponent<Canvas>();
  // Null entries must go before the next loop, which dereferences each one. Of two templates with
  // the same name, the later one wins.
  std::erase_if(panelTemplates, [](Object* t) { return !t || !t->GetComponent<Panel>(); });
  for (Object* t : panelTemplates) panelTemplateMap[t->name] = t;
  // A bad root name is logged and leaves the stack empty, instead of the exception leaving
  // OnCreated.
  try {
    PushPanel(rootPanelName);
  } catch (const NavigationError& e) {
    Log::Error(e.what());
  }
}

void UINavigationController::CheckName(const std::string& name) const {
  if (name.empty() || !panelTemplateMap.count(name)) throw NavigationError("Unable to find panel: '" + name + "'");
}

void UINavigationController::CheckRoot() const {
  if (!rootPanel) throw NavigationError("No root panel found.");
}

void UINavigationController::PushPanel(const std::string& panelName, const Value& payload) {
  CheckName(panelName);
  Engine* engine = Engine::Current();
  Object* parent = _uiRoot ? &_uiRoot->object() : &object();
  Object* copy = engine ? engine->Instantiate(*panelTemplateMap.at(panelName), parent) : nullptr;
  if (!copy) throw NavigationError("Unable to find panel: '" + panelName + "'");
  // PopToPanel compares object names, so the copy must carry the template's key.
  copy->name = panelName;
  if (!rootPanel) {
    rootPanel = copy;
  } else if (Object* top = topPanel()) {
    // Has to happen before push_back, while topPanel() still returns the old top.
    top->SetActive(false);
  }
  panels.push_back(copy);
  copy->SetActive(true);
  if (auto* controller = copy->GetComponent<UIPanelController>()) {
    // Linked before the payload arrives, so OnPanelPushed can already use the stack.
    controller->navigationController(this);
    controller->OnPanelPushed(payload);
  }
}

// Needs a non-empty stack. The returned pointer is to an object already handed to Destroy.
Object* UINavigationController::PopTop() {
  Object* top = panels.back();
  panels.pop_back();
  Object::Destroy(top);
  return top;
}

Object* UINavigationController::PopPanel() {
  CheckRoot();
  if (panels.size() <= 1) return nullptr;
  Object* popped = PopTop();
  if (Object* now = topPanel()) now->SetActive(true);
  return popped;
}

std::vector<Object*> UINavigationController::PopToPanel(const std::string& panelName) {
  CheckName(panelName);
  CheckRoot();
  std::vector<Object*> closed;
  size_t n = panels.empty() ? 0 : panels.size() - 1;
  // At most size - 1 pops, so the bottom panel survives even when the name is not on the stack.
  // With root, A, B, C and target A, C and B are closed and the third pass finds A on top and does
  // nothing.
  for (size_t i = 0; i < n; ++i)
    if (topPanel()->name != panelName) closed.push_back(PopTop());
  return closed;
}

std::vector<Object*> UINavigationController::PopToRootPanel() {
  std::vector<Object*> closed;
  while (panels.size() > 1) closed.push_back(PopTop());
  return closed;
}

void UINavigationController::Describe(TypeBuilder<UINavigationController>& t) {
  t.Field("panelTemplates", &UINavigationController::panelTemplates)
      .Field("rootPanelName", &UINavigationController::rootPanelName)
      .Property("topPanel", [](const UINavigationController& n) { return Ref<Object>(n.topPanel()); })
      // A binding has one argument: a panel name, or {"panel": name, "payload": value}.
      .Op("PushPanel",
          std::function<void(UINavigationController&, const Value&)>([](UINavigationController& n, const Value& v) {
            const auto& j = v.JsonValue();
            if (j && j->is_object() && j->contains("panel") && (*j)["panel"].is_string()) {
              n.PushPanel((*j)["panel"].get<std::string>(),
                          j->contains("payload") ? Value::Json((*j)["payload"]) : Value{});
              return;
            }
            // An object without a string "panel" also ends up here and is read as a plain name.
            n.PushPanel(v.As<std::string>());
          }))
      .Op("PopPanel", &UINavigationController::PopPanel)
      .Op("PopToPanel", &UINavigationController::PopToPanel)
      .Op("PopToRootPanel", &UINavigationController::PopToRootPanel);
}
