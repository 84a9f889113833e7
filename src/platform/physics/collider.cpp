/*
 * Derives what PhysicsSystem hands to the collision world from the component's fields and the
 * object's world transform, and joins or leaves that system as the component is enabled or
 * disabled.
 */
#include "platform/physics/collider.h"

#include <algorithm>

#include "engine/object.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/pose.h"

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Needs<PhysicsSystem>();
  t.Field("shape", &Collider::shape);
  t.Field("size", &Collider::size);
  t.Field("radius", &Collider::radius);
  t.Field("center", &Collider::center);
  t.Field("isTrigger", &Collider::isTrigger);
}

ColliderDesc Collider::Desc() const {
  const Vec3 s = WorldScale(object());
  // Magnitudes keep a mirrored object's extents positive: size.x 2 at scale -3 gives a half extent
  // of 3.
  const Vec3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  ColliderDesc d;
  d.tag = object().tag;
  d.name = object().name;
  d.shape = shape == "sphere" ? ColliderShape::Sphere : ColliderShape::Box;
  d.halfExtents = {size.x * a.x / 2, size.y * a.y / 2, size.z * a.z / 2};
  // A sphere stays round, so the largest axis scale wins: 0.5 at (1, 2, 4) gives 2.
  d.radius = radius * std::max({a.x, a.y, a.z});
  d.trigger = isTrigger;
  d.owner = const_cast<Collider*>(this);
  return d;
}

PhysicsPose Collider::Pose() const {
  PhysicsPose p = WorldPose(object());
  const Vec3 s = WorldScale(object());
  // The signed scale is used here, so mirroring the object also flips its offset.
  p.position = p.position + Rotate(p.rotation, {center.x * s.x, center.y * s.y, center.z * s.z});
  return p;
}

void Collider::OnEnabled() { Service<PhysicsSystem>::Get().Register(*this); }

void Collider::OnDisabled() {
  // The system may already be gone when the app ends.
  if (auto* system = Service<PhysicsSystem>::Find()) system->Unregister(*this);
}
