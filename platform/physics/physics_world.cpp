#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"

namespace recess {

PhysicsWorld::~PhysicsWorld() {
  // Objects normally go first (the world frees them before its subsystems); if any remain,
  // they must not reach back into a gone physics world.
  for (Collider* c : colliders_) {
    c->physics_ = nullptr;
    c->slot_ = -1;
  }
  for (Static& st : statics_) {
    st.collider->physics_ = nullptr;
    st.collider->slot_ = -1;
  }
  for (Rigidbody* b : bodies_) {
    b->physics_ = nullptr;
    b->slot_ = -1;
  }
  for (Terrain* t : terrains_) t->physics_ = nullptr;
}

// --- registration ------------------------------------------------------------------------

uint32_t PhysicsWorld::SerialOf(Collider& c) {
  // Given once and kept through disabling and enabling, so pair keys and ignore entries stay valid
  // while slots change. Zero means none given yet.
  if (c.serial_ == 0) c.serial_ = nextSerial_++;
  return c.serial_;
}

void PhysicsWorld::Register(Collider& c) {
  if (c.slot_ >= 0) return;
  SerialOf(c);
  c.physics_ = this;
  c.inStatics_ = c.isStatic;
  if (c.inStatics_) {
    // Level geometry does not move: its shape is kept, and casts test against that.
    Shape s = c.WorldShape();
    c.slot_ = int32_t(statics_.size());
    ++c.registration_;
    statics_.push_back({&c, s, s.Bounds()});
    if (!s.IsFinite()) statics_.back().bounds = {Vec3{1, 1, 1}, Vec3{-1, -1, -1}};  // meets nothing
    return;
  }
  c.slot_ = int32_t(colliders_.size());
  ++c.registration_;
  colliders_.push_back(&c);
}

void PhysicsWorld::Unregister(Collider& c) {
  if (c.slot_ < 0) return;
  size_t s = size_t(c.slot_);
  if (c.inStatics_) {
    statics_[s] = statics_.back();
    statics_[s].collider->slot_ = int32_t(s);
    statics_.pop_back();
    c.slot_ = -1;
    c.physics_ = nullptr;
    c.inStatics_ = false;
    return;
  }
  Collider* last = colliders_.back();
  colliders_[s] = last;
  last->slot_ = int32_t(s);
  colliders_.pop_back();
  c.slot_ = -1;
  c.physics_ = nullptr;
  // Its overlaps stay in current_: the next step finds them gone and ends them.
}

void PhysicsWorld::Destroyed(Collider& c) {
  Unregister(c);
  // Without a serial it was never registered or named in an ignore entry, so no pair can refer to
  // it.
  if (c.serial_ == 0) return;
  const uint32_t serial = c.serial_;
  if (c.ignores_ > 0)
    std::erase_if(ignored_, [&](uint64_t k) { return uint32_t(k >> 32) == serial || uint32_t(k) == serial; });
  bool overlapping = std::any_of(current_.begin(), current_.end(), [&](const Pair& p) {
    return p.side[0].serial == serial || p.side[1].serial == serial;
  });
  if (!overlapping) return;
  // The survivors' exits come next step, after the collider itself is freed: keep what a
  // stand-in needs.
  SceneObject& o = c.gameObject();
  Lost lost;
  lost.serial = serial;
  lost.name = o.name();
  lost.tag = o.tag();
  lost.position = o.position();
  lost.rotation = o.rotation();
  lost.scale = o.lossyScale();
  lost.shape = c.CloneShape();
  lost_.push_back(std::move(lost));
}

void PhysicsWorld::Register(Rigidbody& b) {
  if (b.slot_ >= 0) return;
  b.physics_ = this;
  b.slot_ = int32_t(bodies_.size());
  bodies_.push_back(&b);
}

void PhysicsWorld::Unregister(Rigidbody& b) {
  if (b.slot_ < 0) return;
  size_t s = size_t(b.slot_);
  Rigidbody* last = bodies_.back();
  bodies_[s] = last;
  last->slot_ = int32_t(s);
  bodies_.pop_back();
  b.slot_ = -1;
  b.physics_ = nullptr;
}

void PhysicsWorld::Register(Terrain& t) {
  if (t.physics_) return;
  t.physics_ = this;
  terrains_.push_back(&t);
}

void PhysicsWorld::Unregister(Terrain& t) {
  if (!t.physics_) return;
  std::erase(terrains_, &t);
  t.physics_ = nullptr;
}

// --- ignoring ----------------------------------------------------------------------------

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (&a == &b) return;
  uint64_t key = KeyOf(SerialOf(a), SerialOf(b));
  // One search answers both whether the key is there and where to insert it; ignored_ must stay
  // sorted for the binary search in Ignored.
  auto it = std::lower_bound(ignored_.begin(), ignored_.end(), key);
  bool present = it != ignored_.end() && *it == key;
  if (!ignore) {
    if (present) ignored_.erase(it);
    return;
  }
  if (present) return;
  ignored_.insert(it, key);
  ++a.ignores_;
  ++b.ignores_;
  // Dropped without an exit: from now on the pair is as if it had never met.
  std::erase_if(current_, [&](const Pair& p) { return p.key == key; });
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  // IgnoreCollision gives both sides a serial, so a collider without one cannot be in the list.
  if (a.serial_ == 0 || b.serial_ == 0) return false;
  return Ignored(KeyOf(a.serial_, b.serial_));
}

