#pragma once
// Code-subscribed callbacks. Listeners run synchronously in the order added; a dispatch works on a
// snapshot: a listener removed during a dispatch is not called, one added waits for the next.
// A Subscription removes its listener when destroyed, so a destroyed listener is never called;
// it may outlive the Callback it came from.
#include <functional>
#include <memory>
#include <vector>

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { Reset(); }
  Subscription(Subscription&& o) noexcept : cancel_(std::move(o.cancel_)) { o.cancel_ = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      cancel_ = std::move(o.cancel_);
      o.cancel_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void Reset() {
    if (cancel_) {
      auto cancel = std::move(cancel_);
      cancel_ = nullptr;
      cancel();
    }
  }
  bool Active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

// The shared list behind Callback and Hook.
template <class Fn>
class ListenerList {
 public:
  struct Entry {
    Fn fn;
    bool alive = true;
  };

  ListenerList() : state_(std::make_shared<State>()) {}
  // Copies of a component get no listeners of the original.
  ListenerList(const ListenerList&) : state_(std::make_shared<State>()) {}
  ListenerList& operator=(const ListenerList&) { return *this; }

  Subscription Add(Fn fn) {
    auto entry = std::make_shared<Entry>(Entry{std::move(fn)});
    state_->entries.push_back(entry);
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, raw = entry.get()] {
      if (auto s = weak.lock()) Remove(*s, raw);
    });
  }
  // A listener that lives as long as the list (scene bindings, test probes).
  void AddPermanent(Fn fn) { state_->entries.push_back(std::make_shared<Entry>(Entry{std::move(fn)})); }

  bool Empty() const { return state_->entries.empty(); }
  size_t Size() const { return state_->entries.size(); }
  void Clear() {
    for (auto& e : state_->entries) e->alive = false;
    state_->entries.clear();
  }

  template <class... Args>
  void Dispatch(Args&&... args) const {
    auto snapshot = state_->entries;
    for (auto& e : snapshot)
      if (e->alive) e->fn(args...);
  }

 private:
  struct State {
    std::vector<std::shared_ptr<Entry>> entries;
  };
  static void Remove(State& s, Entry* raw) {
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
      if (it->get() == raw) {
        (*it)->alive = false;
        s.entries.erase(it);
        return;
      }
    }
  }
  std::shared_ptr<State> state_;
};

template <class... Args>
class Callback {
 public:
  using Fn = std::function<void(Args...)>;
  [[nodiscard]] Subscription Subscribe(Fn fn) { return list_.Add(std::move(fn)); }
  void Invoke(Args... args) const { list_.Dispatch(args...); }
  bool HasListeners() const { return !list_.Empty(); }
  size_t ListenerCount() const { return list_.Size(); }
  void Clear() { list_.Clear(); }

 private:
  ListenerList<Fn> list_;
};
