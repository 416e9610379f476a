#include "level/register.h"

#include "level/game_play.h"
#include "level/global_handler.h"
#include "ui/gui_handler.h"

namespace recess {

void RegisterLevelComponents() {
  Components().Register<GlobalHandler>();
  Components().Register<DontDestroy>();
  Components().Register<GamePlay>();
  // The UI controller is authored in the same scenes; registered here so every scene loader
  // that knows the level components knows it too.
  Components().Register<GUIHandler>();
}

}  // namespace recess
