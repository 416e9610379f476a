#pragma once
// The finish line of a race side mission. The first of the player (with every race waypoint
// of the mission touched) and the opponent to cross it decides the race: a player win tops up
// the street enemies and pays 50 cash; either way the outcome shows in the side-mission window
// after a fade, with the player put back at the mission's start.

#include <string>
#include <string_view>

#include "platform/core/world.h"
#include "world/side_mission_item.h"

namespace recess {

class RaceHandler : public ComponentOf<RaceHandler> {
 public:
  static constexpr std::string_view kTypeName = "RaceHandler";
  static constexpr int kWinCash = 50;

  std::string tagFilterPlayer = "Player";
  std::string tagFilterOponent = "Enemy";

  bool finished() const { return isRaceFinish; }

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "tagFilterPlayer", tagFilterPlayer);
    Field(v, "tagFilterOponent", tagFilterOponent);
  }

 private:
  /// True when the player has touched every waypoint of the mission they started.
  bool PlayerCrossingCounts();
  void PayWin();
  Routine FadeInOut(std::string msg);

  Ref<vSideMissionItem> sideMission;
  bool isRaceFinish = false;
  LogOnce noPlayer_, noItem_;
};

}  // namespace recess
