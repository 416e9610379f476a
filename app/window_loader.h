#pragma once
// The executable's way to the window front-end. Where the front-end is a module (a desktop
// build), it is loaded here when a window opens, so a headless run maps none of SDL's, GL's or
// the sound server's libraries; in other builds these call the front-end linked in.

#include <filesystem>
#include <string>

#include "app/window/frontend.h"

namespace recess::window_loader {

/// A display to open a window on (X11 or Wayland), without loading the front-end.
bool DisplayAvailable();

/// Loads the front-end if need be and runs the world in a window (window::RunWindow). A
/// module that cannot be loaded is said on standard error and returns 1.
int RunWindow(World& world, const window::WindowOptions& options);

/// Where the module is looked for: recess-window.so in the executable's own folder.
std::filesystem::path ModulePath();

}  // namespace recess::window_loader
