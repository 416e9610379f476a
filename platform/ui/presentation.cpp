/*
 * Forwards to six modules' registration functions in turn; the UI one also hands ClickButtonAt to
 * the input module as its click target.
 */
#include "platform/ui/presentation.h"

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/packages/dialogue.h"
#include "platform/packages/minimap.h"
#include "platform/ui/widgets.h"

namespace recess {

void RegisterPresentationComponents() {
  RegisterUiComponents();
  RegisterInputComponents();
  RegisterAudioComponents();
  RegisterAnimComponents();
  RegisterDialogueComponents();
  RegisterMinimapComponents();
}

}  // namespace recess
