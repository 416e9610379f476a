/*
 * Turns queued input events into per-frame key and pointer state. The setters only queue; once a
 * frame FrameStart clears the last frame's edges, takes the queue and applies it in order, so the
 * queries keep answering for the previous frame until then. Losing focus or going to the
 * background lifts whatever is held through the same state. Joystick reads the pointers in its
 * Update and turns one finger's drag into two axes, and a pair of helpers converts between objects
 * and slash-separated paths.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cctype>

namespace recess {

// --- Input ---------------------------------------------------------------------------------

std::string Input::Normalise(std::string_view key) {
  // Keys are stored in lower case, so "A" and "a" share one state. The cast to unsigned char is
  // needed because tolower is undefined for negative values.
  std::string k(key);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

void Input::Queue(InputEvent e) { pending_.push_back(std::move(e)); }

bool Input::IsKeyName(std::string_view key) {
  const std::string k = Normalise(key);
  if (k.size() == 1) return (k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9');
  for (std::string_view named : {"left", "right", "up", "down", "space", "escape", "return", "shift"})
    if (k == named) return true;
  return false;
}

void Input::Press(std::string_view key) { Queue({InputEvent::Kind::Press, Normalise(key)}); }
void Input::Release(std::string_view key) { Queue({InputEvent::Kind::Release, Normalise(key)}); }

void Input::SetPointer(Vec3 pos, bool down, int finger) {
  pos.z = 0;
  Queue({InputEvent::Kind::Pointer, {}, finger, pos, down});
}

// Both events land in the same frame: for a finger not yet held, down and up are then both true
// while held is already false. Code that looks only at held misses a tap.
void Input::Tap(Vec3 pos, int finger) {
  SetPointer(pos, true, finger);
  SetPointer(pos, false, finger);
}

void Input::Click(std::string_view objectPath) { Queue({InputEvent::Kind::Click, std::string(objectPath)}); }

void Input::SetScreenSize(int width, int height) {
  // The size travels in the position, width as x and height as y; Apply checks its range.
  Queue({InputEvent::Kind::Screen, {}, 0, {static_cast<float>(width), static_cast<float>(height), 0}});
}

void Input::SetFocus(bool focused) { Queue({InputEvent::Kind::Focus, {}, 0, {}, focused}); }
void Input::SetBackground(bool inBackground) { Queue({InputEvent::Kind::Background, {}, 0, {}, inBackground}); }

Input::Pointer& Input::PointerFor(int finger) {
  for (Pointer& p : pointers_)
    if (p.finger == finger) return p;
  pointers_.push_back({finger});
  return pointers_.back();
}

const Input::Pointer* Input::pointer(int finger) const {
  for (const Pointer& p : pointers_)
    if (p.finger == finger) return &p;
  return nullptr;
}

bool Input::pointerHeld() const {
  for (const Pointer& p : pointers_)
    if (p.held) return true;
  return false;
}
bool Input::pointerDown() const {
  for (const Pointer& p : pointers_)
    if (p.down) return true;
  return false;
}
bool Input::pointerUp() const {
  for (const Pointer& p : pointers_)
    if (p.up) return true;
  return false;
}

void Input::Claim(int finger) {
  if (!Claimed(finger)) claimed_.push_back(finger);
}
bool Input::Claimed(int finger) const {
  for (int f : claimed_)
    if (f == finger) return true;
  return false;
}

bool Input::freePointerDown() const {
  for (const Pointer& p : pointers_)
    if (p.down && !Claimed(p.finger)) return true;
  return false;
}

// The order matters: claims are dropped by last frame's held state, before new events change it. A
// finger lifted in frame 10 stays claimed through frame 10 and loses its claim at the start of
// frame 11, so a new touch then begins free.
void Input::FrameStart() {
  for (auto& [_, k] : keys_) k.down = k.up = false;
  // A claim ends with the frame that lifted its finger.
  for (const Pointer& p : pointers_)
    if (!p.held) claimed_.erase(std::remove(claimed_.begin(), claimed_.end(), p.finger), claimed_.end());
  for (Pointer& p : pointers_) p.down = p.up = false;
  frameEvents_.clear();
  // Applied in order, so a press and release between two frames still shows both edges. The
  // queue is taken first: a click's actions may queue input for the next frame.
  auto due = std::move(pending_);
  // A moved-from container is only promised to be valid, not empty, so it is cleared before
  // anything can queue into it.
  pending_.clear();
  if (outsideSource_) outsideSource_(world_, due);
  for (const InputEvent& e : due) Apply(e);
}

void Input::Apply(const InputEvent& e) {
  // Runs before the event takes effect, so events ignored below are passed on too. The lifts made
  // by ReleaseAll are not; they follow from the focus or background event.
  if (recorder_) recorder_(world_.time().frameCount(), e);
  switch (e.kind) {
    case InputEvent::Kind::Press: {
      KeyState& k = keys_[e.name];
      // A repeated press of a held key gives no new edge. Press, release, press in one frame
      // leaves down, up and held all true.
      if (!k.held) k.down = true;
      k.held = true;
      break;
    }
    case InputEvent::Kind::Release: {
      auto it = keys_.find(e.name);
      if (it == keys_.end() || !it->second.held) break;
      it->second.held = false;
      it->second.up = true;
      break;
    }
    case InputEvent::Kind::Pointer: {
      Pointer& p = PointerFor(e.finger);
      p.position = e.position;
      lastPosition_ = e.position;
      // An event with the finger still down is a move: position changes, no edge is set.
      if (e.on && !p.held) p.down = true;
      if (!e.on && p.held) p.up = true;
      p.held = e.on;
      frameEvents_.push_back(e);
      break;
    }
    case InputEvent::Kind::Click: ApplyClick(e.name); break;
    case InputEvent::Kind::Screen:
      // A size outside 1 to 65536 on either side is ignored and the earlier one stays.
      if (e.position.x >= 1 && e.position.y >= 1 && e.position.x <= 65536 && e.position.y <= 65536) {
        screenW_ = static_cast<int>(e.position.x);
        screenH_ = static_cast<int>(e.position.y);
      }
      break;
    case InputEvent::Kind::Focus:
      focused_ = e.on;
      if (!e.on) ReleaseAll();
      break;
    case InputEvent::Kind::Background:
      background_ = e.on;
      if (e.on) ReleaseAll();
      break;
    case InputEvent::Kind::Answer:
    case InputEvent::Kind::Network:
      if (outsideTarget_) outsideTarget_(world_, e);
      else world_.log().Write("input: frame " + std::to_string(world_.time().frameCount()) + ": an answer for \"" + e.name + "\" with nothing to take it");
      break;
  }
}

// Lifts are also added to the frame's events, at the finger's last position, so a reader of that
// list sees each drag end.
void Input::ReleaseAll() {
  for (auto& [_, k] : keys_) {
    if (k.held) k.up = true;
    k.held = false;
  }
  for (Pointer& p : pointers_) {
    if (!p.held) continue;
    p.held = false;
    p.up = true;
    frameEvents_.push_back({InputEvent::Kind::Pointer, {}, p.finger, p.position, false});
  }
}

void Input::ApplyClick(const std::string& path) {
  if (clickTarget_ && clickTarget_(world_, path)) return;
  world_.log().Write("input: frame " + std::to_string(world_.time().frameCount()) + ": no active button named \"" +
                     path + "\"");
}

// Null for a key that has had no press yet, which the callers read as not held and without edges.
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
  return pointerDown();
}

// Both keys held cancel out: 1 - 1 = 0.
float Input::KeyAxis(std::string_view negative, std::string_view positive) const {
  return (GetKey(positive) ? 1.0f : 0.0f) - (GetKey(negative) ? 1.0f : 0.0f);
}

// --- object paths --------------------------------------------------------------------------

std::string ObjectPath(const SceneObject& o) {
  std::string path = o.name();
  for (const SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// Without a slash this is the world's search by name, at any depth. "Canvas/Menu/Play" instead
// looks for "Menu/Play" under top-level objects named "Canvas".
SceneObject* FindByPath(World& world, std::string_view path) {
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) return world.Find(path);
  std::string_view rootName = path.substr(0, slash), rest = path.substr(slash + 1);
  // Same-named roots (a scene's and a persistent one): the first that has the rest.
  for (SceneObject* r : world.Roots()) {
    if (r->name() != rootName) continue;
    if (SceneObject* found = r->Find(rest)) return found;
  }
  return nullptr;
}

// --- Joystick ------------------------------------------------------------------------------

void Joystick::Awake() {
  start_ = gameObject().position();
  // The first to wake stays the instance; a later one still works but is only logged.
  if (!ins.get()) ins = Ref<Joystick>(this);
  else world().log().Write("joystick: a second Joystick on '" + gameObject().name() + "' is not the instance");
}

void Joystick::OnDisable() {
  finger_ = -1;
  ResetToStart();
}

void Joystick::OnDestroy() {
  if (ins.ptr() == this) ins = Ref<Joystick>();
}

// The handle is kept within radius of its start, so the axes together never exceed length 1. With
// radius 50, an offset of (60, 80) has length 100, is cut to (30, 40) and gives 0.6 and 0.8. A
// radius of zero or less counts as 1, which avoids dividing by zero.
void Joystick::SetAxesFromPosition(Vec3 pos) {
  Vec3 offset = pos - start_;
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
  if (finger_ < 0) {
    for (const Input::Pointer& p : in.pointers()) {
      // Only a press made this frame can take the stick, so a finger sliding in from elsewhere
      // does not.
      if (!p.down || in.Claimed(p.finger)) continue;
      Vec3 d = p.position - start_;
      d.z = 0;
      // A touchRadius of zero or less accepts a press anywhere.
      if (touchRadius <= 0 || d.Length() <= touchRadius) {
        finger_ = p.finger;
        break;
      }
    }
  }
  if (finger_ < 0) return;
  const Input::Pointer* p = in.pointer(finger_);
  // A tap that began and ended this frame is taken above and let go here, leaving the axes at
  // zero.
  if (p && p->held) {
    SetAxesFromPosition(p->position);
  } else {
    finger_ = -1;
    ResetToStart();
  }
}

void RegisterInputComponents() { Components().Register<Joystick>(); }

}  // namespace recess
