#include "player/register.h"

#include "behaviours/arrow.h"
#include "player/body_renderer.h"
#include "player/player_controller.h"
#include "world/side_mission_item.h"

namespace recess {

void RegisterPlayerComponents() {
  Components().Register<PlayerController>();
  Components().Register<BodyRenderer>();
  // The side mission's record and the guide arrow exist for the player's side-mission routine.
  Components().Register<vSideMissionItem>();
  Components().Register<Arrow>();
}

}  // namespace recess
