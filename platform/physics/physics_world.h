#pragma once
// The physics subsystem of a World: registered colliders, bodies and terrains; every
// physics step it integrates the bodies, then finds the overlapping collider pairs in
// which at least one side is a trigger and reports them:
//   OnTriggerEnter  on the first step of an overlap,
//   OnTriggerStay   on every later step of it,
//   OnTriggerExit   on the first step without it, also when the other side was switched
//                   off or destroyed meanwhile; `other.exitCause()` tells the two apart
//                   (MovedOut: both still in play and apart; WentAway: either side was
//                   switched off, destroyed, or switched off and on again).
// Events go to every component of each side's object (enabled or not), with the other side's
// collider, while that side's own collider is registered. A side switched off hears
// nothing; for a destroyed side the survivor gets, as `other`, a stand-in collider of the
// same shape on an inert object with the lost one's name, tag and last transform (the
// stand-in goes at the end of that frame). Colliders on the same object never pair.
//
// Order: pairs by the creation order of their colliders (lower first), and within a pair
// the earlier collider's object first. Callbacks may create, switch off or destroy
// objects: each delivery re-checks that its side is still registered and the pair not
// ignored.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/broadphase.h"
#include "platform/physics/collider.h"
#include "platform/physics/shapes.h"

namespace recess {

class Rigidbody;
class Terrain;

/// Where a cast stopped.
struct CastHit {
  float distance = 0;  ///< along the cast, metres
  Collider* collider = nullptr;
};

class PhysicsWorld : public Subsystem {
 public:
  explicit PhysicsWorld(World& world) : world_(world) {}
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world's physics (created on first use).
  static PhysicsWorld& Of(World& world) { return world.Get<PhysicsWorld>(); }

  void PhysicsStep(float dt) override;

  Vec3 gravity{0, -9.81f, 0};

  /// Stops (or with `ignore` false, resumes) trigger events between `a` and `b`, at once
  /// and with no exit event, until one of them is destroyed.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  /// Sweeps a ball of `radius` from `origin` along the unit `direction` for at most
  /// `maxDistance` against the static colliders and returns where its centre first stops,
  /// or nothing. A static collider that already holds the ball at `origin` is passed through,
  /// so a cast from inside a wall is not stuck in it. Boxes count as grown by the radius on
  /// every side (a little early at their edges, never late).
  std::optional<CastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance) const;
  /// Where a standing body, an upright cylinder of `radius` from `feet` up to `height`, ends
  /// when pushed sideways out of the static colliders it stands in: out of a box through its
  /// nearest side, out of a capsule away from its axis. A box whose top is within a step of
  /// the feet is stepped onto, one wholly above the head is walked under, and a box that is not
  /// upright (a ramp, a roof) is left to the level's own rules.
  Vec3 PushOutOfStatics(Vec3 feet, float radius, float height) const;

  size_t colliderCount() const { return colliders_.size(); }
  size_t staticCount() const { return statics_.size(); }
  size_t bodyCount() const { return bodies_.size(); }
  uint64_t stepCount() const { return steps_; }
  /// Trigger pairs overlapping as of the last step.
  size_t overlapCount() const { return current_.size(); }
  Terrain* activeTerrain() const { return terrains_.empty() ? nullptr : terrains_.front(); }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Terrain;

  struct Side {
    Collider* collider = nullptr;
    ObjectId object{};
    uint32_t serial = 0;
    uint32_t registration = 0;
  };
  struct Pair {
    uint64_t key = 0;  ///< lower serial in the high half
    Side side[2];      ///< [0] has the lower serial
  };
  enum class Kind : uint8_t { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    Pair pair;
    TriggerExitCause cause = TriggerExitCause::MovedOut;  ///< exits only
  };
  /// What is left of a destroyed collider that still had overlaps to end.
  struct Lost {
    uint32_t serial = 0;
    std::string name, tag;
    Vec3 position, scale;
    Quat rotation;
    std::unique_ptr<Collider> shape;
    ObjectId standIn{};
    Collider* standInCollider = nullptr;
  };

  void Register(Collider& c);
  void Unregister(Collider& c);
  void Destroyed(Collider& c);
  void Register(Rigidbody& b);
  void Unregister(Rigidbody& b);
  void Register(Terrain& t);
  void Unregister(Terrain& t);

  uint32_t SerialOf(Collider& c);
  static uint64_t KeyOf(uint32_t s, uint32_t t) {
    return s < t ? (uint64_t(s) << 32) | t : (uint64_t(t) << 32) | s;
  }
  bool Ignored(uint64_t key) const;
  bool Ignored(const Pair& p) const;
  bool SideLive(const Side& s) const;
  /// Whether the side is still the same registration of a live collider as when the pair began.
  bool SideUnchanged(const Side& s) const;
  Collider* OtherFor(const Side& s);
  void Detect();
  void Deliver();

  World& world_;
  uint64_t steps_ = 0;
  uint32_t nextSerial_ = 1;
  std::vector<Collider*> colliders_;
  struct Static {
    Collider* collider = nullptr;
    Shape shape;
    Aabb bounds;
  };
  std::vector<Static> statics_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Terrain*> terrains_;
  std::vector<uint64_t> ignored_;  ///< sorted pair keys

  // Step buffers, kept so the steady state allocates nothing.
  SweepAndPrune sweep_;
  std::vector<Shape> shapes_;
  std::vector<Aabb> boxes_;
  std::vector<uint32_t> boxOwner_;  ///< collider slot of each box
  std::vector<uint8_t> boxTrigger_;  ///< 1 where the box is a trigger's
  std::vector<IndexPair> candidates_;
  std::vector<Pair> current_, next_;  ///< sorted by key
  std::vector<Event> events_;
  std::vector<Component*> receivers_;
  std::vector<Lost> lost_;
};

/// PhysicsWorld::IgnoreCollision on the colliders' world.
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);

}  // namespace recess
