#pragma once
// A group of widgets faded together: `alpha` multiplies everything below it. Among its siblings a
// higher `depth` lies above (a dialog over the panels the navigation opens after it), as a widget's.
#include "engine/component.h"
#include "engine/registry.h"

class Panel : public Component {
 public:
  float alpha = 1;
  int depth = 0;
  static void Describe(TypeBuilder<Panel>& t) { t.Field("alpha", &Panel::alpha).Field("depth", &Panel::depth); }
};
