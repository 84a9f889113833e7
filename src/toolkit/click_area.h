#pragma once
// The box that takes clicks for its object. Switched off (component disabled), it lets none
// through. A click goes to the single replaceable `listener`, then to every running click handler
// of the object (buttons, toggles, inputs, lists).
#include <functional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

class ClickHandler {
 public:
  virtual ~ClickHandler() = default;
  virtual void HandleClick() = 0;
};

class ClickArea : public Component {
 public:
  Vec2 size{0, 0};  // zero: the size of the widget on the same object
  // The back key (Escape) clicks it when a tap on it would reach it: the close of a view that
  // carries no return button (an ad's "Cerrar").
  bool backKey = false;
  std::function<void()> listener;
  // Held down: a press began on it and has not been released (input sets it, the renderer shows it).
  bool pressed = false;

  // Delivers a click; false when the area is off or its object is not running.
  bool Click();
  // The box in use, in local pixels.
  Vec2 EffectiveSize() const;

  static void Describe(TypeBuilder<ClickArea>& t);
};

// Clicks the object's click area, as a tap on it would; false when nothing took it.
bool ClickObject(Object& object);
