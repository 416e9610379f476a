// Feeds arbitrary text to the input-script reader. Beyond not crashing: a refused script
// says file:line and keeps no command; an accepted one has its commands in frame order,
// from frame 1 on, with finite positions.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto r = recess::ParseInputScript(text, "fuzz.input");
  if (!r.error.empty()) {
    if (!r.commands.empty() || r.error.rfind("fuzz.input:", 0) != 0) __builtin_trap();
    return 0;
  }
  uint64_t last = 0;
  for (const auto& c : r.commands) {
    if (c.frame == 0 || c.frame < last) __builtin_trap();
    last = c.frame;
    if (!std::isfinite(c.position.x) || !std::isfinite(c.position.y)) __builtin_trap();
  }
  return 0;
}
