/*
 * Hands the component registry one type per call; a UI class added later needs its own line here
 * before scenes naming it can load.
 */
#include "ui/register.h"

#include "ui/gui_handler.h"
#include "ui/initializer.h"
#include "ui/loading.h"
#include "ui/screen_notes.h"

namespace recess {

void RegisterGameUiComponents() {
  Components().Register<GUIHandler>();
  Components().Register<Loading>();
  Components().Register<loadingPanel>();
  Components().Register<test>();
  Components().Register<Initializer>();
  Components().Register<FailReason>();
  Components().Register<LevelTip>();
  Components().Register<SwapHint>();
}

}  // namespace recess
