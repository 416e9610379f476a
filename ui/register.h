#pragma once

namespace recess {

/// Makes the game's UI components loadable from scene files by name: the UI controller, the
/// loading screen and its panels, the shortcut keys and the UI initializer. (The engine's own
/// widgets are registered by `RegisterUiComponents` of platform/ui.)
void RegisterGameUiComponents();

}  // namespace recess
