#pragma once
// One side mission of a level scene (a race along waypoints or a fight), on the scene object
// of its start trigger or one of its parents. The player's side-mission routines place the
// player, the opponent and the camera from it and switch its objects on and off.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class vSideMissionItem : public ComponentOf<vSideMissionItem> {
 public:
  static constexpr std::string_view kTypeName = "vSideMissionItem";

  enum class SideMissionType : int { Race = 0, Fight = 1 };

  /// The item created last.
  static inline ClassWide<Ref<vSideMissionItem>> ins{};

  SideMissionType sideMissionType = SideMissionType::Race;
  Ref<SceneObject> missionObj;
  Ref<SceneObject> triggerObj;
  int rewardedCash = 0;
  std::string sideMissionPlayerWinMsg;
  std::string sideMissionOponentWinMsg;
  Ref<SceneObject> playerPos;
  Ref<SceneObject> playerPosTemp;
  Ref<SceneObject> oponentPos;
  Ref<SceneObject> oponent;
  Ref<SceneObject> camPos;
  /// The opponent's patrol area (the AI package's waypoint area).
  Ref<SceneObject> wayPoints;
  /// The race waypoints the player must touch, in order.
  std::vector<Ref<SceneObject>> playerWayPoints;

  void Awake() override { ins = Ref<vSideMissionItem>(this); }
  void VisitFields(FieldVisitor& v) override;
};

template <>
struct EnumNames<vSideMissionItem::SideMissionType> {
  static constexpr std::array<std::string_view, 2> names{"Race", "Fight"};
};

}  // namespace recess
