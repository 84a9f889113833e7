#pragma once
// Moves on to the main game scene.
#include "engine/component.h"
#include "engine/registry.h"

class PanelLoading : public Component {
 public:
  void Load();
  static void Describe(TypeBuilder<PanelLoading>& t) { t.Op("Load", &PanelLoading::Load); }
};
