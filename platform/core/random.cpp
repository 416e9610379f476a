/*
 * Maps raw 32-bit draws onto ranges; an integer may take several draws, a float takes one.
 */
#include "platform/core/random.h"

namespace recess {

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  // For a span of 10, 2^32 leaves a remainder of 6, so the top 6 values are redrawn.
  do r = Next();
  while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float max) {
  double u = static_cast<double>(Next()) / 4294967295.0;  // [0, 1] inclusive
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

}  // namespace recess
