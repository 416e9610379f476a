#pragma once
// The race guide arrow: points at the race waypoint the player has to reach next and hides
// itself once that waypoint is gone.

#include <array>
#include <string_view>

#include "platform/core/world.h"

namespace recess {

class Arrow : public ComponentOf<Arrow> {
 public:
  static constexpr std::string_view kTypeName = "Arrow";

  enum class Mode : int { Find = 0, Array = 1 };

  static inline ClassWide<Ref<Arrow>> ins{};
  static inline ClassWide<int> index{0};

  Mode pointObjectsUsing = Mode::Find;
  /// Set by SetTarget, not authored.
  Ref<SceneObject> lookAtObject;

  /// Aims at waypoint `nextWayPoint` of the current side mission (the player passes the
  /// count of waypoints it has passed, so the arrow reads no player state).
  void SetTarget(int nextWayPoint);
  void DisableArrow();

  void Start() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<Arrow>& t) {
    t.Op("SetTarget", &Arrow::SetTarget).Op("DisableArrow", &Arrow::DisableArrow);
  }
};

template <>
struct EnumNames<Arrow::Mode> {
  static constexpr std::array<std::string_view, 2> names{"Find", "Array"};
};

}  // namespace recess
