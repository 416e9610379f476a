#pragma once
// Class-wide game state (single-instance slots, shared counters) that every World resets when
// it starts and when it ends, so tests never leak state into each other. Declare such a value as
//   static inline ClassWide<Ref<GamePlay>> ins{};
// and reach a single instance through `ptr()`, which reads null when the slot is empty or its
// object is gone:
//   if (GamePlay* gp = GamePlay::ins.ptr()) gp->InitGame();

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/assert.h"

namespace recess {

namespace detail {
std::vector<std::function<void()>>& ResetHooks();
}

/// Runs every reset hook; done by each World as it starts and as it ends.
void ResetClassWideState();

template <class T>
class ClassWide {
 public:
  ClassWide() : ClassWide(T{}) {}
  explicit ClassWide(T initial) : value_(initial), initial_(std::move(initial)) {
    detail::ResetHooks().push_back([this] { value_ = initial_; });
  }
  ClassWide(const ClassWide&) = delete;
  ClassWide& operator=(const ClassWide&) = delete;

  ClassWide& operator=(T v) {
    value_ = std::move(v);
    return *this;
  }
  T& get() { return value_; }
  const T& get() const { return value_; }
  operator T&() { return value_; }
  operator const T&() const { return value_; }
  /// For slots holding a Ref<> or a pointer: the instance, or null when the slot is empty or
  /// its object has been destroyed.
  auto ptr() const {
    if constexpr (std::is_pointer_v<T>) return value_;
    else return value_.get();
  }
  /// For slots holding a Ref<> or a pointer: reach the instance directly. The slot must hold a
  /// live instance; test it first (or use `ptr()`).
  auto operator->() const {
    auto p = ptr();
    RECESS_ASSERT(p != nullptr, "reached through an empty class-wide slot; test it or use ptr()");
    return p;
  }

 private:
  T value_;
  T initial_;
};

}  // namespace recess
