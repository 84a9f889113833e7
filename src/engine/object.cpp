/*
 * Implements the object tree: each object owns its children and components, and children point
 * back to their parent. Outside a running engine, changes only edit the tree. Once an object is
 * live, changes that affect running components go through the engine, which raises their moments
 * and defers removals and destroys.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/engine.h"

Object::Object(std::string n) : name(std::move(n)) {}

Object::~Object() = default;

// One inactive ancestor is enough to make the object inactive, whatever its own flag says.
bool Object::ActiveInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  if (!live_ || !Engine::Current()) {
    activeSelf_ = active;
    return;
  }
  // Under an inactive parent the effective state does not change, so only the flag is stored and
  // no moments are raised.
  bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  if (active) {
    activeSelf_ = true;
    if (parentActive) Engine::Current()->Activate(*this);
  } else {
    // Switch the moments off while the object still reads as active, then drop the flag.
    if (parentActive) {
      activeSelf_ = false;
      Engine::Current()->Deactivate(*this);
    } else {
      activeSelf_ = false;
    }
  }
}

Object* Object::AddChild(std::string childName) { return AdoptChild(std::make_unique<Object>(std::move(childName))); }

// Takes ownership of child, which must not be null. An index at or past the end appends.
Object* Object::AdoptChild(std::unique_ptr<Object> child, size_t index) {
  Object* raw = child.get();
  raw->parent_ = this;
  if (index >= children_.size()) {
    children_.push_back(std::move(child));
  } else {
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  }
  if (live_ && Engine::Current()) {
    // The whole subtree is marked live before activation, so code run by Activate never meets a
    // descendant that is not live yet.
    std::vector<Object*> stack{raw};
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      o->live_ = true;
      for (auto& c : o->children_) stack.push_back(c.get());
    }
    if (raw->ActiveInHierarchy()) Engine::Current()->Activate(*raw);
  }
  return raw;
}

// Hands ownership back to the caller, or returns null when child is not a direct child of this
// object.
std::unique_ptr<Object> Object::DetachChild(Object* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      auto owned = std::move(*it);
      children_.erase(it);
      owned->parent_ = nullptr;
      return owned;
    }
  }
  return nullptr;
}

// An empty path means the object itself, which ends the recursion. Siblings may share a name: for
// "A/B", if the first A has no B, the next A is tried. Children already marked for destruction are
// skipped.
Object* Object::FindChild(std::string_view path) const {
  if (path.empty()) return const_cast<Object*>(this);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (auto& c : children_)
    if (c->name == first && !c->destroyRequested_)
      if (Object* found = c->FindChild(rest)) return found;
  return nullptr;
}

std::string Object::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

size_t Object::SiblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  // A root also reports 0, the same as a first child.
  return 0;
}

Component* Object::AttachComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->object_ = this;
  components_.push_back(std::move(component));
  // Activation covers this object's whole subtree, not just the new component.
  if (live_ && Engine::Current() && ActiveInHierarchy()) Engine::Current()->Activate(*this);
  return raw;
}

// On a live object the removal is deferred, so the component still exists when this returns;
// otherwise it is destroyed here.
void Object::RemoveComponent(Component* component) {
  if (Engine::Current() && live_) {
    Engine::Current()->ScheduleRemove(component);
    return;
  }
  std::erase_if(components_, [component](const std::unique_ptr<Component>& c) { return c.get() == component; });
}

void Object::KeepAcrossScenes() {
  // Only roots can be kept, so calling this on a child keeps its entire tree.
  Object* root = this;
  while (root->parent_) root = root->parent_;
  if (Engine::Current()) Engine::Current()->Keep(root);
}

void Object::Destroy(Object* object) {
  if (!object || object->destroyRequested_) return;
  if (Engine::Current() && object->live_) {
    Engine::Current()->ScheduleDestroy(object);
    return;
  }
  // Without the engine the object is only marked; its owner still holds it, and FindChild no
  // longer returns it from its parent.
  object->destroyRequested_ = true;
}