bool PhysicsWorld::Ignored(uint64_t key) const {
  return !ignored_.empty() && std::binary_search(ignored_.begin(), ignored_.end(), key);
}

bool PhysicsWorld::Ignored(const Pair& p) const {
  if (ignored_.empty()) return false;
  return Ignored(p.key);
}

void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  // The world is taken from a, so b must belong to the same one: serials are counted per physics
  // world.
  PhysicsWorld::Of(a.world()).IgnoreCollision(a, b, ignore);
}

// --- casts -------------------------------------------------------------------------------

namespace {

float Along(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Where a ray enters a box grown by `grow` on every side, within [0, reach]; -1 when it
// misses, or starts inside.
float RayEntersBox(Vec3 origin, Vec3 dir, float reach, const Shape& box, float grow) {
  const Vec3 rel = origin - box.centre;
  float from = 0, to = reach;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const float o = Dot(rel, box.axis[i]), d = Dot(dir, box.axis[i]), h = Along(box.half, i) + grow;
    if (o < -h || o > h) inside = false;
    if (std::fabs(d) < 1e-9f) {
      if (o < -h || o > h) return -1;
      continue;
    }
    float t0 = (-h - o) / d, t1 = (h - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    from = std::max(from, t0);
    to = std::min(to, t1);
    if (from > to) return -1;
  }
  return inside ? -1 : from;
}

// The same for a capsule grown by `grow`: the ball's centre stops where its distance to the
// capsule's segment first reaches the sum of the radii.
float RayEntersCapsule(Vec3 origin, Vec3 dir, float reach, const Shape& cap, float grow) {
  const float r = cap.radius + grow, rr = r * r;
  auto near = [&](float t) { return SegmentSegmentSqDistance(origin, origin + dir * t, cap.a, cap.b) <= rr; };
  if (near(0) || !near(reach)) return -1;
  float lo = 0, hi = reach;  // near(lo) false, near(hi) true
  for (int i = 0; i < 24 && hi - lo > 1e-4f; ++i) {
    const float mid = (lo + hi) / 2;
    (near(mid) ? hi : lo) = mid;
  }
  return lo;
}

}  // namespace

std::optional<CastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance) const {
  if (!(maxDistance > 0) || statics_.empty()) return std::nullopt;
  radius = std::max(0.0f, radius);
  const Vec3 end = origin + direction * maxDistance;
  const Aabb swept{{std::min(origin.x, end.x) - radius, std::min(origin.y, end.y) - radius,
                    std::min(origin.z, end.z) - radius},
                   {std::max(origin.x, end.x) + radius, std::max(origin.y, end.y) + radius,
                    std::max(origin.z, end.z) + radius}};
  std::optional<CastHit> best;
  float reach = maxDistance;
  for (const Static& st : statics_) {
    if (!st.bounds.Overlaps(swept)) continue;
    const float t = st.shape.kind == Shape::Kind::Box ? RayEntersBox(origin, direction, reach, st.shape, radius)
                                                      : RayEntersCapsule(origin, direction, reach, st.shape, radius);
    if (t < 0 || t > reach) continue;
    reach = t;
    best = CastHit{t, st.collider};
  }
  return best;
}

