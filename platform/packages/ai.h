#pragma once
// AI characters: patrol the waypoints of an area, chase an opponent seen within sight range,
// attack in reach. The AI only writes its MeleeInput; its CharacterController moves it and
// its MeleeManager hits, exactly as for the player.

#include <string_view>

#include "platform/core/world.h"

namespace recess {

enum class AIState { Idle, Patrol, Chase, Attack, Dead };
template <>
struct EnumNames<AIState> {
  static constexpr std::array<std::string_view, 5> names{"Idle", "Patrol", "Chase", "Attack", "Dead"};
};

class AIController : public ComponentOf<AIController> {
 public:
  static constexpr std::string_view kTypeName = "AIController";

  /// Its active children are the waypoints, visited in order and then from the first again.
  Ref<SceneObject> waypointArea;
  float patrolSpeed = 1.5f;  ///< metres per second, at most the controller's walk speed
  float sightRange = 10;
  float attackReach = 1.5f;
  float waypointTolerance = 0.3f;  ///< a waypoint this close counts as reached

  AIState state() const { return state_; }
  /// The opponent being chased or attacked, or null.
  SceneObject* target() const { return target_.get(); }
  size_t waypointIndex() const { return waypoint_; }

  void Update() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  SceneObject* FindTarget() const;
  void Patrol();
  Ref<SceneObject> target_;
  AIState state_ = AIState::Idle;
  size_t waypoint_ = 0;
};

}  // namespace recess
