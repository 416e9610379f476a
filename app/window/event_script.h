#pragma once
// Window events from a file, for tests of the window's own input path (`--window-events`,
// not for players): each line becomes an SDL event pushed just before the frame it names, so
// it travels exactly as a person's mouse, finger or key would, through SDL, the input feed,
// the input module and the UI model.
//
//   12 mouse 640 320 down     left button at window pixel (640, 320), y downwards; up, move
//   30 finger 1 0.1 0.8 down  touch finger 1 at 0..1 of the window; up, move
//   40 key escape down        a key by its SDL name; up
//   50 app background         the system's lifecycle: background, foreground, lowmemory, and
//                             contextlost (the GL context taken, as a phone may while away)
//   60 focus lost             the window lost the keyboard focus; gained
//   70 pad attach             a virtual gamepad (SDL's virtual joystick) is plugged in; detach
//   71 pad button a down      one of its buttons, by SDL's controller name; up
//   72 pad axis rightx 16000  one of its axes, in SDL's units (-32768..32767, sticks down positive)

#include <cstdint>
#include <string>
#include <vector>

namespace recess::window {

struct WindowEvent {
  enum class Kind { Mouse, Finger, Key, App, Focus, Pad };
  uint64_t frame = 0;
  Kind kind = Kind::Mouse;
  int64_t finger = 0;
  float x = 0, y = 0;
  std::string state;  ///< "down", "up", "move"; for App: the lifecycle event
  std::string key;  ///< for Pad: "attach", "detach", "button" or "axis"
  int index = 0;    ///< for Pad: the button or axis
  int value = 0;    ///< for a Pad axis
};

/// As many events as an input script may hold commands: memory and time stay bounded.
inline constexpr size_t kMaxWindowEvents = 1'000'000;

/// The events in frame order; on a malformed line, or more than `limit` events, none and
/// `error` set to "file:line: ...".
std::vector<WindowEvent> ParseWindowEvents(const std::string& text, const std::string& file, std::string& error,
                                           size_t limit = kMaxWindowEvents);

/// Pushes the events of `frame` onto SDL's queue for `window`.
void PushWindowEvents(const std::vector<WindowEvent>& events, size_t& next, uint64_t frame, uint32_t windowId);

}  // namespace recess::window
