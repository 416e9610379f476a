/*
 * Adds the DontDestroy and GamePlay types to the shared component registry.
 */
#include "level/register.h"

#include "level/dont_destroy.h"
#include "level/game_play.h"

namespace recess {

void RegisterLevelComponents() {
  Components().Register<DontDestroy>();
  Components().Register<GamePlay>();
}

}  // namespace recess
