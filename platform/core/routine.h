#pragma once
// Timed routines: C++20 coroutines owned by a component and driven by the world's scheduler.
//
//   Routine Blink() {
//     co_await Wait(0.5);        // seconds of scaled game time
//     co_await NextFrame();
//     co_await Until([&] { return done; });
//     co_await Other();           // runs a nested routine to its end
//   }
//
// Start one with `component.StartRoutine(Blink())`. It runs synchronously up to its first
// wait; it stops when its owner's object is destroyed or switched off.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace recess {

namespace detail {
struct RoutineState;
}

class Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    // Game code does not throw; an escaped exception is a programming error.
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle Release() { return std::exchange(h_, {}); }
  bool Valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it nested inside the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

namespace detail {

enum class WaitKind : uint8_t { None, Seconds, NextFrame, Until, Done };

struct RoutineState {
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;  ///< innermost running frame; resumed by the scheduler
  WaitKind wait = WaitKind::None;
  double seconds = 0;
  std::function<bool()> predicate;
  uint64_t suspendedInPass = 0;
  bool running = false;
  bool stopped = false;
};

}  // namespace detail

/// Waits `seconds` of scaled game time; `Wait(0)` waits one routine pass.
struct Wait {
  double seconds;
  explicit Wait(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    auto* st = h.promise().state;
    st->wait = detail::WaitKind::Seconds;
    st->seconds = seconds;
  }
  void await_resume() const noexcept {}
};

/// Waits until the next frame's routine pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().state->wait = detail::WaitKind::NextFrame; }
  void await_resume() const noexcept {}
};

/// Waits until `predicate` holds, checked once per routine pass from the next one on.
struct Until {
  std::function<bool()> predicate;
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    auto* st = h.promise().state;
    st->wait = detail::WaitKind::Until;
    st->predicate = std::move(predicate);
  }
  void await_resume() const noexcept {}
};

/// Identifies a started routine; stale once it ends or is stopped.
struct RoutineId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const RoutineId&) const = default;
};

}  // namespace recess
