#include "platform/register.h"

#include "platform/packages/character.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/presentation.h"

namespace recess {

void RegisterPlatformComponents() {
  RegisterPhysicsComponents();
  RegisterPresentationComponents();
  RegisterPackageComponents();
  RegisterRenderComponents();
}

}  // namespace recess
