/*
 * Links components and scene objects to their World: state changes are stored here, then the world
 * is told, so its lookups, activity and callbacks follow. A component reaches the world, its
 * scheduler and its clock through object_, which stays null until SceneObject::Attach sets it.
 * Objects store only local transforms. World-space values are worked out on demand by recursing
 * through parent_, so a moved parent carries its children along without any update pass.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/world.h"

namespace recess {

// --- Component ---------------------------------------------------------------------------

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_) object_->world_->ComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy_; }

// On an early return the routine is destroyed without its body having begun, because a Routine is
// created suspended.
RoutineId Component::StartRoutine(Routine r) {
  RECESS_ASSERT(object_ != nullptr, "StartRoutine: a component starts routines once it is on an object");
  if (!object_) return {};
  RECESS_ASSERT(!object_->destroyed_, "StartRoutine: the component's object is destroyed");
  World& w = world();
  // A routine needs a live owner, as in any component engine.
  if (!object_->activeInHierarchy_ || object_->destroyed_) return {};
  RoutineId id = w.scheduler_.Start(std::move(r), w.time_.time(), w.time_.frameCount());
  // Start already runs the routine to its first wait, so a routine with no wait has ended by now
  // and its id need not be recorded.
  if (!w.scheduler_.IsRunning(id)) return id;
  // Ended ids are dropped only when the next push would reallocate. With 16 ids at capacity 16 and
  // 10 of them ended, 6 stay and the push fits without growing.
  if (routines_.size() >= 16 && routines_.size() == routines_.capacity()) {
    std::erase_if(routines_, [&](RoutineId x) { return !w.scheduler_.IsRunning(x); });
  }
  routines_.push_back(id);
  return id;
}

void Component::StopRoutine(RoutineId id) {
  Scheduler& s = world().scheduler_;
  // A running routine this component did not start belongs to another one (or its id to
  // another world): stopping it here would end what someone else relies on.
  const bool own = !s.IsRunning(id) || std::find(routines_.begin(), routines_.end(), id) != routines_.end();
  RECESS_ASSERT(own, "StopRoutine: the routine was started by another component");
  if (own) s.Stop(id);
}

void Component::StopAllRoutines() {
  // The list is moved out first, so the loop does not depend on routines_ while routines are being
  // stopped.
  auto ids = std::move(routines_);
  routines_.clear();
  for (auto id : ids) world().scheduler_.Stop(id);
}

void Component::Invoke(double delay, std::function<void()> fn) {
  RECESS_ASSERT(object_ != nullptr, "Invoke: a component delays calls once it is on an object");
  if (!object_) return;
  RECESS_ASSERT(!object_->destroyed_, "Invoke: the component's object is destroyed");
  World& w = world();
  w.scheduler_.Invoke(w.time_.time() + delay, object_->id_, this, std::move(fn));
}

void Component::CancelInvoke() { world().scheduler_.CancelInvokes(this); }

// Ref copies this and RefId when it is made, so a handle taken before Attach holds a null world
// and generation 0, and stays empty afterwards.
const World* Component::RefWorld() const { return object_ ? object_->world_ : nullptr; }
ObjectId Component::RefId() const { return object_ ? object_->id_ : ObjectId{}; }

// --- SceneObject -------------------------------------------------------------------------

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string name) {
  if (name == name_) return;
  // Removal needs the old name as its key, so it comes before the assignment. Templates are kept
  // out of the lookup.
  if (!template_) world_->byName_.Remove(name_, *this);
  name_ = std::move(name);
  if (!template_) world_->byName_.Add(name_, *this);
}

void SceneObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  if (!template_) world_->byTag_.Remove(tag_, *this);
  tag_ = std::move(tag);
  if (!template_) world_->byTag_.Add(tag_, *this);
}

void SceneObject::SetActive(bool on) {
  if (activeSelf_ == on || destroyed_) return;
  activeSelf_ = on;
  world_->Propagate(*this);
}

// Takes the first live match at each level and never backtracks: with two children "A" where only
// the second holds "B", "A/B" gives null. An empty path returns this object.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto* c : cur->children_)
      if (c->name_ == part && !c->destroyed_) {
        next = c;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  RECESS_ASSERT(parent != this, "SetParent: an object cannot be its own parent");
  RECESS_ASSERT(!parent || parent->world_ == world_, "SetParent: the new parent belongs to another world");
  if (parent == parent_ || parent == this || (parent && parent->world_ != world_)) return;
  for (SceneObject* p = parent; p; p = p->parent_) {
    RECESS_ASSERT(p != this, "SetParent: the new parent is a descendant, which would make a cycle");
    if (p == this) return;
  }
  // Both are read before Reparent, since they depend on the old parent chain. Scale is not
  // compensated, so lossyScale may change even with keepWorld.
  Vec3 pos = position();
  Quat rot = rotation();
  world_->Reparent(*this, parent);
  if (keepWorld) {
    SetPosition(pos);
    SetRotation(rot);
  }
  world_->Propagate(*this);
}

SceneObject& SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

std::string SceneObject::path() const {
  std::string out = name_;
  for (const SceneObject* o = parent_; o; o = o->parent_) out = o->name_ + "/" + out;
  return out;
}

Vec3 SceneObject::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void SceneObject::SetPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat SceneObject::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void SceneObject::SetRotation(Quat world) {
  // Solves world = parent * local for local.
  localRotation_ = (parent_ ? parent_->rotation().Inverse() * world : world).Normalized();
}

Vec3 SceneObject::lossyScale() const { return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_; }

Vec3 SceneObject::TransformPoint(Vec3 local) const { return position() + rotation() * Scale(lossyScale(), local); }

// Undoes TransformPoint in reverse order: translation, rotation, scale. At position x = 10,
// unrotated with scale 2, local x = 1 maps to 12, and back to (12 - 10) / 2 = 1.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
  Vec3 s = lossyScale();
  Vec3 d = rotation().Inverse() * (world - position());
  // An axis scaled to almost nothing has no inverse, so it yields 0 instead of infinity or NaN.
  auto safe = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
  return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

Component* SceneObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The back pointer and index are set before ComponentAdded, so the component can already reach
  // its object and world if callbacks run there. `c` must not be null.
  raw->object_ = this;
  raw->attachIndex_ = static_cast<uint32_t>(components_.size());
  components_.push_back(std::move(c));
  world_->ComponentAdded(*this, *raw);
  return raw;
}

}  // namespace recess
