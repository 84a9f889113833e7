#pragma once
// The physics step of the running app: places every running Collider from its object, steps the
// collision world and raises OnTriggerEntered / OnTriggerExited on the running components of the
// trigger's object (with the other object) and of the other object (with the trigger's object).
// Installs itself as the engine's frame system and as the current one; one at a time; it must not
// outlive the engine it was made for.
#include <vector>

#include "platform/physics/physics_world.h"

class Engine;
class Collider;
class Object;

class PhysicsSystem {
 public:
  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem();
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  static PhysicsSystem* Current() { return current_; }

  void Step();
  PhysicsWorld& World() { return world_; }

  // Called by colliders when they start and stop running.
  void Register(Collider& c);
  void Unregister(Collider& c);

 private:
  void Deliver(const std::vector<TriggerEvent>& events);

  static inline PhysicsSystem* current_ = nullptr;
  Engine& engine_;
  PhysicsWorld world_;
  std::vector<Collider*> colliders_;  // registered, in the order they joined
  int systemId_ = 0;
};
