#pragma once

namespace recess {

/// Every component type of the engine and the game, for scene files and tools.
void RegisterAllComponents();

}  // namespace recess
