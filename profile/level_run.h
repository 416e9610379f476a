#pragma once
// One run of a level: from its controller's wake-up until the level is left, restarted or its
// scene switched. Something started for a level takes the run it was started in and, after each
// wait, asks whether that run is still being played; once it is not, what was due for it (a
// reward, an outcome window) is not done for the menu or for a fresh run of the same level.
//
//   const LevelRun run = LevelRun::Now();
//   co_await Wait(2);
//   if (!run.current()) co_return;
//
// It also says which level is being played, so that the UI and the profile can name it without
// reaching into the level controller.

#include <cstdint>

#include "platform/core/class_state.h"

namespace recess {

class World;

class LevelRun {
 public:
  /// The run being played now (between levels, the time since the last one ended).
  static LevelRun Now() { return LevelRun(serial.get()); }
  /// A level controller wakes to play `level`: every run taken before is over.
  static void Begin(int level) {
    Over();
    playing.get() = level;
    stay.get() = ++stays.get();
  }
  /// The level controller goes with its scene: no level is being played any more.
  static void End() {
    Over();
    playing.get() = 0;
    stay.get() = 0;
  }
  /// The one being played ends: every run taken before is over. Called by the operations that
  /// leave or restart a level (their scene switch comes only at the end of the frame, after
  /// that frame's routines), while its controller still stands.
  static void Over() { ++serial.get(); }

  /// The level number a controller is playing (from its wake-up until it goes), or 0.
  static int Playing() { return playing.get(); }
  /// Names the level controller's stay, from its wake-up until it goes (unlike the run, which
  /// the leaving operations end sooner): unique for each wake-up, 0 when there is none.
  static uint64_t Stay() { return stay.get(); }
  /// The level being played, or with no controller the stored level number read the same way
  /// (a number below 1 plays level 1), so one level is played and paid as one.
  static int PlayedLevel(World& w);

  bool current() const { return serial_ == serial.get(); }
  bool operator==(const LevelRun&) const = default;

 private:
  explicit LevelRun(uint64_t s) : serial_(s) {}
  static inline ClassWide<uint64_t> serial{0};
  static inline ClassWide<int> playing{0};
  static inline ClassWide<uint64_t> stays{0};
  static inline ClassWide<uint64_t> stay{0};
  uint64_t serial_;
};

}  // namespace recess