Vec3 PhysicsWorld::PushOutOfStatics(Vec3 feet, float radius, float height) const {
  constexpr float kStep = 0.35f;  // what a body steps onto without noticing
  // One pass: a body moves a few centimetres a frame, so it is never deep in anything; pushed
  // out of one wall into another (an inner corner), the other one, met later, pushes it on.
  for (const Static& st : statics_) {
    const Aabb body{{feet.x - radius, feet.y + kStep, feet.z - radius}, {feet.x + radius, feet.y + height, feet.z + radius}};
    if (!st.bounds.Overlaps(body)) continue;
    const Shape& s = st.shape;
    if (s.kind == Shape::Kind::Box) {
      if (std::fabs(s.axis[1].y) < 0.999f) continue;
      const Vec3 rel = feet - s.centre;
      const float lx = Dot(rel, s.axis[0]), lz = Dot(rel, s.axis[2]);
      const float px = s.half.x + radius - std::fabs(lx), pz = s.half.z + radius - std::fabs(lz);
      if (px <= 0 || pz <= 0) continue;
      feet += px < pz ? s.axis[0] * (lx < 0 ? -px : px) : s.axis[2] * (lz < 0 ? -pz : pz);
    } else {
      // The nearest point of the capsule's axis to the middle of the body, sideways only.
      const Vec3 mid = feet + Vec3{0, (kStep + height) / 2, 0};
      const Vec3 ab = s.b - s.a;
      const float len2 = Dot(ab, ab);
      const float t = len2 > 0 ? std::clamp(Dot(mid - s.a, ab) / len2, 0.0f, 1.0f) : 0.0f;
      const Vec3 q = s.a + ab * t;
      Vec3 away{feet.x - q.x, 0, feet.z - q.z};
      const float d = away.Length(), reach = s.radius + radius;
      if (d >= reach) continue;
      away = d > 1e-6f ? away * (1.0f / d) : Vec3::Right();
      feet += away * (reach - d);
    }
  }
  return feet;
}

// --- the step ----------------------------------------------------------------------------

void PhysicsWorld::PhysicsStep(float dt) {
  ++steps_;
  // Integration calls no game code, so the list cannot change under it.
  for (Rigidbody* b : bodies_) b->Integrate(dt, gravity);
  // Runs after all bodies have moved, so shapes are read at their new places. Callbacks wait until
  // detection is over, so they may register or remove colliders without disturbing its loops.
  Detect();
  Deliver();
}

void PhysicsWorld::Detect() {
  const size_t n = colliders_.size();
  shapes_.resize(n);
  boxes_.clear();
  boxOwner_.clear();
  boxTrigger_.clear();
  bool anyTrigger = false;
  for (size_t i = 0; i < n; ++i) {
    Shape s = colliders_[i]->WorldShape();
    if (!s.IsFinite()) continue;  // a broken transform takes no part rather than poison the sort
    shapes_[i] = s;
    boxes_.push_back(s.Bounds());
    boxOwner_.push_back(uint32_t(i));
    boxTrigger_.push_back(colliders_[i]->isTrigger ? 1 : 0);
    anyTrigger = anyTrigger || colliders_[i]->isTrigger;
  }
  next_.clear();
  if (anyTrigger) {
    // Only pairs with a trigger make events: two solids are never looked at.
    sweep_.FindPairs(boxes_, candidates_, boxTrigger_);
    for (const IndexPair& ip : candidates_) {
      uint32_t i = boxOwner_[ip.a], j = boxOwner_[ip.b];
      Collider* ci = colliders_[i];
      Collider* cj = colliders_[j];
      if (!ci->isTrigger && !cj->isTrigger) continue;
      if (&ci->gameObject() == &cj->gameObject()) continue;
      if (ci->serial_ > cj->serial_) {
        std::swap(ci, cj);
        std::swap(i, j);
      }
      Pair p;
      p.key = KeyOf(ci->serial_, cj->serial_);
      if ((ci->ignores_ > 0 && cj->ignores_ > 0) && Ignored(p.key)) continue;
      if (!ShapesOverlap(shapes_[i], shapes_[j])) continue;
      p.side[0] = {ci, ci->gameObject().id(), ci->serial_, ci->registration_};
      p.side[1] = {cj, cj->gameObject().id(), cj->serial_, cj->registration_};
      next_.push_back(p);
    }
  } else {
    sweep_.Reset();
  }
  std::sort(next_.begin(), next_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });

  // Merge with the last step's overlaps, both sorted by key.
  events_.clear();
  size_t i = 0, j = 0;
  while (i < current_.size() || j < next_.size()) {
    if (j == next_.size() || (i < current_.size() && current_[i].key < next_[j].key)) {
      const Pair& was = current_[i++];
      bool apart = SideUnchanged(was.side[0]) && SideUnchanged(was.side[1]);
      events_.push_back({Kind::Exit, was, apart ? TriggerExitCause::MovedOut : TriggerExitCause::WentAway});
    } else if (i == current_.size() || next_[j].key < current_[i].key) {
      events_.push_back({Kind::Enter, next_[j++]});
    } else {
      const Pair& was = current_[i++];
      const Pair& now = next_[j++];
      // A side switched off and on again between steps starts a new overlap.
      if (was.side[0].registration == now.side[0].registration &&
          was.side[1].registration == now.side[1].registration) {
        events_.push_back({Kind::Stay, now});
      } else {
        events_.push_back({Kind::Exit, was, TriggerExitCause::WentAway});
        events_.push_back({Kind::Enter, now});
      }
    }
  }
  std::swap(current_, next_);
}

