#pragma once
// The desktop (and later Android) front-end: an SDL2 window with an OpenGL ES 3 context that
// runs the World in the same fixed frames of game time as a headless run, draws it at the
// display's pace, queues its input for the next frame start and plays its sounds. The game
// never includes SDL, GL or ImGui; only this folder does.

#include <string>

namespace recess {
class World;
}

namespace recess::window {

/// Told of every frame the window runs and shows, around the game's own work
/// (`--frame-stats` listens through this).
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  virtual void BeginFrame() = 0;
  virtual void EndFrame() = 0;
  /// A frame reached the screen (after the buffer swap).
  virtual void Presented() = 0;
};

struct WindowOptions {
  int frames = -1;          ///< stop after this many game frames; -1: run until quit
  std::string screenshot;   ///< write a PNG of the last frame here (with `frames`)
  /// Show frames as fast as they are made instead of at the display's pace (screenshots).
  bool unpaced = false;
  FrameObserver* frameObserver = nullptr;
  std::string contentDir;    ///< sprites/ and the window icon come from here
  std::string windowEvents;  ///< `--window-events`: SDL events to push (tests of the input path)
  int width = 1280, height = 720;
  std::string title = "recess";
};

/// A display to open a window on (X11 or Wayland).
bool DisplayAvailable();

/// SDL's preference path for this app, created if need be: on a phone the app's own internal
/// storage, on a Linux desktop $XDG_DATA_HOME/recess/recess/. Empty when SDL has none (or in a
/// build without the window front-end).
std::string PreferencePath();

/// Runs the world in a window until it is closed, the game quits or `frames` ran.
/// Returns the process exit code (0, or 1 when no window could be made).
int RunWindow(World& world, const WindowOptions& options);

}  // namespace recess::window
