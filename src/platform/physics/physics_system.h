#pragma once
// The physics step of the running app: places every running Collider from its object, steps the
// collision world and raises OnTriggerEntered / OnTriggerExited on the running components of the
// trigger's object (with the other object) and of the other object (with the trigger's object).
// Installs itself as the engine's frame system and provides itself as Service<PhysicsSystem>; one
// at a time; it must not outlive the engine it was made for.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/service.h"
#include "platform/physics/physics_world.h"

class Engine;
class Collider;
class Object;

class PhysicsSystem {
 public:
  static constexpr const char* kServiceName = "PhysicsSystem";

  PhysicsSystem(Engine& engine, std::unique_ptr<IPhysicsWorld> world);
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void Step();
  IPhysicsWorld& World() { return *world_; }

  // Called by colliders when they start and stop running.
  void Register(Collider& c);
  void Unregister(Collider& c);

 private:
  void Deliver(const std::vector<TriggerEvent>& events);

  Engine& engine_;
  std::unique_ptr<IPhysicsWorld> world_;
  std::vector<Collider*> colliders_;             // registered, in the order they joined
  std::unordered_map<int, PhysicsPose> placed_;  // each collider's pose at the last step
  int systemId_ = 0;
  ServiceScope<PhysicsSystem> scope_{this};
};
