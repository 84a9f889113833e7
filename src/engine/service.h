#pragma once
// One live implementation per service interface, provided by the app (real backends) or a test (doubles).
// A ServiceScope must outlive every use of the implementation it provides.
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/log.h"

template <class I>
class Service {
 public:
  static I* Find() { return current_; }
  static I& Get() {
    if (!current_) {
      Log::Error(std::string("No service provided: ") + typeid(I).name());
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
