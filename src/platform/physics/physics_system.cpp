#include "platform/physics/physics_system.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"
#include "platform/physics/collider.h"

namespace {

void Raise(Object& target, Object& other, bool entered) { Engine::RaiseTrigger(target, other, entered); }
}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine, std::unique_ptr<IPhysicsWorld> world)
    : engine_(engine), world_(std::move(world)) {
  systemId_ = engine_.AddFrameSystem([this] { Step(); });
  // Colliders already running (a scene loaded before the system was made) join now.
  for (Component* c : engine_.AllComponents())
    if (auto* collider = dynamic_cast<Collider*>(c); collider && collider->IsRunning()) Register(*collider);
}

PhysicsSystem::~PhysicsSystem() {
  engine_.RemoveFrameSystem(systemId_);
  for (Collider* c : colliders_) c->id_ = 0;
}

void PhysicsSystem::Register(Collider& c) {
  if (c.id_) return;
  c.id_ = world_->Add(c.Desc(), c.Pose());
  colliders_.push_back(&c);
}

void PhysicsSystem::Unregister(Collider& c) {
  if (!c.id_) return;
  const int id = c.id_;
  c.id_ = 0;
  std::erase(colliders_, &c);
  // The object is still alive here, so the triggers it was in hear that it left.
  Deliver(world_->Remove(id));
}

namespace {
bool SamePose(const PhysicsPose& a, const PhysicsPose& b) {
  return a.position == b.position && a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y &&
         a.rotation.z == b.rotation.z && a.rotation.w == b.rotation.w;
}
}  // namespace

void PhysicsSystem::Step() {
  // A collider that moved may enter or leave a trigger in the steps after: the loop keeps stepping
  // until a step in which nothing moved and nothing was raised.
  bool moved = false;
  std::erase_if(placed_, [this](const auto& entry) { return !world_->Find(entry.first); });
  // Every collider follows its object (a die's face markers follow the die).
  for (Collider* c : colliders_) {
    // A panel that pops in by scale changes its colliders' sizes as it goes.
    const ColliderDesc desc = c->Desc();
    const ColliderDesc* now = world_->Find(c->id_);
    if (now && (desc.shape != now->shape || !(desc.halfExtents == now->halfExtents) || desc.radius != now->radius))
      world_->Reshape(c->id_, desc);
    const PhysicsPose pose = c->Pose();
    auto [last, added] = placed_.try_emplace(c->id_, pose);
    if (added || !SamePose(last->second, pose)) moved = true;
    last->second = pose;
    world_->SetPose(c->id_, pose);
  }
  const std::vector<TriggerEvent> events = world_->Step();
  if (moved || !events.empty()) Engine::RequestFrame();
  Deliver(events);
}

void PhysicsSystem::Deliver(const std::vector<TriggerEvent>& events) {
  for (const TriggerEvent& e : events) {
    auto* trigger = static_cast<Collider*>(e.triggerOwner);
    auto* other = static_cast<Collider*>(e.otherOwner);
    // An entry whose collider was switched off by an earlier handler of this step is stale.
    if (e.entered && (!world_->Find(e.trigger) || !world_->Find(e.other))) continue;
    if (!e.entered && !world_->Find(e.trigger)) continue;
    Object& t = trigger->object();
    Object& o = other->object();
    Raise(t, o, e.entered);
    Raise(o, t, e.entered);
  }
}
