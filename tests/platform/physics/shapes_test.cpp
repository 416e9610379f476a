// Exact overlap tests and the broad phase, checked against plain geometry and brute force.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/random.h"
#include "platform/physics/broadphase.h"
#include "platform/physics/shapes.h"

namespace recess {
namespace {

/// A unit-half cube for the crossed-edges cases: the first (at 0) turned about y, the
/// second (further along x) about z, so a vertical edge of one faces a z edge of the other.
Shape EdgeBox(float x) {
  // The frame turns both the centre offset and each box's orientation, so the pair keeps its
  // relative pose and only its direction in the world changes. Each box points an edge at the
  // other, √2 from its own centre, so the gap between the edges is x − 2√2. That is why the cases
  // sit 0.1 either side of √8 ≈ 2.828.
  const Quat frame = Quat::Euler(20, 30, 10);
  // The exact comparison with zero picks the first box, so callers must pass a literal 0 for it.
  // In `frame * own` the box's own turn is applied first, about its local axis, and then the
  // shared frame.
  Quat own = x == 0 ? Quat::Euler(0, 45, 0) : Quat::Euler(0, 0, 45);
  return Shape::Box(frame * Vec3{x, 0, 0}, {1, 1, 1}, frame * own);
}

TEST(ShapesOverlap, PairsOfEveryKind) {
  const Quat turned = Quat::Euler(0, 45, 0);
  const Quat tipped = Quat::Euler(45, 0, 45);
  struct Case {
    const char* name;
    Shape s, t;
    bool meets;
  };
  // Shapes that just touch count as meeting: spheres of radius 1 set 2 apart, or unit-half boxes
  // with centres 2 apart. Other cases bracket a threshold closely. A capsule axis at (1.3, 1.3) is
  // 0.3·√2 ≈ 0.424 from the box edge at (1, 1), so radius 0.45 meets it and 0.4 misses. A box
  // turned 45° reaches √2 along x, so it meets the other's face up to 1 + √2 ≈ 2.414, between 2.35
  // and 2.45.
  const Case cases[] = {
      {"spheres apart", Shape::Sphere({0, 0, 0}, 1), Shape::Sphere({2.01f, 0, 0}, 1), false},
      {"spheres touching", Shape::Sphere({0, 0, 0}, 1), Shape::Sphere({0, 2, 0}, 1), true},
      {"sphere beside a capsule's middle", Shape::Capsule({0, -2, 0}, {0, 2, 0}, 0.5f),
       Shape::Sphere({1.4f, 0.3f, 0}, 1), true},
      {"sphere past a capsule's end", Shape::Capsule({0, -2, 0}, {0, 2, 0}, 0.5f), Shape::Sphere({0, 3.6f, 0}, 1),
       false},
      {"sphere near a capsule's end", Shape::Capsule({0, -2, 0}, {0, 2, 0}, 0.5f), Shape::Sphere({0, 3.4f, 0}, 1),
       true},
      {"crossed capsules", Shape::Capsule({-2, 0, 0}, {2, 0, 0}, 0.2f), Shape::Capsule({0, -2, 0.3f}, {0, 2, 0.3f}, 0.2f),
       true},
      {"crossed capsules a little apart", Shape::Capsule({-2, 0, 0}, {2, 0, 0}, 0.2f),
       Shape::Capsule({0, -2, 0.5f}, {0, 2, 0.5f}, 0.2f), false},
      {"parallel capsules", Shape::Capsule({0, 0, 0}, {0, 3, 0}, 0.5f), Shape::Capsule({0.9f, 1, 0}, {0.9f, 5, 0}, 0.5f),
       true},
      {"capsules end to end", Shape::Capsule({0, 0, 0}, {0, 3, 0}, 0.5f), Shape::Capsule({0, 4.1f, 0}, {0, 6, 0}, 0.5f),
       false},
      {"sphere on a box face", Shape::Box({0, 0, 0}, {1, 1, 1}, {}), Shape::Sphere({1.5f, 0, 0}, 0.5f), true},
      {"sphere off a box corner", Shape::Box({0, 0, 0}, {1, 1, 1}, {}), Shape::Sphere({1.4f, 1.4f, 1.4f}, 0.5f),
       false},
      {"sphere off a turned box's corner", Shape::Box({0, 0, 0}, {1, 1, 1}, turned),
       Shape::Sphere({1.2f, 0, 1.2f}, 0.2f), false},
      {"sphere on a turned box's corner", Shape::Box({0, 0, 0}, {1, 1, 1}, turned),
       Shape::Sphere({1.45f, 0, 0}, 0.1f), true},
      {"sphere inside a box", Shape::Box({0, 0, 0}, {3, 3, 3}, tipped), Shape::Sphere({0.5f, 0.5f, 0}, 0.1f), true},
      {"capsule through a box", Shape::Box({0, 0, 0}, {1, 1, 1}, {}), Shape::Capsule({-5, 0, 0}, {5, 0, 0}, 0.1f),
       true},
      {"capsule passing a box edge", Shape::Box({0, 0, 0}, {1, 1, 1}, {}),
       Shape::Capsule({-5, 1.3f, 1.3f}, {5, 1.3f, 1.3f}, 0.45f), true},
      {"capsule missing a box edge", Shape::Box({0, 0, 0}, {1, 1, 1}, {}),
       Shape::Capsule({-5, 1.3f, 1.3f}, {5, 1.3f, 1.3f}, 0.4f), false},
      {"boxes side by side", Shape::Box({0, 0, 0}, {1, 1, 1}, {}), Shape::Box({2, 0, 0}, {1, 1, 1}, {}), true},
      {"boxes apart", Shape::Box({0, 0, 0}, {1, 1, 1}, {}), Shape::Box({2.1f, 0, 0}, {1, 1, 1}, {}), false},
      {"turned box reaching a face", Shape::Box({0, 0, 0}, {1, 1, 1}, {}), Shape::Box({2.35f, 0, 0}, {1, 1, 1}, turned),
       true},
      {"turned box short of a face", Shape::Box({0, 0, 0}, {1, 1, 1}, {}), Shape::Box({2.45f, 0, 0}, {1, 1, 1}, turned),
       false},
      // Two boxes with edges crossed at right angles, the whole pair turned off the world axes:
      // no face axis separates them, only the cross product of the two edges does.
      {"edges crossed apart", EdgeBox(0), EdgeBox(std::sqrt(8.0f) + 0.1f), false},
      {"edges crossed together", EdgeBox(0), EdgeBox(std::sqrt(8.0f) - 0.1f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShapesOverlap(c.s, c.t), c.meets);
    // A mixed pair, such as a box and a sphere, arrives here with its kinds swapped, so both
    // argument orders are covered.
    EXPECT_EQ(ShapesOverlap(c.t, c.s), c.meets) << "the test is symmetric";
    // Only meeting shapes are held to this, since bounds may overlap while the shapes are apart.
    // The sphere off the box corner is one such case: its bounds start at 0.9, inside the box's 1,
    // yet its centre is 0.4·√3 ≈ 0.69 from the corner and its radius is 0.5.
    if (c.meets) {
      EXPECT_TRUE(c.s.Bounds().Overlaps(c.t.Bounds())) << "bounds contain the shapes";
    }
  }
}

TEST(ShapesOverlap, BoundsOfATurnedBoxHoldItsCorners) {
  Shape box = Shape::Box({1, 2, 3}, {1, 2, 0.5f}, Quat::Euler(30, 60, 10));
  Aabb b = box.Bounds();
  // The three bits of i choose the sign along each box axis: i = 5 is binary 101, giving +x, −y,
  // +z. A box is the convex hull of its corners, so bounds that hold all eight hold the whole box.
  // The test does not ask for the bounds to be tight.
  for (int i = 0; i < 8; ++i) {
    Vec3 corner = box.centre + box.axis[0] * (i & 1 ? box.half.x : -box.half.x) +
                  box.axis[1] * (i & 2 ? box.half.y : -box.half.y) + box.axis[2] * (i & 4 ? box.half.z : -box.half.z);
    EXPECT_GE(corner.x, b.min.x - 1e-5f);
    EXPECT_LE(corner.x, b.max.x + 1e-5f);
    EXPECT_GE(corner.y, b.min.y - 1e-5f);
    EXPECT_LE(corner.y, b.max.y + 1e-5f);
    EXPECT_GE(corner.z, b.min.z - 1e-5f);
    EXPECT_LE(corner.z, b.max.z + 1e-5f);
  }
}

// --- broad phase -------------------------------------------------------------------------

using PairSet = std::set<std::pair<uint32_t, uint32_t>>;

// Makes the comparison independent of the order in which pairs are reported. A set would silently
// swallow a repeated pair, so the result of each insert is checked, along with the smaller index
// coming first.
PairSet AsSet(const std::vector<IndexPair>& pairs) {
  PairSet s;
  for (auto& p : pairs) {
    EXPECT_LT(p.a, p.b);
    EXPECT_TRUE(s.insert({p.a, p.b}).second) << "pair " << p.a << "," << p.b << " reported twice";
  }
  return s;
}

// The reference answer: every pair tested once, with j above i so the pairs have the same
// smaller-first form that AsSet demands.
PairSet BruteBoxes(const std::vector<Aabb>& boxes) {
  PairSet s;
  for (uint32_t i = 0; i < boxes.size(); ++i)
    for (uint32_t j = i + 1; j < boxes.size(); ++j)
      if (boxes[i].Overlaps(boxes[j])) s.insert({i, j});
  return s;
}

PairSet BruteSpheres(const std::vector<Vec3>& c, const std::vector<float>& r) {
  PairSet s;
  for (uint32_t i = 0; i < c.size(); ++i)
    for (uint32_t j = i + 1; j < c.size(); ++j)
      if (SpheresOverlap(c[i], r[i], c[j], r[j])) s.insert({i, j});
  return s;
}

struct Layout {
  const char* name;
  size_t count;
  Vec3 extent;    ///< centres are spread over [0, extent]
  // Full widths, not half extents: the tests halve them to get a box's half size or a sphere's
  // radius.
  float minSize, maxSize;
  bool oneGiant;  ///< the first entry spans the whole layout
};

// With a zero extent the centres agree on that axis, so "thin line" starts out separated along x
// alone. In "all in one spot" the equal sizes and shared centre make all 50·49/2 = 1225 pairs
// overlap at the first step, before the velocities spread them.
const Layout kLayouts[] = {
    {"dense cube", 300, {10, 10, 10}, 0.2f, 1.5f, false},
    {"flat level", 400, {60, 2, 60}, 0.3f, 3.0f, false},
    {"thin line", 200, {80, 0, 0}, 0.1f, 1.0f, false},
    {"with one giant", 300, {30, 30, 30}, 0.2f, 1.0f, true},
    {"all in one spot", 50, {0, 0, 0}, 0.5f, 0.5f, false},
    // Many cells across both axes, most of them empty: neighbours on every side, or none.
    {"sparse cube", 900, {40, 40, 40}, 0.5f, 2.5f, false},
};

TEST(SweepAndPrune, FindsExactlyTheOverlappingBoxesAsTheyMove) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    Random rng(7);
    std::vector<Vec3> centre(l.count), half(l.count), vel(l.count);
    for (size_t i = 0; i < l.count; ++i) {
      centre[i] = {rng.Range(0.f, l.extent.x), rng.Range(0.f, l.extent.y), rng.Range(0.f, l.extent.z)};
      half[i] = Vec3{rng.Range(l.minSize, l.maxSize), rng.Range(l.minSize, l.maxSize), rng.Range(l.minSize, l.maxSize)} *
                0.5f;
      vel[i] = {rng.Range(-0.3f, 0.3f), rng.Range(-0.3f, 0.3f), rng.Range(-0.3f, 0.3f)};
    }
    // The centre lies within [0, extent], so a half size of the full extent covers the layout
    // wherever it landed: a centre at 10 with extent 30 spans −20 to 40.
    if (l.oneGiant) half[0] = l.extent;
    // Both finders outlive the step loop on purpose; building them anew each step would leave the
    // reuse of an earlier order untested.
    SweepAndPrune sap, marked;
    std::vector<IndexPair> out;
    std::vector<Aabb> boxes(l.count);
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(step);
      if (step == 8) {
        // Teleport everything and drop one: the kept order is useless now.
        for (auto& c : centre) c = {rng.Range(0.f, l.extent.x), rng.Range(0.f, l.extent.y), rng.Range(0.f, l.extent.z)};
        // The last entry goes from all three arrays together, so indices stay aligned and the
        // giant at index 0 survives. An order kept from the larger count now names an index past
        // the end, which the finder must cope with.
        centre.pop_back();
        half.pop_back();
        boxes.pop_back();
      }
      for (size_t i = 0; i < centre.size(); ++i) {
        // Boxes are taken before the centres move, so step 0 tests the starting layout.
        boxes[i] = {centre[i] - half[i], centre[i] + half[i]};
        centre[i] += vel[i];
      }
      sap.FindPairs(boxes, out);
      EXPECT_EQ(AsSet(out), BruteBoxes(boxes));
      // Marked boxes (every third): only the pairs with one of them, found by a second finder
      // so each keeps its own order from step to step.
      std::vector<uint8_t> marks(boxes.size());
      for (size_t i = 0; i < marks.size(); i += 3) marks[i] = 1;
      // The same output vector serves both finders, so a call must replace its contents; pairs
      // left from the unmarked search would appear as repeats or as pairs without a mark.
      marked.FindPairs(boxes, out, marks);
      // One marked member is enough: with 0, 3, 6 and so on marked, (1, 3) is expected and (1, 2)
      // is not, while (0, 3) must still come only once.
      PairSet withMark;
      for (const auto& [a, b] : BruteBoxes(boxes))
        if (marks[a] || marks[b]) withMark.insert({a, b});
      EXPECT_EQ(AsSet(out), withMark);
    }
  }
}

