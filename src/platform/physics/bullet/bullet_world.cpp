/*
 * Tracks which colliders are inside which triggers, using Bullet for collision detection only:
 * there is no dynamics, and colliders move only through SetPose. Step refreshes the broadphase,
 * confirms each trigger's candidates with an exact contact test and reports the difference from
 * the previous step. A collider's id is also its object's Bullet user index, which leads from an
 * overlap back to colliders_. Bullet holds raw pointers to the objects and shapes owned there, so
 * they must be detached before they are freed.
 */
#include "platform/physics/bullet/bullet_world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <set>

#include "engine/log.h"

// Member order matters: the dispatcher takes the config and the world takes all three parts before
// it, and destruction runs in reverse.
struct BulletWorld::Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghostPairs;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  // Without this callback the ghost objects' overlap lists stay empty and no trigger would fire.
  Bullet() { broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs); }
};

// The object keeps a raw pointer to the shape; being declared later, it is destroyed first.
struct BulletWorld::Collider {
  int id = 0;
  ColliderDesc desc;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btPairCachingGhostObject for triggers
  std::set<int> inside;                       // triggers only: ids inside as of the last step
};

namespace {
btTransform ToBullet(const PhysicsPose& p) {
  btQuaternion q(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w);
  // A zero quaternion cannot be normalized, so (0, 0, 0, 0) becomes no rotation. Others are scaled
  // to unit length: (0, 0, 0, 2) becomes (0, 0, 0, 1).
  if (q.length2() < 1e-12) q = btQuaternion::getIdentity();
  return btTransform(q.normalized(), btVector3(p.position.x, p.position.y, p.position.z));
}

struct Penetration : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // A negative distance is real overlap. Surfaces that just meet at 0 do not count as touching.
    if (cp.getDistance() < 0) touching = true;
    return 0;
  }
};
}  // namespace

BulletWorld::BulletWorld() : bullet_(std::make_unique<Bullet>()) {
  // A collider posed somewhere new otherwise keeps stale bounding-box pairs for a few steps.
  bullet_->broadphase.m_cupdates = 100;
}

// The world's own destructor visits objects still in it, so they are taken out while they are
// alive.
BulletWorld::~BulletWorld() {
  for (auto& [id, c] : colliders_) bullet_->world.removeCollisionObject(c->object.get());
}

// Sizes are raised to at least 1e-4, so a zero or negative one still gives a valid shape.
std::unique_ptr<btCollisionShape> BulletWorld::MakeShape(const ColliderDesc& desc) {
  if (desc.shape == ColliderShape::Sphere) return std::make_unique<btSphereShape>(std::max(desc.radius, 1e-4f));
  const btVector3 half(std::max(desc.halfExtents.x, 1e-4f), std::max(desc.halfExtents.y, 1e-4f),
                       std::max(desc.halfExtents.z, 1e-4f));
  // Halves of 0.05, 1 and 1 give a margin of 0.05 * 0.2 = 0.01; once the smallest half reaches 0.2
  // the margin stays at 0.04.
  auto box = std::make_unique<btBoxShape>(half);
  // Bullet's default margin (0.04) is carved out of the box: a small box needs a smaller one.
  box->setMargin(std::min(btScalar(0.04), std::min({half.x(), half.y(), half.z()}) * btScalar(0.2)));
  return box;
}

