#include "ui/initializer.h"

namespace recess {

// Every Initializer makes a root; the root's own keeper removes the extra copies.
void Initializer::Awake() {
  if (!uiPrefab) return;
  world().Instantiate(*uiPrefab).SetName(kRootName);
}

}  // namespace recess
