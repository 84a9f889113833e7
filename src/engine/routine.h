#pragma once
// Resumable routines (C++20 coroutines) stepped by the engine after their waits:
//   co_await WaitGameTime{2};  co_await WaitRealTime{0.1};  co_await NextFrame{};
//   co_await WaitUntil{[&] { return ready; }};  co_await OtherRoutine();  T t = co_await Valued();
// A Routine is owned by the component that started it; it is abandoned (its frame destroyed,
// nothing after the wait runs) when that component's object is switched off or destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Component;
class FrameTime;
struct RoutineState;

enum class WaitKind { None, GameTime, RealTime, NextFrame, Until };

namespace routine_detail {
// What every routine's promise carries: the state of the started routine it runs in, and the routine
// that awaits it (resumed when it ends).
struct PromiseBase {
  RoutineState* state = nullptr;
  std::coroutine_handle<> continuation;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      return Finish(h.promise());
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception();
  static std::coroutine_handle<> Finish(PromiseBase& p) noexcept;
};

// Runs `child` inside the routine of `parent` until it ends.
template <class P, class C>
std::coroutine_handle<> Enter(std::coroutine_handle<P> parent, std::coroutine_handle<C> child) noexcept;

void Suspend(RoutineState* state, std::coroutine_handle<> leaf, WaitKind kind, double seconds,
             std::function<bool()> predicate);
}  // namespace routine_detail

class Routine {
 public:
  struct promise_type : routine_detail::PromiseBase {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    void return_void() {}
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
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      return routine_detail::Enter(parent, child);
    }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

 private:
  Handle handle_ = nullptr;
};

// A routine that hands a value to the routine awaiting it: `T t = co_await Fetch();`. It only runs
// awaited (it is not started on its own). When it fails, the whole routine ends with it.
template <class T>
class RoutineOf {
 public:
  struct promise_type : routine_detail::PromiseBase {
    std::optional<T> value;
    RoutineOf get_return_object() { return RoutineOf(std::coroutine_handle<promise_type>::from_promise(*this)); }
    void return_value(T v) { value = std::move(v); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  explicit RoutineOf(Handle h) : handle_(h) {}
  RoutineOf(RoutineOf&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  RoutineOf(const RoutineOf&) = delete;
  RoutineOf& operator=(const RoutineOf&) = delete;
  RoutineOf& operator=(RoutineOf&&) = delete;
  ~RoutineOf() {
    if (handle_) handle_.destroy();
  }

  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      return routine_detail::Enter(parent, child);
    }
    T await_resume() { return std::move(*child.promise().value); }
  };
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

 private:
  Handle handle_ = nullptr;
};

struct RoutineState {
  uint64_t id = 0;
  Component* owner = nullptr;
  const FrameTime* time = nullptr;  // the frame time of the engine running the routine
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

template <class P, class C>
std::coroutine_handle<> routine_detail::Enter(std::coroutine_handle<P> parent,
                                              std::coroutine_handle<C> child) noexcept {
  child.promise().state = parent.promise().state;
  child.promise().continuation = parent;
  if (child.promise().state) child.promise().state->leaf = child;
  return child;
}

struct WaitGameTime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    routine_detail::Suspend(h.promise().state, h, WaitKind::GameTime, seconds, nullptr);
  }
  void await_resume() const noexcept {}
};

struct WaitRealTime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    routine_detail::Suspend(h.promise().state, h, WaitKind::RealTime, seconds, nullptr);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    routine_detail::Suspend(h.promise().state, h, WaitKind::NextFrame, 0, nullptr);
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    routine_detail::Suspend(h.promise().state, h, WaitKind::Until, 0, predicate);
  }
  void await_resume() const noexcept {}
};

// Identifies a started routine for StopRoutine; 0 is no routine.
using RoutineHandle = uint64_t;

// Owned by the engine: starts, steps and abandons routines, timing their waits by the engine's
// frame time.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const FrameTime& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopOwnedBy(const Component* owner);
  bool IsRunning(RoutineHandle handle) const;
  void Step();  // resumes every routine whose wait is over
  void Clear();
  size_t Count() const { return states_.size(); }

  // When the routines next need a frame: the next one (a routine waiting a frame, or a condition
  // that is checked every frame), or when the earliest timed wait ends, in real or in game time
  // (infinity when none).
  struct Due {
    bool nextFrame = false;
    double realTime;
    double gameTime;
  };
  Due NextDue() const;

 private:
  void Resume(RoutineState& s);
  void Destroy(RoutineState& s);
  void Sweep();
  const FrameTime& time_;
  std::vector<std::unique_ptr<RoutineState>> states_;
  uint64_t nextId_ = 1;
  int stepping_ = 0;  // states are only erased outside a step, which holds raw pointers
};
