#pragma once
// What the window passes on to the game's Input: held keys and one pointer. Pure (no SDL),
// so the routing between the UI layer and the game can be checked without a display.

#include <set>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace recess::window {

/// Window or touch coordinates to the game's pointer: drawable pixels, y growing upwards.
struct PointerMapper {
  int winW = 1, winH = 1, drawW = 1, drawH = 1;
  Vec3 FromWindow(float x, float y) const;
  /// A touch position given as 0..1 of the window.
  Vec3 FromTouch(float nx, float ny) const;
};

/// A press that starts over the UI belongs to the UI until it ends; one that starts in the
/// game keeps reaching the game while it is dragged over the UI, so its release is never lost.
class InputFeed {
 public:
  explicit InputFeed(Input& input) : input_(input) {}

  void KeyDown(std::string_view name);
  void KeyUp(std::string_view name);
  /// Releases every held key and the pointer (the window lost focus, so their releases
  /// would go elsewhere).
  void ReleaseAll();

  void PointerDown(Vec3 p, bool overUi);
  void PointerMove(Vec3 p, bool overUi);
  void PointerUp(Vec3 p);
  bool pointerHeld() const { return pointerHeld_; }

 private:
  Input& input_;
  std::set<std::string, std::less<>> held_;
  bool pointerHeld_ = false;
  Vec3 last_{};
};

}  // namespace recess::window
