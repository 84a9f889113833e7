#pragma once
// Base of everything the renderer draws: a box of `size` pixels centred on the object's position
// (relative to the parent's centre, y down), with a colour whose alpha fades it.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

class Widget : public Component {
 public:
  Vec2 size{100, 40};
  Color color;
  // Drawn above earlier siblings; raise to draw later (pop-ups, toasts).
  int depth = 0;

  static void Describe(TypeBuilder<Widget>& t);
};
