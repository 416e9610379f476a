#include "player/register.h"

#include "behaviours/arrow.h"
#include "platform/render/render.h"
#include "player/player_controller.h"
#include "world/side_mission_item.h"

namespace recess {

void RegisterPlayerComponents() {
  Components().Register<PlayerController>();
  // The side mission's record and the guide arrow exist for the player's side-mission routine.
  Components().Register<vSideMissionItem>();
  Components().Register<Arrow>();
}

}  // namespace recess
