// Registers the engagement services' component types.
#include "engine/registry.h"
#include "services/game_services_manager.h"
#include "services/mobile_services_manager.h"

void RegisterServicesComponents() {
  Registry::Add<MobileServicesManager>("MobileServicesManager");
  Registry::Add<GameServicesManager>("GameServicesManager");
}
