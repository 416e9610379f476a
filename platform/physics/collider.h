#pragma once
// Colliders. They take part in trigger detection while enabled on an active object: each
// registers with the world's PhysicsWorld on OnEnable and leaves it on OnDisable.
//
// Sizes follow the object's world position, rotation and lossy scale, read afresh every
// physics step. Boxes are oriented boxes. A sphere's radius scales with the largest scale
// component; a capsule's radius with the larger of the two across its axis.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/registry.h"
#include "platform/physics/shapes.h"

namespace recess {

class PhysicsWorld;
class Rigidbody;

/// Why a trigger overlap ended.
enum class TriggerExitCause : uint8_t {
  MovedOut,  ///< the shapes came apart while both colliders stayed in play
  WentAway,  ///< a side was switched off, destroyed, or switched off and on again
};

class Collider : public Component {
 public:
  /// Triggers report overlaps (OnTriggerEnter / Stay / Exit); pairs with no trigger report nothing.
  bool isTrigger = false;
  /// Level geometry (a wall, a ceiling): it stops casts (PhysicsWorld::SphereCast) and takes
  /// no part in trigger detection. Its shape is taken as it is switched on, so moving one
  /// counts from its next switch-on; both fields are read then too.
  bool isStatic = false;

  void VisitFields(FieldVisitor& v) override {
    Field(v, "isTrigger", isTrigger);
    Field(v, "isStatic", isStatic);
  }

  /// This collider's shape in world space, from the current transform.
  virtual Shape WorldShape() const = 0;
  Aabb bounds() const { return WorldShape().Bounds(); }
  /// Diagonal moment of inertia per unit mass, about the object's own axes.
  virtual Vec3 UnitInertia() const = 0;
  /// The body that carries this collider: on its object or an ancestor.
  Rigidbody* attachedRigidbody() const;
  /// Taking part in detection right now (enabled on an active object).
  bool registered() const { return slot_ >= 0; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Collider() override;

  /// A detached copy of the shape settings (no object), standing in for a destroyed collider.
  virtual std::unique_ptr<Collider> CloneShape() const = 0;

  /// Read on `other` inside OnTriggerExit: how the overlap being reported ended. Lets a
  /// receiver react to things that walked out and not to things that were removed.
  TriggerExitCause exitCause() const { return exitCause_; }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;  ///< set while registered, or while ignore entries name it
  int32_t slot_ = -1;
  bool inStatics_ = false;     ///< slot_ indexes the static colliders, not the detected ones
  uint32_t serial_ = 0;        ///< creation order among colliders; 0 until first needed
  uint32_t registration_ = 0;  ///< counts registrations, so an off/on between steps ends the overlap
  uint32_t ignores_ = 0;       ///< how many ignore entries name it
  TriggerExitCause exitCause_ = TriggerExitCause::MovedOut;  ///< of the exit being delivered
};

/// Base for concrete collider types, as ComponentOf<T> is for other components.
template <class Derived>
class ColliderOf : public Collider {
 public:
  const ComponentType& Type() const override { return TypeOf<Derived>(); }
  std::unique_ptr<Collider> CloneShape() const override {
    auto copy = std::make_unique<Derived>();
    static_cast<const Derived&>(*this).CopyShapeTo(*copy);
    copy->isTrigger = isTrigger;
    return copy;
  }
};

class SphereCollider : public ColliderOf<SphereCollider> {
 public:
  static constexpr std::string_view kTypeName = "SphereCollider";
  Vec3 center;
  float radius = 0.5f;

  void VisitFields(FieldVisitor& v) override;
  Shape WorldShape() const override;
  Vec3 UnitInertia() const override;
  void CopyShapeTo(SphereCollider& c) const {
    c.center = center;
    c.radius = radius;
  }
};

class BoxCollider : public ColliderOf<BoxCollider> {
 public:
  static constexpr std::string_view kTypeName = "BoxCollider";
  Vec3 center;
  Vec3 size = Vec3::One();

  void VisitFields(FieldVisitor& v) override;
  Shape WorldShape() const override;
  Vec3 UnitInertia() const override;
  void CopyShapeTo(BoxCollider& c) const {
    c.center = center;
    c.size = size;
  }
};

enum class CapsuleAxis { X, Y, Z };
template <>
struct EnumNames<CapsuleAxis> {
  static constexpr std::array<std::string_view, 3> names{"X", "Y", "Z"};
};

class CapsuleCollider : public ColliderOf<CapsuleCollider> {
 public:
  static constexpr std::string_view kTypeName = "CapsuleCollider";
  Vec3 center;
  float radius = 0.5f;
  float height = 2;  ///< end to end, caps included; never less than the diameter in effect
  CapsuleAxis direction = CapsuleAxis::Y;

  void VisitFields(FieldVisitor& v) override;
  Shape WorldShape() const override;
  Vec3 UnitInertia() const override;
  void CopyShapeTo(CapsuleCollider& c) const {
    c.center = center;
    c.radius = radius;
    c.height = height;
    c.direction = direction;
  }
};

/// The walking character's capsule: always upright (world y), whatever the object's rotation.
class CharacterCollider : public ColliderOf<CharacterCollider> {
 public:
  static constexpr std::string_view kTypeName = "CharacterCollider";
  Vec3 center;
  float radius = 0.5f;
  float height = 2;

  void VisitFields(FieldVisitor& v) override;
  Shape WorldShape() const override;
  Vec3 UnitInertia() const override;
  void CopyShapeTo(CharacterCollider& c) const {
    c.center = center;
    c.radius = radius;
    c.height = height;
  }
};

}  // namespace recess
