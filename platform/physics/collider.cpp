/*
 * Turns each collider's local settings and its object's transform into a world-space shape, and
 * gives the matching inertia per unit mass. WorldShape does the scaling, and the sphere and
 * capsule inertias are taken from its result, so shape and inertia agree on the size in effect.
 * Sizes are made non-negative along the way, so mirrored scales work. The enable, disable and
 * destroy callbacks enter the collider in the PhysicsWorld and take it out again, with physics_ as
 * the link back while it is registered.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace recess {
namespace {

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max({v.x, v.y, v.z}); }
float Comp(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
Vec3 UnitAxis(int i) { return i == 0 ? Vec3::Right() : i == 1 ? Vec3::Up() : Vec3::Forward(); }

/// A capsule of the given world radius and full height along `axis` (unit, world).
Shape CapsuleShape(Vec3 centre, Vec3 axis, float radius, float height) {
  radius = std::fabs(radius);
  // Half the distance between the cap centres: height 2 with radius 0.5 gives 0.5. A height below
  // the diameter gives 0, which leaves a sphere.
  float half = std::max(std::fabs(height) * 0.5f - radius, 0.0f);
  return Shape::Capsule(centre - axis * half, centre + axis * half, radius);
}

/// Solid cylinder of radius r and length h along local axis `along`: close enough for a capsule.
Vec3 CylinderInertia(float r, float h, int along) {
  // Per unit mass: r = 0.5 and h = 2 give 0.125 about the axis and 4.75 / 12, about 0.396, across
  // it.
  float axial = 0.5f * r * r, across = (3 * r * r + h * h) / 12;
  Vec3 out{across, across, across};
  (along == 0 ? out.x : along == 1 ? out.y : out.z) = axial;
  return out;
}

}  // namespace

// --- registration ------------------------------------------------------------------------

void Collider::OnEnable() { PhysicsWorld::Of(world()).Register(*this); }

void Collider::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

void Collider::OnDestroy() {
  // Unregistering clears physics_, so a collider that was disabled first can reach the physics
  // world only through its World.
  if (auto* p = world().TryGet<PhysicsWorld>()) p->Destroyed(*this);
}

Collider::~Collider() {
  // Freed without the usual callbacks (an aborted load): still leave no dangling entry.
  if (physics_) physics_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

// --- shapes ------------------------------------------------------------------------------

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  Field(v, "center", center);
  Field(v, "radius", radius);
}

Shape SphereCollider::WorldShape() const {
  const SceneObject& o = gameObject();
  // Scale (1, -3, 2) with radius 0.5 gives 1.5: the largest magnitude counts, not the largest
  // signed value.
  return Shape::Sphere(o.TransformPoint(center), std::fabs(radius) * MaxOf(Abs(o.lossyScale())));
}

Vec3 SphereCollider::UnitInertia() const {
  float r = WorldShape().radius, i = 0.4f * r * r;
  return {i, i, i};
}

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  Field(v, "center", center);
  Field(v, "size", size);
}

Shape BoxCollider::WorldShape() const {
  const SceneObject& o = gameObject();
  // Half extents must not be negative: size 2 under scale -3 gives 3.
  return Shape::Box(o.TransformPoint(center), Abs(Scale(size, o.lossyScale())) * 0.5f, o.rotation());
}

Vec3 BoxCollider::UnitInertia() const {
  Vec3 d = Abs(Scale(size, gameObject().lossyScale()));
  return Vec3{d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y} / 12.0f;
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  Field(v, "center", center);
  Field(v, "radius", radius);
  Field(v, "height", height);
  Field(v, "direction", direction);
}

Shape CapsuleCollider::WorldShape() const {
  const SceneObject& o = gameObject();
  int ax = std::clamp(static_cast<int>(direction), 0, 2);
  Vec3 s = Abs(o.lossyScale());
  // The two axes other than ax, wrapping round: ax = 1 compares z and x.
  float across = std::max(Comp(s, (ax + 1) % 3), Comp(s, (ax + 2) % 3));
  return CapsuleShape(o.TransformPoint(center), o.rotation() * UnitAxis(ax), radius * across,
                      height * Comp(s, ax));
}

Vec3 CapsuleCollider::UnitInertia() const {
  Shape s = WorldShape();
  int ax = std::clamp(static_cast<int>(direction), 0, 2);
  // End-to-end length as built, so a height raised to the diameter counts at its raised value.
  return CylinderInertia(s.radius, Distance(s.a, s.b) + 2 * s.radius, ax);
}

void CharacterCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  Field(v, "center", center);
  Field(v, "radius", radius);
  Field(v, "height", height);
}

Shape CharacterCollider::WorldShape() const {
  const SceneObject& o = gameObject();
  Vec3 s = Abs(o.lossyScale());
  // The object's rotation is left out on purpose of staying upright, so scale y always stretches
  // the height and x and z the radius.
  return CapsuleShape(o.TransformPoint(center), Vec3::Up(), radius * std::max(s.x, s.z), height * s.y);
}

Vec3 CharacterCollider::UnitInertia() const {
  Shape s = WorldShape();
  return CylinderInertia(s.radius, Distance(s.a, s.b) + 2 * s.radius, 1);
}

}  // namespace recess
