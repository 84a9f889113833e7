/*
 * Turns Euler transforms into quaternions and folds them into world placements, walking from an
 * object up to its root. WorldPose applies Multiply and Rotate once per ancestor. WorldScale is a
 * separate walk because a pose carries no scale.
 */
#include "platform/physics/pose.h"

#include <cmath>

#include "engine/object.h"

namespace {
constexpr float kDegrees = 3.14159265358979f / 180.0f;
PhysicsQuat AxisAngle(float x, float y, float z, float degrees) {
  // A quaternion holds half the angle: 90 degrees about y gives y = w = 0.707. The axis must have
  // unit length.
  const float h = degrees * kDegrees / 2, s = std::sin(h);
  return {x * s, y * s, z * s, std::cos(h)};
}
}  // namespace

PhysicsQuat Multiply(const PhysicsQuat& a, const PhysicsQuat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

PhysicsQuat QuatFromEuler(const Vec3& d) {
  return Multiply(AxisAngle(0, 1, 0, d.y), Multiply(AxisAngle(1, 0, 0, d.x), AxisAngle(0, 0, 1, d.z)));
}

Vec3 EulerFromQuat(const PhysicsQuat& q) {
  // Rows of the rotation matrix R = Ry Rx Rz give x = asin(-m12), y = atan2(m02, m22), z = atan2(m10, m11).
  const float m12 = 2 * (q.y * q.z - q.w * q.x);
  const float m02 = 2 * (q.x * q.z + q.w * q.y), m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  const float m10 = 2 * (q.x * q.y + q.w * q.z), m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  // Rounding can push the sine just past 1, where asin would return NaN.
  const float sx = std::fmax(-1.0f, std::fmin(1.0f, -m12));
  Vec3 e{std::asin(sx) / kDegrees, 0, 0};
  if (std::fabs(sx) < 0.9999f) {
    e.y = std::atan2(m02, m22) / kDegrees;
    e.z = std::atan2(m10, m11) / kDegrees;
  } else {  // looking straight up or down: fold z into y
    // Here y and z turn about the same axis and only their combination is known: at x = 90, y 30
    // and z 10 come back as y 20, z 0; at x = -90, as y 40.
    const float m00 = 1 - 2 * (q.y * q.y + q.z * q.z), m20 = 2 * (q.x * q.z - q.w * q.y);
    e.y = std::atan2(-m20, m00) / kDegrees;
  }
  return e;
}

Vec3 Rotate(const PhysicsQuat& q, const Vec3& v) {
  // With t = 2 * (q.xyz cross v), the result is v + w * t + q.xyz cross t, which holds only for a
  // unit quaternion.
  const float tx = 2 * (q.y * v.z - q.z * v.y), ty = 2 * (q.z * v.x - q.x * v.z), tz = 2 * (q.x * v.y - q.y * v.x);
  return {v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
          v.z + q.w * tz + (q.x * ty - q.y * tx)};
}

Vec3 WorldScale(const Object& o) {
  Vec3 s = o.transform.scale;
  for (const Object* p = o.parent(); p; p = p->parent())
    s = {s.x * p->transform.scale.x, s.y * p->transform.scale.y, s.z * p->transform.scale.z};
  return s;
}

PhysicsPose WorldPose(const Object& o) {
  PhysicsPose pose{o.transform.position, QuatFromEuler(o.transform.rotation)};
  for (const Object* p = o.parent(); p; p = p->parent()) {
    const Vec3& s = p->transform.scale;
    const PhysicsQuat r = QuatFromEuler(p->transform.rotation);
    // Scale, rotate, then move: (1, 0, 0) under a parent scaled by 2, turned 90 degrees about y
    // and placed at (5, 0, 0) lands at (5, 0, -2).
    pose.position =
        Rotate(r, {pose.position.x * s.x, pose.position.y * s.y, pose.position.z * s.z}) + p->transform.position;
    pose.rotation = Multiply(r, pose.rotation);
  }
  return pose;
}
