#include "app/register_all.h"

#include "level/register.h"
#include "platform/register.h"

namespace recess {

void RegisterAllComponents() {
  RegisterPlatformComponents();
  RegisterLevelComponents();
}

}  // namespace recess
