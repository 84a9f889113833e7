#pragma once
// One live implementation per service interface, provided by the app (real backends) or a test
// (doubles). Each interface names itself with `static constexpr const char* kServiceName`.
// Components declare the services they use (TypeBuilder::Needs), and a scene whose components need
// a service nobody provided fails to load, so Get() never finds nothing in a running scene.
// A ServiceScope must outlive every use of the implementation it provides.
#include <cstdlib>
#include <string>

#include "engine/log.h"

template <class I>
class Service {
 public:
  static const char* Name() { return I::kServiceName; }
  static I* Find() { return current_; }
  static I& Get() {
    if (!current_) {
      Log::Error(std::string("No service provided: ") + Name());
      std::abort();
    }
    return *current_;
  }
  static void Provide(I* impl) { current_ = impl; }

 private:
  static inline I* current_ = nullptr;
};

template <class I>
class ServiceScope {
 public:
  explicit ServiceScope(I* impl) : previous_(Service<I>::Find()) { Service<I>::Provide(impl); }
  ~ServiceScope() { Service<I>::Provide(previous_); }
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

 private:
  I* previous_;
};
