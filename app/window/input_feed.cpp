/*
 * Turns window events into calls on the game's Input and drops repeated keys and stray releases.
 * Pointer places are mapped to UI units and SDL's finger numbers traded for small ids; InputFeed
 * then remembers held keys, held fingers and the last axis values to tell what is new. Losing
 * focus or going to the background empties that memory before Input is told.
 */
#include "app/window/input_feed.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/layout.h"

namespace recess::window {

float PointerMapper::Scale() const { return CanvasScale(kUiReference, float(drawW), float(drawH)); }

Vec3 PointerMapper::FromWindow(float x, float y) const {
  // Goes to drawable pixels first, then to UI units. With a 400x300 window, an 800x600 drawable
  // and a Scale() of 2, (100, 50) becomes pixel (200, 100) and then (100, 250). The max avoids
  // dividing by a zero window size.
  float sx = float(drawW) / float(std::max(winW, 1)), sy = float(drawH) / float(std::max(winH, 1));
  float s = Scale();
  return {x * sx / s, (float(drawH) - y * sy) / s, 0};
}

Vec3 PointerMapper::FromTouch(float nx, float ny) const {
  float s = Scale();
  return {nx * float(drawW) / s, (float(drawH) - ny * float(drawH)) / s, 0};
}

int FingerIds::Down(int64_t sdlFinger) {
  if (int id = Find(sdlFinger); id >= 0) return id;
  int id = 1;
  // Tries 1, 2, 3 and so on; the break comes before ++id, so id stays on the free number. With 1
  // and 3 held, a new finger gets 2.
  for (bool taken = true; taken; ++id) {
    taken = std::any_of(ids_.begin(), ids_.end(), [&](auto& kv) { return kv.second == id; });
    if (!taken) break;
  }
  ids_[sdlFinger] = id;
  return id;
}

int FingerIds::Find(int64_t sdlFinger) const {
  auto it = ids_.find(sdlFinger);
  return it == ids_.end() ? -1 : it->second;
}

int FingerIds::Up(int64_t sdlFinger) {
  auto it = ids_.find(sdlFinger);
  if (it == ids_.end()) return -1;
  int id = it->second;
  ids_.erase(it);
  return id;
}

void InputFeed::KeyDown(std::string_view name) {
  if (name.empty()) return;
  // Both shift keys share one name: the second press is not a new one.
  if (keys_.emplace(name).second) input_.Press(name);
}

void InputFeed::KeyUp(std::string_view name) {
  auto it = keys_.find(name);
  if (it == keys_.end()) return;
  keys_.erase(it);
  input_.Release(name);
}

void InputFeed::PadButton(recess::PadButton b, bool down) { input_.SetPadButton(b, down); }

void InputFeed::PadAxis(recess::PadAxis a, int sdlValue) {
  if (size_t(a) >= size_t(recess::PadAxis::Count)) return;
  // The clamp is for -32768, which would land just below -1. A reading of 40 is 0.31 of a 1/256
  // step and rounds to 0 below.
  float v = std::clamp(float(sdlValue) / 32767.0f, -1.0f, 1.0f);
  if (a == recess::PadAxis::LeftY || a == recess::PadAxis::RightY) v = -v;
  v = std::round(v * 256) / 256;
  if (v == padAxis_[size_t(a)]) return;
  padAxis_[size_t(a)] = v;
  input_.SetPadAxis(a, v);
}

void InputFeed::PadConnected(bool connected) {
  if (!connected)
    for (float& a : padAxis_) a = 0;
  input_.SetPadConnected(connected);
}

void InputFeed::Focus(bool focused) {
  // The game releases what was held when it applies the focus change; the feed only forgets.
  if (!focused) {
    keys_.clear();
    held_.clear();
    for (float& a : padAxis_) a = 0;
  }
  input_.SetFocus(focused);
}

void InputFeed::Background(bool inBackground) {
  if (inBackground) {
    keys_.clear();
    held_.clear();
    for (float& a : padAxis_) a = 0;
  }
  input_.SetBackground(inBackground);
}

void InputFeed::PointerDown(Vec3 p, int finger) {
  held_.insert(finger);
  input_.SetPointer(p, true, finger);
}

void InputFeed::PointerMove(Vec3 p, int finger) {
  // Only drags matter to the game; hovering would fill a recording with nothing.
  if (pointerHeld(finger)) input_.SetPointer(p, true, finger);
}

void InputFeed::PointerUp(Vec3 p, int finger) {
  if (!held_.erase(finger)) return;
  input_.SetPointer(p, false, finger);
}

}  // namespace recess::window
