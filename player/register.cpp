#include "player/register.h"

#include "player/player_controller.h"

namespace recess {

void RegisterPlayerComponents() { Components().Register<PlayerController>(); }

}  // namespace recess
