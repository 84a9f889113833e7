#pragma once
// The collision world on Bullet: exact contact tests between posed colliders and triggers (not the
// coarse bounding-box overlap of Bullet's ghost objects).
#include <map>
#include <memory>

#include "platform/physics/physics_world.h"

class btCollisionShape;

class BulletWorld : public IPhysicsWorld {
 public:
  BulletWorld();
  ~BulletWorld() override;
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  int Add(const ColliderDesc& desc, const PhysicsPose& pose) override;
  std::vector<TriggerEvent> Remove(int id) override;
  void SetPose(int id, const PhysicsPose& pose) override;
  void Reshape(int id, const ColliderDesc& desc) override;
  PhysicsPose Pose(int id) const override;
  const ColliderDesc* Find(int id) const override;
  std::size_t Size() const override { return colliders_.size(); }
  std::vector<TriggerEvent> Step() override;
  std::vector<int> Inside(int trigger) const override;

 private:
  struct Collider;
  struct Bullet;
  static std::unique_ptr<btCollisionShape> MakeShape(const ColliderDesc& desc);
  bool Touching(Collider& trigger, Collider& other);
  TriggerEvent Event(const Collider& trigger, const Collider& other, bool entered) const;

  std::unique_ptr<Bullet> bullet_;
  std::map<int, std::unique_ptr<Collider>> colliders_;  // ordered by id, so events come in a stable order
  int nextId_ = 1;
};
