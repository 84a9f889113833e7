#pragma once
// The UI root: a virtual screen of width × height pixels, its centre at the object's position. An
// overlay canvas (`belowDialogs`, the ad banner) is drawn over the canvases before it but under
// the first dialog (modal panel) open on them.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

class Canvas : public Component {
 public:
  Vec2 size{1280, 720};
  Color background{0.07f, 0.08f, 0.12f, 1};
  bool belowDialogs = false;
  static void Describe(TypeBuilder<Canvas>& t) {
    t.Field("size", &Canvas::size)
        .Field("background", &Canvas::background)
        .Field("belowDialogs", &Canvas::belowDialogs);
  }
};
