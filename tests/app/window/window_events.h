#pragma once
// Lines of a `--window-events` file for this program's tests: where a button is in window
// pixels, and a left click there.

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/ui/layout.h"

namespace recess::testing {

/// A point of the window in pixels, y downwards.
struct Spot {
  int x, y;
};

/// The centre of `r` (UI units, y up from the bottom of a 1280x720 screen) in window pixels.
inline Spot ToWindow(const Rect& r) {
  Vec3 c = r.centre();
  return {int(std::lround(c.x)), int(std::lround(720 - c.y))};
}

/// A click: the button down in `frame`, up in the next.
inline std::string Click(uint64_t frame, Spot s) {
  const std::string at = " mouse " + std::to_string(s.x) + " " + std::to_string(s.y);
  return std::to_string(frame) + at + " down\n" + std::to_string(frame + 1) + at + " up\n";
}

}  // namespace recess::testing
