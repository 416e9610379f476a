// Copies of object trees: a blueprint records the trees once (objects, then each component's
// declared fields through its field list, references into the trees as places in them) and
// each build creates the objects, attaches fresh components, plays the fields back and wakes
// the copy. A template copy is one record and one build.

#include <unordered_map>
#include <variant>

#include "platform/core/world.h"

namespace recess {
namespace {

using Link = Blueprint::Link;
using Value = Blueprint::Value;

// About what a component of the bundled content records (UI parts hold the most).
constexpr size_t kValuesPerPart = 16;

class Recorder final : public FieldVisitor {
 public:
  Recorder(std::vector<Value>& tape, const std::unordered_map<const SceneObject*, int32_t>& places)
      : tape_(tape), places_(places) {}
  void Bool(const char*, bool& v) override { tape_.emplace_back(v); }
  void Int(const char*, int& v) override { tape_.emplace_back(v); }
  void Float(const char*, float& v) override { tape_.emplace_back(v); }
  void String(const char*, std::string& v) override { tape_.emplace_back(v); }
  void Vector(const char*, Vec3& v) override { tape_.emplace_back(v); }
  void Colour(const char*, Color& v) override { tape_.emplace_back(v); }
  void Enum(const char*, int& v, std::span<const std::string_view>) override { tape_.emplace_back(v); }
  void Reference(const char*, RefSlot& r) override {
    Link link;
    if (SceneObject* o = r.Object()) {
      Component* c = r.ComponentPtr();
      if (auto it = places_.find(o); it != places_.end()) link.object = it->second;
      else link.outside = o->id();
      if (c) {
        const auto& cs = o->components();
        for (size_t i = 0; i < cs.size(); ++i)
          if (cs[i].get() == c) link.component = static_cast<int32_t>(i);
      }
    }
    tape_.emplace_back(link);
  }
  void Array(const char*, ArraySlot& a) override {
    tape_.emplace_back(a.Size());
    for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(i, *this);
  }
  void Record(const char*, RecordSlot& r) override { r.VisitFields(*this); }

 private:
  std::vector<Value>& tape_;
  const std::unordered_map<const SceneObject*, int32_t>& places_;
};

class Player final : public FieldVisitor {
 public:
  Player(const Value* values, size_t count, const std::vector<SceneObject*>& copies, const World& world)
      : values_(values), count_(count), copies_(copies), world_(world) {}
  void Bool(const char*, bool& v) override { Take(v); }
  void Int(const char*, int& v) override { Take(v); }
  void Float(const char*, float& v) override { Take(v); }
  void String(const char*, std::string& v) override { Take(v); }
  void Vector(const char*, Vec3& v) override { Take(v); }
  void Colour(const char*, Color& v) override { Take(v); }
  void Enum(const char*, int& v, std::span<const std::string_view>) override { Take(v); }
  void Reference(const char*, RefSlot& r) override {
    Link link;
    Take(link);
    SceneObject* target = link.object >= 0 ? copies_[static_cast<size_t>(link.object)] : world_.Get(link.outside);
    if (!target) {
      r.Assign(nullptr, nullptr);
      return;
    }
    // The component at the same place on the target, if it is still there.
    Component* comp = nullptr;
    if (link.component >= 0 && static_cast<size_t>(link.component) < target->components().size())
      comp = target->components()[static_cast<size_t>(link.component)].get();
    r.Assign(target, comp);
  }
  void Array(const char*, ArraySlot& a) override {
    size_t n = 0;
    Take(n);
    a.Resize(n);
    for (size_t i = 0; i < n; ++i) a.VisitElement(i, *this);
  }
  void Record(const char*, RecordSlot& r) override { r.VisitFields(*this); }

