#pragma once
// Moves on to the main menu.
#include "engine/component.h"
#include "engine/registry.h"

class LoaderManager : public Component {
 public:
  void Load();
  static void Describe(TypeBuilder<LoaderManager>& t) { t.Op("Load", &LoaderManager::Load); }
};
