#include "world/register.h"

#include "world/side_mission_item.h"

namespace recess {

void RegisterWorldComponents() { Components().Register<vSideMissionItem>(); }

}  // namespace recess
