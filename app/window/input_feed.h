#pragma once
// What the window passes on to the game's Input: held keys and the fingers. Pure (no SDL),
// so the routing between the UI layer and the game can be checked without a display.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace recess::window {

/// Window or touch coordinates to the game's UI units (platform/ui/layout.h), y upwards.
struct PointerMapper {
  int winW = 1, winH = 1, drawW = 1, drawH = 1;
  Vec3 FromWindow(float x, float y) const;
  /// A touch position given as 0..1 of the window.
  Vec3 FromTouch(float nx, float ny) const;
  /// Screen units (drawable pixels, y downwards) per UI unit.
  float Scale() const;
};

/// Gives each finger of a touch screen a small id of its own for as long as it is down: 1, 2,
/// ... (0 is the mouse), reusing the lowest free one.
class FingerIds {
 public:
  int Down(int64_t sdlFinger);
  /// The id of a finger that is down, or -1.
  int Find(int64_t sdlFinger) const;
  /// Forgets the finger; returns the id it had, or -1.
  int Up(int64_t sdlFinger);

 private:
  std::map<int64_t, int> ids_;
};

/// Keys pressed once however many keyboard keys share a name, and fingers with their drags
/// (hovering is not input). Which widget a press lands on is the UI model's business.
class InputFeed {
 public:
  explicit InputFeed(Input& input) : input_(input) {}

  void KeyDown(std::string_view name);
  void KeyUp(std::string_view name);
  /// The window lost or regained the keyboard focus. Losing it releases every held key and
  /// finger in the game (their releases would go elsewhere).
  void Focus(bool focused);
  /// The application went to the background (a phone's home button) or came back.
  void Background(bool inBackground);

  void PointerDown(Vec3 p, int finger = 0);
  void PointerMove(Vec3 p, int finger = 0);
  void PointerUp(Vec3 p, int finger = 0);
  bool pointerHeld(int finger = 0) const { return held_.count(finger) > 0; }

  /// The gamepad (all connected ones act as one). Axes in SDL's units (-32768..32767, sticks
  /// down positive), passed on as -1..1 with the sticks up positive, in steps of 1/256 and
  /// only when that changes, so a resting stick's jitter fills no recording.
  void PadButton(recess::PadButton b, bool down);
  void PadAxis(recess::PadAxis a, int sdlValue);
  void PadConnected(bool connected);

 private:
  Input& input_;
  float padAxis_[size_t(recess::PadAxis::Count)] = {};
  std::set<std::string, std::less<>> keys_;
  std::set<int> held_;
};

}  // namespace recess::window
