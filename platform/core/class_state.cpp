/*
 * Runs registered reset hooks in registration order.
 */
#include "platform/core/class_state.h"

namespace recess {

std::vector<std::function<void()>>& detail::ResetHooks() {
  // Built on first use, so ClassWide statics can register during static initialisation.
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

void ResetClassWideState() {
  for (auto& h : detail::ResetHooks()) h();
}

}  // namespace recess
