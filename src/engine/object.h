#pragma once
// A scene object: name, tag, transform, active flag, components and children. A scene (or the
// engine, for objects kept across scenes) owns its root objects; an object owns its children and
// components. Destroy is deferred to the end of the frame, so pointers stay valid during a frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/math.h"

class Object {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;
  std::string tag;
  Transform transform;

  bool activeSelf() const { return activeSelf_; }
  void SetActive(bool active);
  bool ActiveInHierarchy() const;
  bool IsLive() const { return live_; }  // part of the running world
  bool IsDestroyed() const { return destroyRequested_; }

  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  Object* AddChild(std::string childName);
  Object* AdoptChild(std::unique_ptr<Object> child, size_t index = SIZE_MAX);
  std::unique_ptr<Object> DetachChild(Object* child);
  // "A/B/C" below this object; "" is this object.
  Object* FindChild(std::string_view path) const;
  std::string Path() const;  // from the scene root, "Canvas/Timer/Label"
  size_t SiblingIndex() const;

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  // This object first, then its children depth-first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_) {
      if (!includeInactive && !child->activeSelf()) continue;
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  T* AddComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    AttachComponent(std::move(owned));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Deferred like Destroy: the component gets its last moments at the end of the frame.
  void RemoveComponent(Component* component);

  // The root of this object survives scene loads.
  void KeepAcrossScenes();
  static void Destroy(Object* object);

  // Alive while the object exists; checked references (Ref) hold a weak copy.
  std::weak_ptr<const bool> AliveToken() const { return alive_; }

  // The scene description this object was built from, used to make copies of templates.
  const nlohmann::json& Source() const { return source_; }
  void SetSource(nlohmann::json source) { source_ = std::move(source); }

 private:
  friend class Engine;
  friend class Lifecycle;
  friend class Scene;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<Object>> children_;
  Object* parent_ = nullptr;
  bool activeSelf_ = true;
  bool live_ = false;
  bool destroyRequested_ = false;
  nlohmann::json source_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
