/*
 * Gathers forces and torques in accumulators, then turns them into velocity and motion when
 * Integrate runs. Enabling a body registers it with its world's PhysicsWorld; disabling or
 * destroying it unregisters it while physics_ is set. AddForce and AddTorque change neither
 * velocity nor transform, so several calls before a step simply add up. Integrate ends by emptying
 * the accumulators, so each push counts for one step.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <numbers>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace recess {

void Rigidbody::VisitFields(FieldVisitor& v) {
  Field(v, "mass", mass);
  Field(v, "drag", drag);
  Field(v, "angularDrag", angularDrag);
  Field(v, "useGravity", useGravity);
  Field(v, "isKinematic", isKinematic);
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(world()).Register(*this); }

void Rigidbody::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

Rigidbody::~Rigidbody() {
  if (physics_) physics_->Unregister(*this);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: force_ += force; break;
    case ForceMode::Acceleration: acceleration_ += force; break;
    case ForceMode::Impulse: impulse_ += force; break;
    case ForceMode::VelocityChange: velocityChange_ += force; break;
  }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    case ForceMode::Acceleration: angularAcceleration_ += torque; break;
    case ForceMode::Impulse: angularImpulse_ += torque; break;
    case ForceMode::VelocityChange: angularVelocityChange_ += torque; break;
  }
}

Vec3 Rigidbody::inertiaTensor() const {
  // An explicitly set tensor is returned as it stands, without scaling by mass; the two fallbacks
  // below are per kilogram and do scale.
  if (inertia_) return *inertia_;
  float m = std::max(mass, 1e-7f);
  if (auto* c = gameObject().GetComponent<Collider>()) return c->UnitInertia() * m;
  return Vec3{0.1f, 0.1f, 0.1f} * m;  // a solid sphere of radius 0.5
}

void Rigidbody::Integrate(float dt, Vec3 gravity) {
  auto clear = [this] {
    force_ = acceleration_ = impulse_ = velocityChange_ = Vec3{};
    torque_ = angularAcceleration_ = angularImpulse_ = angularVelocityChange_ = Vec3{};
  };
  if (isKinematic) {
    // Pushes are dropped here so that they do not pile up and burst out when the body stops being
    // kinematic.
    clear();
    return;
  }
  SceneObject& o = gameObject();
  const float invMass = 1.0f / std::max(mass, 1e-7f);

  Vec3 accel = force_ * invMass + acceleration_;
  if (useGravity) accel += gravity;
  // With mass 2 and dt 0.02, a Force of 10 adds 0.1 m/s, while an Impulse of 10 adds 5 m/s
  // whatever the step length.
  velocity += accel * dt + impulse_ * invMass + velocityChange_;
  // Dividing keeps the factor above zero however large the drag; 1 - drag * dt would reverse the
  // velocity once drag * dt passed 1.
  if (drag > 0) velocity *= 1.0f / (1.0f + drag * dt);
  o.SetPosition(o.position() + velocity * dt);

  // Torque to angular acceleration through the inertia, taken about the body's own axes.
  const Quat q = o.rotation();
  // Only torques need the inertia, and finding it means a look at the collider.
  const bool torqued = torque_ != Vec3{} || angularImpulse_ != Vec3{};
  const Vec3 inertia = torqued ? inertiaTensor() : Vec3{};
  auto throughInertia = [&](Vec3 t) {
    if (t == Vec3{}) return t;
    Vec3 l = q.Inverse() * t;
    // An axis with zero inertia gets no spin from torque, which also avoids dividing by zero.
    l = {inertia.x > 0 ? l.x / inertia.x : 0, inertia.y > 0 ? l.y / inertia.y : 0,
         inertia.z > 0 ? l.z / inertia.z : 0};
    return q * l;
  };
  angularVelocity += (throughInertia(torque_) + angularAcceleration_) * dt + throughInertia(angularImpulse_) +
                     angularVelocityChange_;
  if (angularDrag > 0) angularVelocity *= 1.0f / (1.0f + angularDrag * dt);
  const float rate = angularVelocity.Length();
  if (rate * dt > 0) {
    float degrees = rate * dt * (180.0f / std::numbers::pi_v<float>);
    // The step's turn multiplies from the left because angularVelocity is about world axes. The
    // test above keeps a zero rate out of the division.
    o.SetRotation(Quat::AngleAxis(degrees, angularVelocity / rate) * q);
  }
  clear();
}

}  // namespace recess
