#pragma once
// The world's way to the player's side-mission routines (player/ includes world/, not the
// other way round). The player controller fills it while it lives; empty: no player.

#include <functional>

#include "platform/core/class_state.h"

namespace recess {

struct SideMissionSeam {
  /// Starts the player's EndSideMission routine (owned by the player).
  static inline ClassWide<std::function<void()>> endSideMission{};
  /// True when the player has touched every race waypoint of the side mission they started;
  /// false when none was started. Asked by the race's finish line.
  static inline ClassWide<std::function<bool()>> allWayPointsTouched{};
};

}  // namespace recess
