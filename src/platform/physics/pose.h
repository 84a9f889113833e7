#pragma once
// Rotations and world placements of scene objects. Euler angles are degrees applied about Z, then
// X, then Y (the convention the scene files are written in); y is up for 3D objects.
#include "engine/math.h"
#include "platform/physics/physics_world.h"

class Object;

PhysicsQuat QuatFromEuler(const Vec3& degrees);
Vec3 EulerFromQuat(const PhysicsQuat& q);                          // degrees, the inverse of QuatFromEuler
PhysicsQuat Multiply(const PhysicsQuat& a, const PhysicsQuat& b);  // a after b
Vec3 Rotate(const PhysicsQuat& q, const Vec3& v);
// The object's placement in the world, composing its ancestors' position, rotation and scale.
PhysicsPose WorldPose(const Object& o);
// The product of the scales from the root down to the object.
Vec3 WorldScale(const Object& o);
