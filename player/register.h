#pragma once

namespace recess {

/// Makes the player's components, the side-mission item and the race guide arrow loadable
/// from scene files by name.
void RegisterPlayerComponents();

}  // namespace recess