int BulletWorld::Add(const ColliderDesc& desc, const PhysicsPose& pose) {
  auto c = std::make_unique<Collider>();
  c->id = nextId_++;
  c->desc = desc;
  c->shape = MakeShape(desc);
  if (desc.trigger) {
    c->object = std::make_unique<btPairCachingGhostObject>();
    c->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    c->object = std::make_unique<btCollisionObject>();
    c->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  c->object->setActivationState(DISABLE_DEACTIVATION);
  c->object->setCollisionShape(c->shape.get());
  c->object->setWorldTransform(ToBullet(pose));
  c->object->setUserIndex(c->id);
  // Shape and pose must be set by now, since adding the object computes its bounding box from
  // them.
  bullet_->world.addCollisionObject(c->object.get());
  const int id = c->id;
  colliders_[id] = std::move(c);
  return id;
}

// Gives an exit for each trigger that had the collider inside. Removing a trigger reports no exits
// for what it contained. An unknown id gives an empty list.
std::vector<TriggerEvent> BulletWorld::Remove(int id) {
  std::vector<TriggerEvent> exits;
  auto it = colliders_.find(id);
  if (it == colliders_.end()) return exits;
  // Erasing the id from each inside set also keeps Step from looking up a collider that is gone.
  // The events read the collider, so they are built before it is erased.
  for (auto& [tid, t] : colliders_)
    if (t->desc.trigger && t->inside.erase(id)) exits.push_back(Event(*t, *it->second, false));
  bullet_->world.removeCollisionObject(it->second->object.get());
  colliders_.erase(it);
  return exits;
}

// Only the pose changes here; entering or leaving a trigger shows at the next Step. An unknown id
// is ignored.
void BulletWorld::SetPose(int id, const PhysicsPose& pose) {
  auto it = colliders_.find(id);
  if (it != colliders_.end()) it->second->object->setWorldTransform(ToBullet(pose));
}

void BulletWorld::Reshape(int id, const ColliderDesc& desc) {
  auto it = colliders_.find(id);
  if (it == colliders_.end()) return;
  Collider& c = *it->second;
  auto shape = MakeShape(desc);
  // The object gets the new shape before the old one is freed by the assignment below.
  c.object->setCollisionShape(shape.get());
  c.shape = std::move(shape);
  // Only the geometry is taken over. The trigger flag stays, because Add chose the object's type
  // by it, and so do tag, name and owner.
  c.desc.shape = desc.shape;
  c.desc.halfExtents = desc.halfExtents;
  c.desc.radius = desc.radius;
  // The broadphase keeps the old bounding box and pair algorithms until told.
  bullet_->world.updateSingleAabb(c.object.get());
  if (auto* proxy = c.object->getBroadphaseHandle())
    bullet_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &bullet_->dispatcher);
}

// The rotation is read back from Bullet's matrix, so it has unit length and can have the opposite
// sign of the one set, which is the same rotation. An unknown id gives a default pose.
PhysicsPose BulletWorld::Pose(int id) const {
  PhysicsPose p;
  auto it = colliders_.find(id);
  if (it == colliders_.end()) return p;
  const btTransform& t = it->second->object->getWorldTransform();
  const btQuaternion q = t.getRotation();
  p.position = {float(t.getOrigin().x()), float(t.getOrigin().y()), float(t.getOrigin().z())};
  p.rotation = {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
  return p;
}

// The pointer is valid until the collider is removed; Reshape changes the description in place.
const ColliderDesc* BulletWorld::Find(int id) const {
  auto it = colliders_.find(id);
  return it == colliders_.end() ? nullptr : &it->second->desc;
}

bool BulletWorld::Touching(Collider& trigger, Collider& other) {
  Penetration result;
  bullet_->world.contactPairTest(trigger.object.get(), other.object.get(), result);
  return result.touching;
}

// Tag and name describe the collider that entered or left, not the trigger.
TriggerEvent BulletWorld::Event(const Collider& trigger, const Collider& other, bool entered) const {
  return {trigger.id, other.id, entered, other.desc.tag, other.desc.name, trigger.desc.owner, other.desc.owner};
}

std::vector<TriggerEvent> BulletWorld::Step() {
  // Bounding boxes and broadphase pairs first; the ghosts' pair lists are candidates only.
  bullet_->world.updateAabbs();
  bullet_->world.computeOverlappingPairs();
  std::vector<TriggerEvent> events;
  for (auto& [tid, t] : colliders_) {
    if (!t->desc.trigger) continue;
    auto* ghost = static_cast<btPairCachingGhostObject*>(t->object.get());
    std::set<int> now;
    for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
      const int oid = ghost->getOverlappingObject(i)->getUserIndex();
      auto o = colliders_.find(oid);
      // Triggers do not trigger each other.
      if (o == colliders_.end() || o->second->desc.trigger) continue;
      if (Touching(*t, *o->second)) now.insert(oid);
    }
    // Exits come before entries for each trigger, in ascending id. With {3, 5} inside before and
    // {5, 8} now, 3 leaves, 8 enters and 5 gives no event.
    for (int oid : t->inside)
      if (!now.count(oid)) events.push_back(Event(*t, *colliders_.at(oid), false));
    for (int oid : now)
      if (!t->inside.count(oid)) events.push_back(Event(*t, *colliders_.at(oid), true));
    t->inside = std::move(now);
  }
  return events;
}

// The state as of the last Step, less colliders removed since. Empty for an unknown id or a
// collider that is not a trigger.
std::vector<int> BulletWorld::Inside(int trigger) const {
  auto it = colliders_.find(trigger);
  if (it == colliders_.end()) return {};
  return {it->second->inside.begin(), it->second->inside.end()};
}
