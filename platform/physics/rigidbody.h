#pragma once
// Rigid bodies: integrated every physics step by semi-implicit Euler (velocity first, then
// position and rotation from the new velocity). No collision response: bodies fly through
// colliders; only trigger events report the overlaps.
//
// Units: metres, seconds, kilograms; angular velocity in radians per second about world
// axes. Drag damps as v /= 1 + drag * dt per step.

#include <optional>
#include <string_view>

#include "platform/core/registry.h"

namespace recess {

class PhysicsWorld;

enum class ForceMode {
  Force,           ///< continuous, mass-scaled (N, N·m)
  Acceleration,    ///< continuous, ignores mass
  Impulse,         ///< at once, mass-scaled (N·s)
  VelocityChange,  ///< at once, ignores mass
};

class Rigidbody : public ComponentOf<Rigidbody> {
 public:
  static constexpr std::string_view kTypeName = "Rigidbody";

  float mass = 1;  ///< kept at or above 1e-7 when used
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Moved only by game code: not integrated, forces are dropped.
  bool isKinematic = false;
  Vec3 velocity;         ///< m/s, world
  Vec3 angularVelocity;  ///< rad/s, world axes

  void VisitFields(FieldVisitor& v) override;

  /// Accumulated and applied over the next physics step, then cleared. Force and
  /// Acceleration are scaled by the step; Impulse and VelocityChange are not.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// As AddForce, about world axes; turned into angular acceleration through the inertia.
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  /// Diagonal inertia (kg·m²) about the object's own axes: set, or else from the first
  /// collider on the object (a 0.5 m sphere when there is none), times mass.
  Vec3 inertiaTensor() const;
  void SetInertiaTensor(Vec3 inertia) { inertia_ = inertia; }
  void ResetInertiaTensor() { inertia_.reset(); }

  void OnEnable() override;
  void OnDisable() override;
  ~Rigidbody() override;

 private:
  friend class PhysicsWorld;
  void Integrate(float dt, Vec3 gravity);

  PhysicsWorld* physics_ = nullptr;
  int32_t slot_ = -1;
  Vec3 force_, acceleration_, impulse_, velocityChange_;
  Vec3 torque_, angularAcceleration_, angularImpulse_, angularVelocityChange_;
  std::optional<Vec3> inertia_;
};

}  // namespace recess
