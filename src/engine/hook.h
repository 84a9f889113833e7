#pragma once
// Scene-bound hooks: their listeners come from the scene file (operations of other components, by
// name), or from code through AddListener. Raising without listeners does nothing. Listeners run in
// the order added, on a snapshot (see callback.h).
#include <functional>

#include "engine/callback.h"
#include "engine/value.h"

class HookBase {
 public:
  virtual ~HookBase() = default;
  // A bound listener receives the raised value (empty for Hook<>).
  using Bound = std::function<void(const Value&)>;
  void Bind(Bound listener) { list_.AddPermanent(std::move(listener)); }
  bool HasListeners() const { return !list_.Empty(); }
  size_t ListenerCount() const { return list_.Size(); }
  void Clear() { list_.Clear(); }

 protected:
  void DispatchValue(const Value& v) const { list_.Dispatch(v); }
  ListenerList<Bound> list_;
};

template <class... T>
class Hook;

template <>
class Hook<> : public HookBase {
 public:
  void Raise() const { DispatchValue(Value{}); }
  void AddListener(std::function<void()> fn) {
    Bind([fn = std::move(fn)](const Value&) { fn(); });
  }
  [[nodiscard]] Subscription Subscribe(std::function<void()> fn) {
    return list_.Add([fn = std::move(fn)](const Value&) { fn(); });
  }
};

template <class T>
class Hook<T> : public HookBase {
 public:
  void Raise(const T& value) const { DispatchValue(Value::Of<T>(value)); }
  void AddListener(std::function<void(const T&)> fn) {
    Bind([fn = std::move(fn)](const Value& v) { fn(v.As<T>()); });
  }
  [[nodiscard]] Subscription Subscribe(std::function<void(const T&)> fn) {
    return list_.Add([fn = std::move(fn)](const Value& v) { fn(v.As<T>()); });
  }
};
