#include "behaviours/register.h"

#include "behaviours/arrow.h"

namespace recess {

void RegisterBehaviourComponents() { Components().Register<Arrow>(); }

}  // namespace recess
