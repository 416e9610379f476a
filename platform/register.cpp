#include "platform/register.h"

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/packages/character.h"
#include "platform/packages/dialogue.h"
#include "platform/packages/minimap.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace recess {

// Each folder registers its own types; this is the one place that calls them all, so no
// folder of the engine registers another's.
void RegisterPlatformComponents() {
  RegisterPhysicsComponents();
  RegisterUiComponents();
  RegisterLayoutComponents();
  RegisterInputComponents();
  RegisterAudioComponents();
  RegisterAnimComponents();
  // The packages: dialogue, minimap, then character, melee, AI and action triggers.
  RegisterDialogueComponents();
  RegisterMinimapComponents();
  RegisterPackageComponents();
  RegisterRenderComponents();
}

}  // namespace recess
