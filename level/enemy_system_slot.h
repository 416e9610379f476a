#pragma once
// The level controller's way to the enemy system (world/), which registers its clean-up here
// while its single instance lives. Empty: there is no enemy system and the clean-up is skipped.

#include <functional>

#include "platform/core/class_state.h"

namespace recess {

struct EnemySystemSlot {
  /// Removes every spawned enemy.
  static inline ClassWide<std::function<void()>> destroyAllEnemies{};
};

}  // namespace recess
