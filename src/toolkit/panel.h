#pragma once
// A group of widgets faded together: `alpha` multiplies everything below it.
#include "engine/component.h"
#include "engine/registry.h"

class Panel : public Component {
 public:
  float alpha = 1;
  static void Describe(TypeBuilder<Panel>& t) { t.Field("alpha", &Panel::alpha); }
};