 private:
  template <class T>
  void Take(T& out) {
    if (pos_ < count_)
      if (auto* v = std::get_if<T>(&values_[pos_])) out = *v;
    ++pos_;
  }
  const Value* values_;
  size_t count_;
  const std::vector<SceneObject*>& copies_;
  const World& world_;
  size_t pos_ = 0;
};

}  // namespace

Blueprint World::Record(std::span<const SceneObject* const> roots) const {
  Blueprint bp;
  bp.roots_ = roots.size();
  // Sized once: growing the tables object by object cost more than filling them.
  size_t objects = 0, parts = 0;
  {
    std::vector<const SceneObject*> stack(roots.begin(), roots.end());
    while (!stack.empty()) {
      const SceneObject* o = stack.back();
      stack.pop_back();
      ++objects;
      parts += o->components_.size();
      stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
  }
  std::unordered_map<const SceneObject*, int32_t> places;
  places.reserve(objects);
  std::vector<const SceneObject*> order;
  order.reserve(objects);
  bp.objects_.reserve(objects);
  bp.parts_.reserve(parts);
  bp.values_.reserve(parts * kValuesPerPart);
  // Pre-order, root by root: the order objects are created in when built.
  for (const SceneObject* root : roots) {
    std::vector<std::pair<const SceneObject*, int32_t>> stack{{root, -1}};
    while (!stack.empty()) {
      auto [src, parent] = stack.back();
      stack.pop_back();
      const auto place = static_cast<int32_t>(order.size());
      places.emplace(src, place);
      order.push_back(src);
      Blueprint::Object& o = bp.objects_.emplace_back();
      o.name = src->name_;
      o.tag = src->tag_;
      o.active = src->activeSelf_;
      o.position = src->localPosition_;
      o.rotation = src->localRotation_;
      o.scale = src->localScale_;
      o.parent = parent;
      for (auto it = src->children_.rbegin(); it != src->children_.rend(); ++it) stack.push_back({*it, place});
    }
  }
  // Fields once every object has its place, so references anywhere in the trees resolve.
  for (size_t i = 0; i < order.size(); ++i) {
    Blueprint::Object& o = bp.objects_[i];
    o.firstPart = static_cast<uint32_t>(bp.parts_.size());
    o.parts = static_cast<uint32_t>(order[i]->components_.size());
    for (auto& c : order[i]->components_) {
      Blueprint::Part& part = bp.parts_.emplace_back();
      part.type = &c->Type();
      part.enabled = c->enabled_;
      part.firstValue = static_cast<uint32_t>(bp.values_.size());
      Recorder rec(bp.values_, places);
      c->VisitFields(rec);
      bp.parts_.back().values = static_cast<uint32_t>(bp.values_.size()) - bp.parts_.back().firstValue;
    }
  }
  return bp;
}

std::vector<SceneObject*> World::Build(const Blueprint& bp, SceneObject* parent) {
  BeginBatch();
  std::vector<SceneObject*> copies;
  copies.reserve(bp.objects_.size());
  std::vector<SceneObject*> roots;
  roots.reserve(bp.roots_);
  // Each object's lists sized once: growing them part by part and child by child cost more
  // than filling them.
  std::vector<uint32_t> children(bp.objects_.size(), 0);
  for (const Blueprint::Object& o : bp.objects_)
    if (o.parent >= 0) ++children[static_cast<size_t>(o.parent)];
  // The tree first (objects and empty components), then the fields, then the wake-up.
  for (const Blueprint::Object& o : bp.objects_) {
    SceneObject& dst = CreateObject(o.name, o.parent >= 0 ? copies[static_cast<size_t>(o.parent)] : parent);
    dst.children_.reserve(children[copies.size()]);
    dst.components_.reserve(o.parts);
    if (o.parent < 0) roots.push_back(&dst);
    dst.SetTag(o.tag);
    dst.activeSelf_ = o.active;
    dst.localPosition_ = o.position;
    dst.localRotation_ = o.rotation;
    dst.localScale_ = o.scale;
    copies.push_back(&dst);
  }
  for (size_t i = 0; i < bp.objects_.size(); ++i) {
    const Blueprint::Object& o = bp.objects_[i];
    for (uint32_t k = 0; k < o.parts; ++k) {
      const Blueprint::Part& part = bp.parts_[o.firstPart + k];
      auto copy = part.type->make();
      copy->enabled_ = part.enabled;
      copies[i]->Attach(std::move(copy));
    }
  }
  for (size_t i = 0; i < bp.objects_.size(); ++i) {
    const Blueprint::Object& o = bp.objects_[i];
    for (uint32_t k = 0; k < o.parts; ++k) {
      const Blueprint::Part& part = bp.parts_[o.firstPart + k];
      Player play(bp.values_.data() + part.firstValue, part.values, copies, *this);
      copies[i]->components_[k]->VisitFields(play);
    }
  }
  EndBatch();
  return roots;
}

SceneObject* World::CopyRefusedAtOnce(const SceneObject& source, SceneObject* parent) {
  // Only a copy that wakes inside this call, with its root's keeper among the first to wake.
  if (batchDepth_ > 0 || !source.activeSelf_) return nullptr;
  if (parent && (parent->template_ || !parent->activeInHierarchy_)) return nullptr;
  const auto& parts = source.components_;
  size_t keeper = 0;
  for (;; ++keeper) {
    if (keeper == parts.size()) return nullptr;
    const ComponentType& type = parts[keeper]->Type();
    if (type.refusesCopies) {
      if (!type.refusesCopies()) return nullptr;
      break;
    }
    // Its own callbacks could look at the rest of the copy.
    if (!type.quiet) return nullptr;
  }
  // The fields of what is built, which must not point into what is not.
  const std::unordered_map<const SceneObject*, int32_t> places{{&source, 0}};
  std::vector<Value> tape;
  std::vector<uint32_t> firstValue;
  for (size_t k = 0; k <= keeper; ++k) {
    firstValue.push_back(static_cast<uint32_t>(tape.size()));
    Recorder rec(tape, places);
    parts[k]->VisitFields(rec);
  }
  firstValue.push_back(static_cast<uint32_t>(tape.size()));
  for (const Value& v : tape) {
    const Link* link = std::get_if<Link>(&v);
    if (!link) continue;
    if (link->object == 0 && link->component > static_cast<int32_t>(keeper)) return nullptr;
    if (link->object < 0)
      for (const SceneObject* o = Get(link->outside); o; o = o->parent_)
        if (o == &source) return nullptr;
  }

  BeginBatch();
  SceneObject& dst = CreateObject(source.name_, parent);
  dst.SetTag(source.tag_);
  dst.localPosition_ = source.localPosition_;
  dst.localRotation_ = source.localRotation_;
  dst.localScale_ = source.localScale_;
  for (size_t k = 0; k <= keeper; ++k) {
    auto copy = parts[k]->Type().make();
    copy->enabled_ = parts[k]->enabled_;
    dst.Attach(std::move(copy));
  }
  const std::vector<SceneObject*> copies{&dst};
  for (size_t k = 0; k <= keeper; ++k) {
    Player play(tape.data() + firstValue[k], firstValue[k + 1] - firstValue[k], copies, *this);
    dst.components_[k]->VisitFields(play);
  }
  EndBatch();
  RECESS_ASSERT(!dst.activeSelf_ && dst.destroyQueued_,
                "a keeper that refuses copies did not switch its copy off and destroy it in its Awake");
  return &dst;
}

SceneObject& World::Instantiate(const SceneObject& source, SceneObject* parent) {
  // A copy of a single instance that already lives removes itself as it wakes: its keeper's
  // Awake switches it off and destroys it before anything after the keeper, or under the
  // root, wakes. Building only what wakes runs the same callbacks and leaves the same world
  // once the frame's destructions are done; the rest of the copy would be made only to go.
  if (SceneObject* refused = CopyRefusedAtOnce(source, parent)) return *refused;
  const SceneObject* roots[] = {&source};
  return *Build(Record(roots), parent).front();
}

SceneObject& World::Instantiate(const SceneObject& source, const Blueprint& recorded, SceneObject* parent) {
  RECESS_ASSERT(recorded.rootCount() == 1, "a copy is built from the record of one tree");
  if (SceneObject* refused = CopyRefusedAtOnce(source, parent)) return *refused;
  return *Build(recorded, parent).front();
}

SceneObject& World::Instantiate(const SceneObject& source, Vec3 position, Quat rotation, SceneObject* parent) {
  // Place before waking so Awake sees the final transform.
  BeginBatch();
  SceneObject& o = Instantiate(source, parent);
  o.SetPosition(position);
  o.SetRotation(rotation);
  EndBatch();
  return o;
}

}  // namespace recess
