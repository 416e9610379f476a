#pragma once
// Flat colliders in the x-y plane for screen-style scenes (menus drawn in the world, the
// effects browser): no bodies and no events, only point probes. A collider takes part while
// enabled on an active object. Its shape follows the object's position, its rotation about z
// and its scale; the object's z only orders overlapping colliders.

#include <string_view>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace recess {

class Collider2D : public Component {
 public:
  Vec3 offset;  ///< centre in local units (x, y)

  /// True when the world point (x, y) lies inside the shape (edges included).
  bool OverlapPoint(Vec3 worldPoint) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  /// The test in local units, the point already relative to `offset`.
  virtual bool ContainsLocal(float x, float y) const = 0;
};

template <class Derived>
class Collider2DOf : public Collider2D {
 public:
  const ComponentType& Type() const override { return TypeOf<Derived>(); }
};

class BoxCollider2D : public Collider2DOf<BoxCollider2D> {
 public:
  static constexpr std::string_view kTypeName = "BoxCollider2D";
  Vec3 size{1, 1, 0};  ///< width and height in local units

  void VisitFields(FieldVisitor& v) override {
    Field(v, "offset", offset);
    Field(v, "size", size);
  }

 protected:
  bool ContainsLocal(float x, float y) const override;
};

class CircleCollider2D : public Collider2DOf<CircleCollider2D> {
 public:
  static constexpr std::string_view kTypeName = "CircleCollider2D";
  float radius = 0.5f;

  void VisitFields(FieldVisitor& v) override {
    Field(v, "offset", offset);
    Field(v, "radius", radius);
  }

 protected:
  bool ContainsLocal(float x, float y) const override;
};

/// What a probe found.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec3 point;
  explicit operator bool() const { return collider != nullptr; }
};

/// The flat colliders of a World.
class Physics2D : public Subsystem {
 public:
  explicit Physics2D(World&) {}
  static Physics2D& Of(World& world) { return world.Get<Physics2D>(); }

  /// The collider containing (point.x, point.y): of several, the one whose object has the
  /// lowest z (nearest a camera looking along +z), then the one enabled first. A zero-length
  /// cast from `point` finds the same.
  RaycastHit2D OverlapPoint(Vec3 point) const;
  size_t colliderCount() const { return colliders_.size(); }

 private:
  friend class Collider2D;
  void Add(Collider2D& c);
  void Remove(Collider2D& c);

  std::vector<Collider2D*> colliders_;  ///< in the order they were enabled
};

}  // namespace recess
