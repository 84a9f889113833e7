/*
 * Adds Collider to the component registry under the name "Collider".
 */
#include "engine/registry.h"
#include "platform/physics/collider.h"

void RegisterPhysicsComponents() { Registry::Add<Collider>("Collider"); }
