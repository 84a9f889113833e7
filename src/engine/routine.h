#pragma once
// Resumable routines (C++20 coroutines) stepped by the engine after their waits:
//   co_await WaitGameTime{2};  co_await WaitRealTime{0.1};  co_await NextFrame{};
//   co_await WaitUntil{[&] { return ready; }};  co_await OtherRoutine();
// A Routine is owned by the component that started it; it is abandoned (its frame destroyed,
// nothing after the wait runs) when that component's object is switched off or destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class Component;
struct RoutineState;

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;  // the routine that awaits this one, if any

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    auto h = handle_;
    handle_ = nullptr;
    return h;
  }

  // Awaiting a routine runs it inside the caller until it ends.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

 private:
  Handle handle_ = nullptr;
};

enum class WaitKind { None, GameTime, RealTime, NextFrame, Until };

struct RoutineState {
  uint64_t id = 0;
  Component* owner = nullptr;
  Routine::Handle top;
  std::coroutine_handle<> leaf;  // the innermost routine, which a wait suspended
  WaitKind wait = WaitKind::None;
  double until = 0;
  int64_t readyFrame = 0;  // waits never end in the frame that started them
  std::function<bool()> predicate;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

namespace routine_detail {
void Suspend(RoutineState* state, std::coroutine_handle<> leaf, WaitKind kind, double seconds,
             std::function<bool()> predicate);
}  // namespace routine_detail

struct WaitGameTime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    routine_detail::Suspend(h.promise().state, h, WaitKind::GameTime, seconds, nullptr);
  }
  void await_resume() const noexcept {}
};

struct WaitRealTime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    routine_detail::Suspend(h.promise().state, h, WaitKind::RealTime, seconds, nullptr);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    routine_detail::Suspend(h.promise().state, h, WaitKind::NextFrame, 0, nullptr);
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) const {
    routine_detail::Suspend(h.promise().state, h, WaitKind::Until, 0, predicate);
  }
  void await_resume() const noexcept {}
};

template <class P>
std::coroutine_handle<> Routine::Awaiter::await_suspend(std::coroutine_handle<P> parent) noexcept {
  child.promise().state = parent.promise().state;
  child.promise().continuation = parent;
  if (child.promise().state) child.promise().state->leaf = child;
  return child;
}

// Identifies a started routine for StopRoutine; 0 is no routine.
using RoutineHandle = uint64_t;

// Owned by the engine: starts, steps and abandons routines.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopOwnedBy(const Component* owner);
  bool IsRunning(RoutineHandle handle) const;
  void Step();  // resumes every routine whose wait is over
  void Clear();
  size_t Count() const { return states_.size(); }

 private:
  void Resume(RoutineState& s);
  void Destroy(RoutineState& s);
  void Sweep();
  std::vector<std::unique_ptr<RoutineState>> states_;
  uint64_t nextId_ = 1;
  int stepping_ = 0;  // states are only erased outside a step, which holds raw pointers
};
