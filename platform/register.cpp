#include "platform/register.h"

#include "platform/physics/physics.h"
#include "platform/ui/presentation.h"

namespace recess {

void RegisterPlatformComponents() {
  RegisterPhysicsComponents();
  RegisterPresentationComponents();
}

}  // namespace recess
