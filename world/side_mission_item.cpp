/*
 * Pairs each authored member of the mission item with a text name for whichever FieldVisitor is
 * passed in; a new member stays invisible to visitors until it is listed here too.
 */
#include "world/side_mission_item.h"

namespace recess {

void vSideMissionItem::VisitFields(FieldVisitor& v) {
  Field(v, "sideMissionType", sideMissionType);
  Field(v, "missionObj", missionObj);
  Field(v, "triggerObj", triggerObj);
  Field(v, "rewardedCash", rewardedCash);
  Field(v, "sideMissionPlayerWinMsg", sideMissionPlayerWinMsg);
  Field(v, "sideMissionOponentWinMsg", sideMissionOponentWinMsg);
  Field(v, "playerPos", playerPos);
  Field(v, "playerPosTemp", playerPosTemp);
  Field(v, "oponentPos", oponentPos);
  Field(v, "oponent", oponent);
  Field(v, "camPos", camPos);
  Field(v, "wayPoints", wayPoints);
  Field(v, "playerWayPoints", playerWayPoints);
}

}  // namespace recess
