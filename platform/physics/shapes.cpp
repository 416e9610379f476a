/*
 * Builds oriented boxes, bounds shapes and decides whether two of them overlap. ShapesOverlap
 * picks a test by the pair of kinds: capsules compare the distance between their segments with
 * their radii, boxes look for a separating axis, and a mixed pair measures the capsule's segment
 * against the box. Distances are compared squared, which spares a square root. The functions keep
 * no state between calls.
 */
#include "platform/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace recess {
namespace {

float Comp(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// A point in the box's own frame (centred, along its axes).
Vec3 ToBoxFrame(Vec3 p, const Shape& box) {
  Vec3 d = p - box.centre;
  return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}

// Adds up only the excess beyond the faces, so a point inside gives 0. For half sizes of 1, the
// point (2, 3, 0) gives 1 + 4 = 5.
float PointBoxSqDistanceLocal(Vec3 p, Vec3 half) {
  float s = 0;
  for (int i = 0; i < 3; ++i) {
    float d = std::fabs(Comp(p, i)) - Comp(half, i);
    if (d > 0) s += d * d;
  }
  return s;
}

bool BoxesOverlap(const Shape& s, const Shape& t) {
  // Separating axes: the three face normals of each box and the nine edge cross products.
  const Vec3 d = t.centre - s.centre;
  auto separated = [&](Vec3 axis, float slack) {
    float rs = 0, rt = 0;
    for (int i = 0; i < 3; ++i) {
      rs += Comp(s.half, i) * std::fabs(Dot(s.axis[i], axis));
      rt += Comp(t.half, i) * std::fabs(Dot(t.axis[i], axis));
    }
    // The boxes are apart on this axis when their centres lie further apart than both projected
    // half extents together. The strict comparison lets touching boxes overlap.
    return std::fabs(Dot(d, axis)) > rs + rt + slack;
  };
  for (int i = 0; i < 3; ++i)
    if (separated(s.axis[i], 0) || separated(t.axis[i], 0)) return false;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      Vec3 axis = Cross(s.axis[i], t.axis[j]);
      float len = axis.Length();
      // Nearly parallel edges give no axis of their own; the face axes cover them.
      if (len < 1e-5f) continue;
      // Dividing by a short cross product magnifies rounding error, so these axes need a small
      // extra gap before they may declare the boxes apart.
      if (separated(axis / len, 1e-5f)) return false;
    }
  }
  return true;
}

}  // namespace

Shape Shape::Box(Vec3 centre, Vec3 half, Quat rotation) {
  Shape s;
  s.kind = Kind::Box;
  s.centre = centre;
  // The overlap, bounds and distance code all add or subtract half sizes as lengths, so negative
  // ones are made positive here.
  s.half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
  s.axis[0] = rotation * Vec3::Right();
  s.axis[1] = rotation * Vec3::Up();
  s.axis[2] = rotation * Vec3::Forward();
  return s;
}

Aabb Shape::Bounds() const {
  if (kind == Kind::Capsule) {
    Vec3 r{radius, radius, radius};
    Vec3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    Vec3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    return {lo - r, hi + r};
  }
  // Each box axis adds its absolute share to every world extent. A box with half sizes of 1 turned
  // 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
  Vec3 e;
  for (int i = 0; i < 3; ++i) {
    e.x += std::fabs(axis[i].x) * Comp(half, i);
    e.y += std::fabs(axis[i].y) * Comp(half, i);
    e.z += std::fabs(axis[i].z) * Comp(half, i);
  }
  return {centre - e, centre + e};
}

bool Shape::IsFinite() const {
  if (kind == Kind::Capsule) return Finite(a) && Finite(b) && std::isfinite(radius);
  return Finite(centre) && Finite(half) && Finite(axis[0]) && Finite(axis[1]) && Finite(axis[2]);
}

float SegmentSegmentSqDistance(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
  const float eps = 1e-12f;
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
  float s = 0, t = 0;
  if (a <= eps && e <= eps) return r.SqrLength();
  if (a <= eps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = Dot(d1, r);
    if (e <= eps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      // Closest points of the infinite lines, then clamped back onto both segments.
      float b = Dot(d1, d2), denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and the steps below find
      // the matching t.
      s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Once t is clamped to an end, the earlier s is no longer the best, so it is solved again
      // for that end point. With segments (0,0,0)-(2,0,0) and (3,1,0)-(3,5,0), t comes out as
      // -0.25 and becomes 0, s stays 1, and the result is 2.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).SqrLength();
}

float SegmentBoxSqDistance(Vec3 p, Vec3 q, const Shape& box) {
  Vec3 lp = ToBoxFrame(p, box), lq = ToBoxFrame(q, box);
  auto at = [&](float t) { return PointBoxSqDistanceLocal(lp + (lq - lp) * t, box.half); };
  if ((lq - lp).SqrLength() < 1e-12f) return at(0);
  // The distance to a convex solid is convex along a line: a golden-section search over the
  // segment finds its minimum in a fixed number of evaluations.
  const float g = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  float f1 = at(x1), f2 = at(x2);
  // Stops early when both samples are zero, since the segment then already meets the box. Each
  // round keeps about 0.618 of the range and reuses one earlier sample, so it costs one new
  // evaluation.
  for (int i = 0; i < 40 && f1 + f2 > 0; ++i) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = at(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = at(x2);
    }
  }
  // The search samples only inside the range, so both ends are tested too; the minimum often lies
  // exactly there.
  return std::min({f1, f2, at(0), at(1)});
}

bool ShapesOverlap(const Shape& s, const Shape& t) {
  using K = Shape::Kind;
  if (s.kind == K::Capsule && t.kind == K::Capsule) {
    float r = s.radius + t.radius;
    return SegmentSegmentSqDistance(s.a, s.b, t.a, t.b) <= r * r;
  }
  if (s.kind == K::Box && t.kind == K::Box) return BoxesOverlap(s, t);
  // Exactly one capsule and one box remain here, so the two references pick different arguments
  // and the argument order does not matter.
  const Shape& cap = s.kind == K::Capsule ? s : t;
  const Shape& box = s.kind == K::Box ? s : t;
  return SegmentBoxSqDistance(cap.a, cap.b, box) <= cap.radius * cap.radius;
}

}  // namespace recess
