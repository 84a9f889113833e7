#pragma once
// The game services manager has no behaviour of its own; scenes hold it as a single instance.
#include "engine/registry.h"
#include "engine/singleton.h"

class GameServicesManager : public Singleton<GameServicesManager> {
 public:
  static void Describe(TypeBuilder<GameServicesManager>&) {}
};
