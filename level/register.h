#pragma once

namespace recess {

/// Makes the level-play components loadable from scene files by name.
void RegisterLevelComponents();

}  // namespace recess
