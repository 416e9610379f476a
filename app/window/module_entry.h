#pragma once
// The window module's one entry point. The executable loads the module (recess-window.so,
// beside it) when a window opens and calls this; the module's front-end calls back into the
// game linked in the executable.

#include "app/window/frontend.h"

namespace recess::window {

/// The entry point's name, as the executable looks it up.
inline constexpr const char* kModuleEntry = "recess_window_run";

/// `optionsSize` is the caller's sizeof(WindowOptions): a module built from other sources
/// than the executable refuses to run rather than read the options wrongly.
using ModuleEntryFn = int (*)(World& world, const WindowOptions& options, unsigned optionsSize);

}  // namespace recess::window

extern "C" int recess_window_run(recess::World& world, const recess::window::WindowOptions& options,
                                 unsigned optionsSize);
