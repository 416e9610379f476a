#pragma once

namespace recess {

/// Makes the world's objects loadable from scene files by name: the side-mission item, the
/// race's finish line, doors, conversation zones, street cars, the enemy spawner, the death
/// handler and the cash drops.
void RegisterWorldComponents();

}  // namespace recess
