#pragma once
// A Bullet collision world of posed colliders and trigger volumes. Nothing is simulated: colliders
// are placed each frame from their objects, and Step() reports which colliders entered or left each
// trigger since the last step, from exact contact tests (not the coarse bounding-box overlap).
// Main loop only. Ids stay valid until Remove; a removed id is never reused.
#include <map>
#include <memory>
#include <string>
#include <vector>

class btCollisionShape;

#include "engine/math.h"

using PhysicsVec3 = Vec3;
struct PhysicsQuat {
  float x = 0, y = 0, z = 0, w = 1;
};
struct PhysicsPose {
  PhysicsVec3 position;
  PhysicsQuat rotation;
};

enum class ColliderShape { Box, Sphere };

struct ColliderDesc {
  std::string tag;
  std::string name;
  ColliderShape shape = ColliderShape::Box;
  PhysicsVec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                        // sphere
  bool trigger = false;
  void* owner = nullptr;  // whoever the events are for; the world never touches it
};

struct TriggerEvent {
  int trigger = 0;
  int other = 0;
  bool entered = false;  // false: left
  std::string otherTag, otherName;
  void* triggerOwner = nullptr;
  void* otherOwner = nullptr;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  int Add(const ColliderDesc& desc, const PhysicsPose& pose);
  // Takes the collider out. A collider that was inside triggers leaves them: the exits are returned
  // at once, while the caller's objects still exist. Removing a trigger reports nothing.
  std::vector<TriggerEvent> Remove(int id);
  void SetPose(int id, const PhysicsPose& pose);
  // Gives the collider a new shape and size (its tag, name, owner and trigger flag stay).
  void Reshape(int id, const ColliderDesc& desc);
  PhysicsPose Pose(int id) const;
  const ColliderDesc* Find(int id) const;
  std::size_t Size() const { return colliders_.size(); }

  // Finds what is inside every trigger now and returns the changes since the last step: per trigger
  // in the order they were added, exits first, then entries, each in the order colliders were added.
  std::vector<TriggerEvent> Step();
  // Colliders inside a trigger as of the last step, in the order they were added.
  std::vector<int> Inside(int trigger) const;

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
