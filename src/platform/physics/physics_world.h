#pragma once
// Value types of the collision world and its interface.
#include <cstddef>
#include <string>
#include <vector>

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

// The collision world behind the physics step: posed colliders and trigger volumes. Nothing is
// simulated: colliders are placed each frame from their objects, and Step() reports which colliders
// entered or left each trigger since the last step. Main loop only. Ids stay valid until Remove; a
// removed id is never reused.
class IPhysicsWorld {
 public:
  virtual ~IPhysicsWorld() = default;

  virtual int Add(const ColliderDesc& desc, const PhysicsPose& pose) = 0;
  // Takes the collider out. A collider that was inside triggers leaves them: the exits are returned
  // at once, while the caller's objects still exist. Removing a trigger reports nothing.
  virtual std::vector<TriggerEvent> Remove(int id) = 0;
  virtual void SetPose(int id, const PhysicsPose& pose) = 0;
  // Gives the collider a new shape and size (its tag, name, owner and trigger flag stay).
  virtual void Reshape(int id, const ColliderDesc& desc) = 0;
  virtual PhysicsPose Pose(int id) const = 0;
  virtual const ColliderDesc* Find(int id) const = 0;
  virtual std::size_t Size() const = 0;

  // Finds what is inside every trigger now and returns the changes since the last step: per trigger
  // in the order they were added, exits first, then entries, each in the order colliders were added.
  virtual std::vector<TriggerEvent> Step() = 0;
  // Colliders inside a trigger as of the last step, in the order they were added.
  virtual std::vector<int> Inside(int trigger) const = 0;
};
