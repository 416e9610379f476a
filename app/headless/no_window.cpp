// The window entry points of a build without the window front-end (RECESS_WINDOW off, as in
// the arm64 build): there is never a display to open, so every run is headless.

#include <cstdio>

#include "app/window/frontend.h"

namespace recess::window {

bool DisplayAvailable() { return false; }

std::string PreferencePath() { return {}; }

int RunWindow(World&, const WindowOptions&) {
  std::fprintf(stderr, "recess: this build has no window front-end; run with --headless\n");
  return 1;
}

}  // namespace recess::window
