#include "world/register.h"

#include "world/car_move.h"
#include "world/door_slider.h"
#include "world/side_mission_item.h"
#include "world/start_dialogue.h"

namespace recess {

void RegisterWorldComponents() {
  Components().Register<vSideMissionItem>();
  // Doors, conversation zones and street cars.
  Components().Register<DoorSlider>();
  Components().Register<StartDialogue>();
  Components().Register<CarMove>();
}

}  // namespace recess
