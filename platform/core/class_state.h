#pragma once
// Class-wide game state (single-instance slots, shared counters) that every new World resets,
// so tests never leak state into each other. Declare such a value as
//   static inline ClassWide<Ref<GamePlay>> ins{};
// and it returns to its initial value whenever a World is created.

#include <functional>
#include <utility>
#include <vector>

namespace recess {

namespace detail {
std::vector<std::function<void()>>& ResetHooks();
}

/// Runs every reset hook; done by each new World.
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
  // For slots holding a Ref<> or pointer: reach the instance directly.
  auto operator->() const { return &*value_; }

 private:
  T value_;
  T initial_;
};

}  // namespace recess
