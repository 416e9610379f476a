#pragma once
// The desktop (and later Android) front-end: an SDL2 window with an OpenGL ES 3 context that
// runs the World from real time, draws it, feeds it input and plays its sounds. The game
// never includes SDL, GL or ImGui; only this folder does.

#include <string>

namespace recess {
class World;
}

namespace recess::window {

struct WindowOptions {
  int frames = -1;          ///< stop after this many frames; -1: run until quit
  std::string screenshot;   ///< write a PNG of the last frame here (with `frames`)
  /// Step the world by its fixed frame time instead of real time, so a screenshot of frame N
  /// shows the same game state on any machine.
  bool fixedStep = false;
  int width = 1280, height = 720;
  std::string title = "recess";
};

/// A display to open a window on (X11 or Wayland).
bool DisplayAvailable();

/// Runs the world in a window until it is closed, the game quits or `frames` ran.
/// Returns the process exit code (0, or 1 when no window could be made).
int RunWindow(World& world, const WindowOptions& options);

}  // namespace recess::window
