/*
 * Enters the dialogue hooks, the persistent-object guard and the level controller into the
 * component registry.
 */
#include "level/register.h"

#include "level/game_play.h"
#include "level/global_handler.h"

namespace recess {

void RegisterLevelComponents() {
  Components().Register<GlobalHandler>();
  Components().Register<DontDestroy>();
  Components().Register<GamePlay>();
}

}  // namespace recess