bool PhysicsWorld::SideLive(const Side& s) const { return world_.IsAlive(s.object) && s.collider->slot_ >= 0; }

bool PhysicsWorld::SideUnchanged(const Side& s) const {
  // The object test comes first: a destroyed side's collider is already freed.
  return SideLive(s) && s.collider->registration_ == s.registration;
}

Collider* PhysicsWorld::OtherFor(const Side& s) {
  if (world_.IsAlive(s.object)) return s.collider;
  for (Lost& l : lost_) {
    if (l.serial != s.serial) continue;
    if (!l.standInCollider) {
      SceneObject& o = world_.CreateTemplate(l.name);
      o.SetTag(l.tag);
      o.SetPosition(l.position);
      o.SetRotation(l.rotation);
      o.SetLocalScale(l.scale);
      l.standIn = o.id();
      l.standInCollider = static_cast<Collider*>(o.Attach(std::move(l.shape)));
    }
    return l.standInCollider;
  }
  return nullptr;
}

void PhysicsWorld::Deliver() {
  // Callbacks can destroy colliders and append records; those belong to the next step's exits and
  // must outlast this one.
  const size_t lostBefore = lost_.size();
  for (size_t e = 0; e < events_.size(); ++e) {
    const Event ev = events_[e];
    for (int s = 0; s < 2; ++s) {
      const Side& me = ev.pair.side[s];
      // The event was queued before any callback ran, so a pair ignored since then is dropped here
      // for both sides.
      if (Ignored(ev.pair)) break;
      // Only this side is skipped: when one collider was switched off, the other still gets its
      // exit, with cause WentAway.
      if (!SideLive(me)) continue;
      Collider* other = OtherFor(ev.pair.side[1 - s]);
      if (!other) continue;
      if (ev.kind == Kind::Exit) other->exitCause_ = ev.cause;
      // Callbacks may add components; deliver to those present now.
      receivers_.clear();
      for (auto& c : me.collider->gameObject().components()) receivers_.push_back(c.get());
      for (size_t k = 0; k < receivers_.size(); ++k) {
        // Asked again before each receiver, because the one before may have switched this collider
        // off or ignored the pair.
        if (!SideLive(me) || Ignored(ev.pair)) break;
        Component* r = receivers_[k];
        switch (ev.kind) {
          case Kind::Enter: r->OnTriggerEnter(*other); break;
          case Kind::Stay: r->OnTriggerStay(*other); break;
          case Kind::Exit: r->OnTriggerExit(*other); break;
        }
      }
    }
  }
  // Every overlap of a lost collider ended in this step; its stand-in goes at frame end.
  for (size_t k = 0; k < lostBefore; ++k)
    if (SceneObject* o = world_.Get(lost_[k].standIn)) world_.Destroy(o);
  lost_.erase(lost_.begin(), lost_.begin() + long(lostBefore));
}

}  // namespace recess
