#include "app/window/input_feed.h"

#include <algorithm>

namespace recess::window {

Vec3 PointerMapper::FromWindow(float x, float y) const {
  float sx = float(drawW) / float(std::max(winW, 1)), sy = float(drawH) / float(std::max(winH, 1));
  return {x * sx, float(drawH) - y * sy, 0};
}

Vec3 PointerMapper::FromTouch(float nx, float ny) const {
  return {nx * float(drawW), float(drawH) - ny * float(drawH), 0};
}

void InputFeed::KeyDown(std::string_view name) {
  if (name.empty()) return;
  // Both shift keys share one name: the second press is not a new one.
  if (held_.emplace(name).second) input_.Press(name);
}

void InputFeed::KeyUp(std::string_view name) {
  auto it = held_.find(name);
  if (it == held_.end()) return;
  held_.erase(it);
  input_.Release(name);
}

void InputFeed::ReleaseAll() {
  for (const std::string& k : held_) input_.Release(k);
  held_.clear();
  if (pointerHeld_) input_.SetPointer(last_, false);
  pointerHeld_ = false;
}

void InputFeed::PointerDown(Vec3 p, bool overUi) {
  if (overUi) return;
  pointerHeld_ = true;
  PointerMove(p, overUi);
}

void InputFeed::PointerMove(Vec3 p, bool overUi) {
  last_ = p;
  if (pointerHeld_ || !overUi) input_.SetPointer(p, pointerHeld_);
}

void InputFeed::PointerUp(Vec3 p) {
  if (!pointerHeld_) return;
  pointerHeld_ = false;
  last_ = p;
  input_.SetPointer(p, false);
}

}  // namespace recess::window
