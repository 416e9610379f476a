#pragma once
// Seeded random numbers, reproducible for a given seed on every platform: the generator is
// std::mt19937 (fully specified) and the mappings to ranges are our own.

#include <cstdint>
#include <random>

namespace recess {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))) {}
  void Seed(uint64_t seed) { gen_.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32))); }

  /// Uniform integer in [min, max); returns min when the range is empty.
  int Range(int min, int max);
  /// Uniform float in [min, max], both ends included.
  float Range(float min, float max);
  /// Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }
  uint32_t Next() { return static_cast<uint32_t>(gen_()); }

 private:
  std::mt19937 gen_;
};

}  // namespace recess
