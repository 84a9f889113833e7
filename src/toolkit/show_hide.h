#pragma once
// Shows and hides an object (its own, or `target`) from hook bindings: screens that stay in the
// scene and come and go, rather than panels made and destroyed by the navigation stack.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/registry.h"

class ShowHide : public Component {
 public:
  Ref<Object> target;

  void Show() { Target().SetActive(true); }
  void Hide() { Target().SetActive(false); }
  void Toggle() { Target().SetActive(!Target().activeSelf()); }

  static void Describe(TypeBuilder<ShowHide>& t) {
    t.Field("target", &ShowHide::target)
        .Property("shown",
                  [](const ShowHide& s) { return s.target ? s.target->activeSelf() : s.object().activeSelf(); })
        .Op("Show", &ShowHide::Show)
        .Op("Hide", &ShowHide::Hide)
        .Op("Toggle", &ShowHide::Toggle);
  }

 private:
  Object& Target() { return target ? *target : object(); }
};
