#include "world/register.h"

#include "world/car_move.h"
#include "world/death_handler.h"
#include "world/door_slider.h"
#include "world/enemy_cash.h"
#include "world/race_handler.h"
#include "world/side_mission_item.h"
#include "world/spawn_system.h"
#include "world/start_dialogue.h"

namespace recess {

void RegisterWorldComponents() {
  Components().Register<vSideMissionItem>();
  Components().Register<RaceHandler>();
  // Doors, conversation zones and street cars.
  Components().Register<DoorSlider>();
  Components().Register<StartDialogue>();
  Components().Register<CarMove>();
  // Enemy waves, the death handler and cash drops.
  Components().Register<SpawnSystem>();
  Components().Register<DeathHandler>();
  Components().Register<EnemyCashHandler>();
  Components().Register<vCashItem>();
}

}  // namespace recess
