#pragma once
// Broad phase: sort-and-sweep within cells. The two axes across the sweep are cut into cells at
// least as wide as the largest entry, so overlapping entries always share a cell or sit in
// neighbouring ones; entries are sorted by cell, then by their lower bound on the sweep axis,
// and each is compared only with the entries of its own cell and of four of its neighbours
// (the other four see it from their side) that start before it ends. At a constant density a
// cell holds a constant number of entries, so the work grows with the number of entries, not
// faster (one axis of strips alone leaves each strip's column growing with the world).
//
// The order from the previous call is kept, so for objects that move a little per step
// the re-sort is an insertion sort over almost sorted data. It works on plain arrays (the
// physics world feeds it its colliders' bounds, the benchmark raw sphere positions). All
// buffers are kept between calls: after the first call with a given count, a call
// allocates nothing unless `out` must grow. Inputs must be finite.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace recess {

struct Aabb {
  Vec3 min, max;
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
};

/// Two input positions, `a < b`.
struct IndexPair {
  uint32_t a = 0, b = 0;
  bool operator==(const IndexPair&) const = default;
  bool operator<(const IndexPair& o) const { return a != o.a ? a < o.a : b < o.b; }
};

/// Exact sphere test shared by the broad phase and anyone who checks its output.
/// Touching counts as overlapping.
inline bool SpheresOverlap(Vec3 a, float ra, Vec3 b, float rb) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  float r = ra + rb;
  return dx * dx + dy * dy + dz * dz <= r * r;
}

class SweepAndPrune {
 public:
  /// Fills `out` with every pair of overlapping boxes, touching included. Given `marks` (one
  /// per box), only the pairs with at least one marked box: the pairs of two unmarked boxes
  /// (characters that walk through each other, say) are never looked at.
  void FindPairs(std::span<const Aabb> boxes, std::vector<IndexPair>& out, std::span<const uint8_t> marks = {});

  /// Fills `out` with every pair of overlapping spheres (exact test, touching included);
  /// `centres` and `radii` have one entry per sphere.
  void FindSpherePairs(std::span<const Vec3> centres, std::span<const float> radii, std::vector<IndexPair>& out);

  /// Forgets the kept order: the next call sorts from scratch and picks its axes anew.
  void Reset() { entries_.clear(); }

 private:
  struct Entry {
    int32_t cellA, cellB;  ///< the cell on the two axes across the sweep
    bool marked;
    float key;  ///< the lower bound on the sweep axis
    float hi;   ///< the upper bound on the sweep axis, a hair wide
    uint32_t id;
  };
  /// Entries [begin, end) of the sorted order share the cell (a, b): the unmarked ones
  /// [begin, split), the marked ones [split, end).
  struct Cell {
    int32_t a, b;
    uint32_t begin, split, end;
  };
  void Prepare(size_t n, std::span<const Vec3> centres, std::span<const Vec3> halves, std::span<const uint8_t> marks);
  template <class Test>
  void Sweep(std::vector<IndexPair>& out, bool plainPairs, Test&& test);

  std::vector<Entry> entries_;  ///< in the kept order
  std::vector<Entry> placed_;   ///< by input position, this call's
  int sweepAxis_ = 0, axisA_ = 1, axisB_ = 2;
  float maxSweepExtent_ = 0;
  // Sorted copies of what the sweep reads, so its inner loops walk contiguous memory.
  std::vector<float> lo_, hi_;  ///< bounds on the sweep axis
  std::vector<Cell> cells_;
  std::vector<uint8_t> marked_;
  std::vector<uint32_t> id_;
  std::vector<Aabb> boxes_;
  std::vector<Vec3> centres_, halves_;
  std::vector<float> radii_;
};

}  // namespace recess
