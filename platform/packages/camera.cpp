#include "platform/packages/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render.h"

namespace recess {

namespace {

constexpr float kDegrees = 57.2957795f;

// The shortest turn from `from` to `to`, degrees in (-180, 180].
float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

float Wrap(float a) { return DeltaAngle(0, a); }

float HeadingOf(Vec3 v) { return std::atan2(v.x, v.z) * kDegrees; }

Vec3 Forward(float yawDeg, float pitchDeg) {
  const float y = yawDeg / kDegrees, p = pitchDeg / kDegrees;
  return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

bool Under(const SceneObject& o, const SceneObject& root) {
  for (const SceneObject* s = &o; s; s = s->parent())
    if (s == &root) return true;
  return false;
}

// Whether the segment from a to b passes through the drawn extent of `r` (its shape's box).
bool Crosses(const Renderer& r, Vec3 a, Vec3 b) {
  if (r.shape == MeshShape::Plane) return false;  // floors and grounds lie under everything
  const SceneObject& o = r.gameObject();
  const Vec3 scale = o.lossyScale();
  const Vec3 size{std::fabs(r.size.x * scale.x), std::fabs(r.size.y * scale.y), std::fabs(r.size.z * scale.z)};
  const Quat rot = o.rotation();
  const Vec3 centre = o.position() + rot * Vec3{r.offset.x * scale.x, r.offset.y * scale.y, r.offset.z * scale.z};
  const Quat back = rot.Inverse();
  const Vec3 la = back * (a - centre), lb = back * (b - centre);
  const float p0[3] = {la.x, la.y, la.z}, p1[3] = {lb.x, lb.y, lb.z}, half[3] = {size.x / 2, size.y / 2, size.z / 2};
  float from = 0, to = 1;
  for (int i = 0; i < 3; ++i) {
    const float d = p1[i] - p0[i];
    if (std::fabs(d) < 1e-6f) {
      if (std::fabs(p0[i]) > half[i]) return false;
      continue;
    }
    float t0 = (-half[i] - p0[i]) / d, t1 = (half[i] - p0[i]) / d;
    if (t0 > t1) std::swap(t0, t1);
    from = std::max(from, t0);
    to = std::min(to, t1);
    if (from > to) return false;
  }
  return true;
}

}  // namespace

void ThirdPersonCamera::VisitFields(FieldVisitor& v) {
  Field(v, "target", target);
  Field(v, "distance", distance);
  Field(v, "height", height);
  Field(v, "pitch", pitch);
  Field(v, "minPitch", minPitch);
  Field(v, "maxPitch", maxPitch);
  Field(v, "followTime", followTime);
  Field(v, "dragSpeed", dragSpeed);
  Field(v, "keySpeed", keySpeed);
  Field(v, "leftKey", leftKey);
  Field(v, "rightKey", rightKey);
  Field(v, "stickSpeed", stickSpeed);
  Field(v, "recentreDelay", recentreDelay);
  Field(v, "recentreSpeed", recentreSpeed);
  Field(v, "recentreRate", recentreRate);
  Field(v, "radius", radius);
  Field(v, "snapDistance", snapDistance);
  Field(v, "closeLift", closeLift);
}

SceneObject* ThirdPersonCamera::Target() {
  if (SceneObject* t = target.get()) return t;
  return gameObject().parent();
}

ThirdPersonCamera* ThirdPersonCamera::For(World& world, const SceneObject& character) {
  for (ThirdPersonCamera* c : world.Every<ThirdPersonCamera>())
    if (c->Target() == &character) return c;
  return nullptr;
}

float ThirdPersonCamera::yaw() {
  Poll();
  return yaw_;
}

float ThirdPersonCamera::currentPitch() {
  Poll();
  return pitch_;
}

Vec3 ThirdPersonCamera::GroundDirection(float right, float up) {
  const float y = yaw() / kDegrees, s = std::sin(y), c = std::cos(y);
  // Forward on the ground is (s, 0, c); right of it is (c, 0, -s).
  return {right * c + up * s, 0, up * c - right * s};
}

void ThirdPersonCamera::Poll() {
  const uint64_t frame = world().time().frameCount();
  if (polledFrame_ == frame) return;
  polledFrame_ = frame;
  if (!started_) {
    // The authored pose gives the first direction; the target's facing once it is known.
    started_ = true;
    pitch_ = std::clamp(pitch, minPitch, maxPitch);
    if (SceneObject* t = Target()) yaw_ = HeadingOf(t->forward());
  }
  const Input& in = world().Get<Input>();
  const float dt = world().time().deltaTime();
  float turn = 0, tilt = 0;
  bool touched = false;

  // A drag: the first free finger that goes down outside the stick's part of the screen.
  if (finger_ >= 0) {
    const Input::Pointer* p = in.pointer(finger_);
    if (!p || !p->held) finger_ = -1;
  }
  if (finger_ < 0) {
    Joystick* stick = Joystick::ins.ptr();
    for (const Input::Pointer& p : in.pointers()) {
      if (!p.down || !p.held || in.Claimed(p.finger)) continue;
      if (stick && stick->Covers(p.position)) continue;
      finger_ = p.finger;
      last_ = p.position;
      touched = true;
      break;
    }
  }
  if (finger_ >= 0) {
    if (const Input::Pointer* p = in.pointer(finger_)) {
      const Vec3 d = p->position - last_;
      last_ = p->position;
      turn += d.x * dragSpeed;
      tilt -= d.y * dragSpeed;
      touched = true;
    }
  }
  const float keys = in.KeyAxis(leftKey, rightKey);
  if (keys != 0) {
    turn += keys * keySpeed * dt;
    touched = true;
  }
  const float sx = in.GetPadAxis(PadAxis::RightX), sy = in.GetPadAxis(PadAxis::RightY);
  if (sx != 0 || sy != 0) {
    turn += sx * stickSpeed * dt;
    tilt -= sy * stickSpeed * 0.5f * dt;
    touched = true;
  }
  yaw_ = Wrap(yaw_ + turn);
  pitch_ = std::clamp(pitch_ + tilt, minPitch, maxPitch);
  sinceInput_ = touched ? 0 : sinceInput_ + dt;
}

void ThirdPersonCamera::LateUpdate() {
  Poll();
  SceneObject* t = Target();
  if (!t) return;
  SceneObject& self = gameObject();
  const float dt = world().time().deltaTime();

  // Placed by the game since the last frame: that view's direction becomes the orbit's.
  bool placed = false;
  if (wrote_ && (self.localPosition() != wroteLocal_ || !(self.localRotation() == wroteLocalRotation_))) {
    const Vec3 f = self.forward();
    yaw_ = HeadingOf(f);
    pitch_ = std::clamp(std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * kDegrees, minPitch, maxPitch);
    placed = true;
  }
  const Vec3 feet = t->position();
  Vec3 moved = feet - targetWas_;
  moved.y = 0;
  const bool jumped = jump_ || moved.Length() > snapDistance;
  if (jumped && !placed) {
    yaw_ = HeadingOf(t->forward());
    pitch_ = std::clamp(pitch, minPitch, maxPitch);
  }
  if (!jumped && !placed && sinceInput_ >= recentreDelay && dt > 0 && moved.Length() > 0.05f * dt) {
    // Behind a target that walks away from the camera; one walking across or toward it
    // keeps the view, or the camera would chase it round in circles.
    // It closes a share of the angle each second, so a push held off the middle of the
    // stick bends the walk into a wide curve rather than a tight circle.
    const Vec3 ahead = Forward(yaw_, 0);
    const float away = Dot(moved.Normalized(), ahead);
    if (away > 0) {
      const float d = DeltaAngle(yaw_, HeadingOf(t->forward()));
      const float step = std::min(recentreSpeed, recentreRate * std::fabs(d)) * away * dt;
      yaw_ = Wrap(yaw_ + std::clamp(d, -step, step));
    }
  }
  targetWas_ = feet;
  if (jumped || placed) {
    pivot_ = feet + Vec3{0, height, 0};
    pulled_ = distance;
    sinceInput_ = 0;  // a view the game just set is kept as long as one the player chose
  }
  jump_ = false;
  Follow(*t, dt, jumped || placed);
}

void ThirdPersonCamera::Follow(SceneObject& t, float dt, bool settle) {
  SceneObject& self = gameObject();
  const Vec3 want = t.position() + Vec3{0, height, 0};
  const float k = followTime > 0 ? 1 - std::exp(-dt / followTime) : 1;
  pivot_ = pivot_ + (want - pivot_) * k;

  // Pulled in close (a wall just behind), it also rises and looks down over the head, so the
  // target does not fill the view and what lies ahead of it shows. A snap settles at once.
  Vec3 forward{};
  for (int round = 0; round < (settle ? 4 : 1); ++round) {
    const float share = distance > 0 ? std::clamp(1 - pulled_ / distance, 0.0f, 1.0f) : 0;
    viewPitch_ = std::min(std::max(pitch_, pitch_ + closeLift * share), std::max(pitch_, maxPitch));
    forward = Forward(yaw_, viewPitch_);
    float reach = std::max(0.0f, distance);
    if (auto hit = PhysicsWorld::Of(world()).SphereCast(pivot_, radius, forward * -1.0f, reach)) reach = hit->distance;
    // In at once (never through a wall), back out gently.
    if (reach < pulled_ || settle) pulled_ = reach;
    else pulled_ += (reach - pulled_) * (followTime > 0 ? 1 - std::exp(-dt / (followTime * 3)) : 1);
  }

  self.SetPosition(pivot_ - forward * pulled_);
  self.SetRotation(Quat::Euler(viewPitch_, yaw_, 0));
  wroteLocal_ = self.localPosition();
  wroteLocalRotation_ = self.localRotation();
  wrote_ = true;
}

std::vector<SceneObject*> ThirdPersonCamera::Occluders() {
  std::vector<SceneObject*> out;
  SceneObject* t = Target();
  if (!t || !gameObject().activeInHierarchy()) return out;
  const Vec3 eye = gameObject().position();
  const Vec3 body = t->position() + Vec3{0, 0.9f, 0}, head = t->position() + Vec3{0, height, 0};
  for (Renderer* r : world().Live<Renderer>()) {
    SceneObject& o = r->gameObject();
    if (Under(o, *t) || Under(o, gameObject())) continue;
    if (!Crosses(*r, eye, body) && !Crosses(*r, eye, head)) continue;
    // The outermost drawn object: a person's body for its head.
    SceneObject* top = &o;
    while (top->parent() && top->parent()->GetComponent<Renderer>()) top = top->parent();
    if (Under(*t, *top)) continue;
    if (std::find(out.begin(), out.end(), top) == out.end()) out.push_back(top);
  }
  return out;
}

}  // namespace recess
