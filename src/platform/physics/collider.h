#pragma once
// A box or sphere on a scene object, placed from the object's world pose every physics step. A
// trigger collider reports colliders entering and leaving it to the components of both objects.
// It takes part while it is running and a PhysicsSystem exists.
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "platform/physics/physics_world.h"

class Collider : public Component {
 public:
  std::string shape = "box";  // "box" or "sphere"
  Vec3 size{1, 1, 1};         // box edges, before the object's scale
  float radius = 0.5f;        // sphere, before the object's scale
  Vec3 center;                // offset from the object, in its own axes
  bool isTrigger = false;

  static void Describe(TypeBuilder<Collider>& t);

  int Id() const { return id_; }
  ColliderDesc Desc() const;
  PhysicsPose Pose() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsSystem;
  int id_ = 0;  // 0: not in a world
};
