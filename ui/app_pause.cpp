// The UI controller's side of the application lifecycle: the input module reports the app
// going to the background and coming back (a phone's home button, a minimised window), and a
// level being played pauses and every save goes to disk before the frame goes on. A window
// that loses the keyboard focus (the player went to another window) pauses it too.

#include <string>

#include "platform/input/input.h"
#include "platform/storage/stores.h"
#include "profile/level_run.h"
#include "ui/gui_handler.h"

namespace recess {

void GUIHandler::FollowApplicationState() {
  const Input& input = world().Get<Input>();
  if (const bool focused = input.focused(); focused != focused_) {
    focused_ = focused;
    // Back in focus the pause window waits for the player, as after the background.
    if (!focused) PauseLevel("the window lost the focus");
  }
  const bool background = input.inBackground();
  if (background == inBackground_) return;
  inBackground_ = background;
  OnApplicationPause(background);
  // The system may end an app in the background at any moment, unasked: the one place where
  // waiting for the disk is right.
  if (background) world().Get<Stores>().SaveEverythingNow(Stores::kBackgroundWait);
}

void GUIHandler::OnApplicationPause(bool paused) {
  if (!paused) return;  // the pause window opened on the way out waits for the player
  PauseLevel("the application went to the background");
}

void GUIHandler::PauseLevel(const char* why) {
  // Only a level in play: not the menu, not an outcome screen, not a pause already open.
  if (!LevelRun::Playing() || !IsOpen(gamePlayUI.winMain)) return;
  if (IsOpen(gamePlayUI.winPause) || IsOpen(gamePlayUI.winLevelUp) || IsOpen(gamePlayUI.winLevelFail)) return;
  world().log().Write(std::string("GUIHandler: ") + why + "; the level is paused");
  Pause();
}

}  // namespace recess
