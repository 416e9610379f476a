/*
 * Registers GlobalHandler, so its dialogue hooks can be found by name.
 */
#include "profile/register.h"

#include "profile/global_handler.h"

namespace recess {

void RegisterProfileComponents() { Components().Register<GlobalHandler>(); }

}  // namespace recess
