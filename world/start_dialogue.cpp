/*
 * Reacts to an object tagged "Player" by clearing the screen before enabling the conversation;
 * each step checks its own target, so a scene without GamePlay or GUIHandler still gets its
 * conversation if the object carries a ConversationTrigger.
 */
#include "world/start_dialogue.h"

#include "level/game_play.h"
#include "platform/packages/dialogue.h"
#include "platform/physics/collider.h"
#include "ui/gui_handler.h"

namespace recess {

void StartDialogue::OnTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != "Player") return;
  if (GamePlay* gp = GamePlay::ins.ptr()) {
    SetShown(gp->winMap, false);
    gp->JoyStickControl();
  }
  if (GUIHandler* gui = GUIHandler::ins.ptr()) SetShown(gui->gamePlayUI.winControls, false);
  // Switching the package's trigger on starts its conversation.
  if (auto* trigger = GetComponent<ConversationTrigger>()) trigger->SetEnabled(true);
  else noTrigger_.Write(world().log(), "StartDialogue: " + gameObject().path() + ": no ConversationTrigger to start");
}

}  // namespace recess
