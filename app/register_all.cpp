#include "app/register_all.h"

#include "level/register.h"
#include "platform/register.h"
#include "player/register.h"
#include "progress/register.h"

namespace recess {

void RegisterAllComponents() {
  RegisterPlatformComponents();
  RegisterLevelComponents();
  RegisterProgressComponents();
  RegisterPlayerComponents();
}

}  // namespace recess
