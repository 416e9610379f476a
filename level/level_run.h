#pragma once
// One run of a level: from its controller's wake-up until the level is left, restarted or its
// scene switched. Something started for a level takes the run it was started in and, after each
// wait, asks whether that run is still being played; once it is not, what was due for it (a
// reward, an outcome window) is not done for the menu or for a fresh run of the same level.
//
//   const LevelRun run = LevelRun::Now();
//   co_await Wait(2);
//   if (!run.current()) co_return;

#include <cstdint>

#include "platform/core/class_state.h"

namespace recess {

class LevelRun {
 public:
  /// The run being played now (between levels, the time since the last one ended).
  static LevelRun Now() { return LevelRun(serial.get()); }
  /// A level starts, or the one being played ends: every run taken before is over. Called when
  /// the level controller wakes and goes, and by the operations that leave or restart a level
  /// (their scene switch comes only at the end of the frame, after that frame's routines).
  static void Over() { ++serial.get(); }

  bool current() const { return serial_ == serial.get(); }

 private:
  explicit LevelRun(uint64_t s) : serial_(s) {}
  static inline ClassWide<uint64_t> serial{0};
  uint64_t serial_;
};

}  // namespace recess
