#pragma once
// A group of widgets faded together: `alpha` multiplies everything below it. A `modal` panel is a
// dialog: it and what it holds are drawn over everything else on screen, overlays included. Among
// its siblings a higher `depth` lies above (a dialog over the panels the navigation opens after it),
// as a widget's.
#include "engine/component.h"
#include "engine/registry.h"

class Panel : public Component {
 public:
  float alpha = 1;
  bool modal = false;
  int depth = 0;
  static void Describe(TypeBuilder<Panel>& t) {
    t.Field("alpha", &Panel::alpha).Field("modal", &Panel::modal).Field("depth", &Panel::depth);
  }
};
