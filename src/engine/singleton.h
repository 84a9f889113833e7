#pragma once
// Single-instance managers: T::Instance() is the one live instance, or null. A second instance
// (say, the same manager in a later scene) refuses to start and its object is destroyed.
#include "engine/component.h"

template <class T>
class Singleton : public Component {
 public:
  static T* Instance() { return instance_; }

 protected:
  ~Singleton() override {
    if (instance_ == static_cast<Component*>(this)) instance_ = nullptr;
  }
  bool ClaimInstance() override {
    if (instance_ && instance_ != static_cast<Component*>(this)) return false;
    instance_ = static_cast<T*>(this);
    return true;
  }

 private:
  static inline T* instance_ = nullptr;
};
