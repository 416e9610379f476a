#pragma once

namespace recess {

/// Makes the player's components loadable from scene files by name.
void RegisterPlayerComponents();

}  // namespace recess
