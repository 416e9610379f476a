#include "platform/input/input.h"

#include <cctype>

namespace recess {

// --- Input ---------------------------------------------------------------------------------

std::string Input::Normalise(std::string_view key) {
  std::string k(key);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

void Input::Press(std::string_view key) { pending_.push_back({Event::KeyDown, Normalise(key), {}, true}); }
void Input::Release(std::string_view key) { pending_.push_back({Event::KeyUp, Normalise(key), {}, false}); }
void Input::SetPointer(Vec3 screenPos, bool down) { pending_.push_back({Event::Pointer, {}, screenPos, down}); }

void Input::Tap(Vec3 screenPos) {
  SetPointer(screenPos, true);
  SetPointer(screenPos, false);
}

void Input::FrameStart() {
  for (auto& [_, k] : keys_) k.down = k.up = false;
  pointerDown_ = pointerUp_ = false;
  // Applied in order, so a press and release between two frames still shows both edges.
  for (Event& e : pending_) {
    switch (e.kind) {
      case Event::KeyDown: {
        KeyState& k = keys_[e.key];
        if (!k.held) k.down = true;
        k.held = true;
        break;
      }
      case Event::KeyUp: {
        auto it = keys_.find(e.key);
        if (it == keys_.end() || !it->second.held) break;
        it->second.held = false;
        it->second.up = true;
        break;
      }
      case Event::Pointer:
        pointerPos_ = e.pos;
        if (e.down && !pointerHeld_) pointerDown_ = true;
        if (!e.down && pointerHeld_) pointerUp_ = true;
        pointerHeld_ = e.down;
        break;
    }
  }
  pending_.clear();
}

const Input::KeyState* Input::Find(std::string_view key) const {
  auto it = keys_.find(Normalise(key));
  return it == keys_.end() ? nullptr : &it->second;
}

bool Input::GetKey(std::string_view key) const {
  auto* k = Find(key);
  return k && k->held;
}
bool Input::GetKeyDown(std::string_view key) const {
  auto* k = Find(key);
  return k && k->down;
}
bool Input::GetKeyUp(std::string_view key) const {
  auto* k = Find(key);
  return k && k->up;
}
bool Input::anyKeyDown() const {
  for (auto& [_, k] : keys_)
    if (k.down) return true;
  return pointerDown_;
}

float Input::KeyAxis(std::string_view negative, std::string_view positive) const {
  return (GetKey(positive) ? 1.0f : 0.0f) - (GetKey(negative) ? 1.0f : 0.0f);
}

// --- Joystick ------------------------------------------------------------------------------

void Joystick::Awake() {
  start_ = gameObject().position();
  if (!ins.get()) ins = Ref<Joystick>(this);
  else world().log().Write("joystick: a second Joystick on '" + gameObject().name() + "' is not the instance");
}

void Joystick::OnDisable() {
  dragging_ = false;
  ResetToStart();
}

void Joystick::OnDestroy() {
  if (ins.get().get() == this) ins = Ref<Joystick>();
}

void Joystick::SetAxesFromPosition(Vec3 screenPos) {
  Vec3 offset = screenPos - start_;
  offset.z = 0;
  float r = radius > 0 ? radius : 1;
  if (offset.Length() > r) offset = offset.Normalized() * r;
  gameObject().SetPosition(start_ + offset);
  horizontal_ = offset.x / r;
  vertical_ = offset.y / r;
}

void Joystick::ResetToStart() {
  gameObject().SetPosition(start_);
  horizontal_ = vertical_ = 0;
}

void Joystick::Update() {
  if (!followPointer) return;
  const Input& in = world().Get<Input>();
  if (in.pointerDown()) {
    Vec3 d = in.pointerPosition() - start_;
    d.z = 0;
    dragging_ = touchRadius <= 0 || d.Length() <= touchRadius;
  }
  if (dragging_ && in.pointerHeld()) SetAxesFromPosition(in.pointerPosition());
  if (dragging_ && !in.pointerHeld()) {
    dragging_ = false;
    ResetToStart();
  }
}

void RegisterInputComponents() { Components().Register<Joystick>(); }

}  // namespace recess
