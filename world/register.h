#pragma once

namespace recess {

/// Makes the world's objects loadable from scene files by name: the side-mission item, doors,
/// conversation zones and street cars.
void RegisterWorldComponents();

}  // namespace recess
