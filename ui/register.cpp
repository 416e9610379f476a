/*
 * Registers the game's five UI component types in one call, so a new scene-loadable type needs its
 * line here.
 */
#include "ui/register.h"

#include "ui/gui_handler.h"
#include "ui/initializer.h"
#include "ui/loading.h"

namespace recess {

void RegisterGameUiComponents() {
  Components().Register<GUIHandler>();
  Components().Register<Loading>();
  Components().Register<loadingPanel>();
  Components().Register<test>();
  Components().Register<Initializer>();
}

}  // namespace recess
