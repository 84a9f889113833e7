#pragma once
// A checked reference to an object or a component: the pointer and the target's alive token. Once
// the target is destroyed the reference reads as empty, never as a dangling pointer, so an object
// kept across scenes may point into a scene that later goes away.
#include <memory>

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) token_ = target->AliveToken();
  }
  template <class U>
  requires std::derived_from<U, T> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return token_.expired() ? nullptr : ptr_; }
  // Reads like the pointer it checks: null once the target is gone.
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const bool> token_;
};