TEST(SweepAndPrune, FindsExactlyTheOverlappingSpheresAsTheyMove) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    Random rng(11);
    std::vector<Vec3> centre(l.count), vel(l.count);
    std::vector<float> radius(l.count);
    for (size_t i = 0; i < l.count; ++i) {
      centre[i] = {rng.Range(0.f, l.extent.x), rng.Range(0.f, l.extent.y), rng.Range(0.f, l.extent.z)};
      radius[i] = rng.Range(l.minSize, l.maxSize) * 0.5f;
      vel[i] = {rng.Range(-0.3f, 0.3f), rng.Range(-0.3f, 0.3f), rng.Range(-0.3f, 0.3f)};
    }
    if (l.oneGiant) radius[0] = l.extent.x;
    SweepAndPrune sap;
    std::vector<IndexPair> out;
    // Summed over all ten steps, so a layout in which both sides found nothing throughout cannot
    // pass as a match.
    size_t found = 0;
    for (int step = 0; step < 10; ++step) {
      SCOPED_TRACE(step);
      sap.FindSpherePairs(centre, radius, out);
      EXPECT_EQ(AsSet(out), BruteSpheres(centre, radius));
      found += out.size();
      for (size_t i = 0; i < centre.size(); ++i) centre[i] += vel[i];
    }
    EXPECT_GT(found, 0u) << "the layout has overlaps to find";
  }
}

TEST(SweepAndPrune, EmptyAndSingleInputs) {
  SweepAndPrune sap;
  // Starts with a stale pair, so the empty input must clear the output and not merely return
  // early.
  std::vector<IndexPair> out{{1, 2}};
  sap.FindPairs({}, out);
  EXPECT_TRUE(out.empty());
  std::vector<Vec3> one{{1, 2, 3}};
  std::vector<float> r{1};
  // A lone sphere must not be paired with itself.
  sap.FindSpherePairs(one, r, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace recess
