#pragma once
// World-space collision shapes and the exact overlap tests between them. Spheres are
// capsules whose segment has no length; boxes are oriented.

#include <cstdint>

#include "platform/core/math.h"
#include "platform/physics/broadphase.h"

namespace recess {

struct Shape {
  enum class Kind : uint8_t { Capsule, Box };
  Kind kind = Kind::Capsule;
  // Capsule (and sphere): the segment from a to b, swept by a ball of `radius`.
  Vec3 a, b;
  float radius = 0;
  // Box: centre, half sizes along its own axes, and those axes in world space (unit length).
  Vec3 centre, half;
  Vec3 axis[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};

  static Shape Sphere(Vec3 c, float r) { return Capsule(c, c, r); }
  static Shape Capsule(Vec3 a, Vec3 b, float r) {
    Shape s;
    s.kind = Kind::Capsule;
    s.a = a;
    s.b = b;
    s.radius = r;
    return s;
  }
  static Shape Box(Vec3 centre, Vec3 half, Quat rotation);

  Aabb Bounds() const;
  bool IsFinite() const;
};

/// Squared distance between segments [p1, q1] and [p2, q2] (either may be a point).
float SegmentSegmentSqDistance(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);
/// Squared distance between segment [p, q] and a solid box (zero when they meet).
float SegmentBoxSqDistance(Vec3 p, Vec3 q, const Shape& box);
/// Exact overlap test; touching counts.
bool ShapesOverlap(const Shape& s, const Shape& t);

}  // namespace recess
