/*
 * Adds LevelManger and LevelsClick to the shared component registry, one call each.
 */
#include "progress/register.h"

#include "progress/level_manger.h"
#include "progress/levels_click.h"

namespace recess {

void RegisterProgressComponents() {
  Components().Register<LevelManger>();
  Components().Register<LevelsClick>();
}

}  // namespace recess
