#include "progress/register.h"

#include "progress/level_manger.h"
#include "progress/levels_click.h"
#include "ui/initializer.h"
#include "ui/loading.h"

namespace recess {

void RegisterProgressComponents() {
  Components().Register<LevelManger>();
  Components().Register<LevelsClick>();
  Components().Register<Loading>();
  Components().Register<loadingPanel>();
  Components().Register<test>();
  Components().Register<Initializer>();
}

}  // namespace recess
