#pragma once
// The game as this program's tests start it: in a real window on a virtual X display.

#include <string>

#include "tests/support/run_command.h"

namespace recess::testing {

/// Mesa and SDL keep some allocations until exit; only the game's own leaks would matter, and
/// the unit tests cover its code under the leak checker. Sound goes to SDL's dummy device.
inline constexpr const char* kWindowRunEnv = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy ";

/// The shell words that run the game with `args` in a 1280x720 window under xvfb-run.
inline std::string WindowCommand(const std::string& args) {
  return std::string(kWindowRunEnv) + "xvfb-run -a -s '-screen 0 1280x720x24' " + RecessCommand(args);
}

}  // namespace recess::testing
