// Template copies: the copied tree is built first, fields are copied through each type's
// field list (references into the copied tree are pointed at the copies), then the copy wakes.

#include <unordered_map>
#include <variant>

#include "platform/core/world.h"

namespace recess {
namespace {

struct RefValue {
  SceneObject* object = nullptr;
  Component* component = nullptr;
};
using TapeValue = std::variant<bool, int, float, std::string, Vec3, Color, size_t, RefValue>;

class Recorder final : public FieldVisitor {
 public:
  std::vector<TapeValue> tape;
  void Bool(const char*, bool& v) override { tape.emplace_back(v); }
  void Int(const char*, int& v) override { tape.emplace_back(v); }
  void Float(const char*, float& v) override { tape.emplace_back(v); }
  void String(const char*, std::string& v) override { tape.emplace_back(v); }
  void Vector(const char*, Vec3& v) override { tape.emplace_back(v); }
  void Colour(const char*, Color& v) override { tape.emplace_back(v); }
  void Enum(const char*, int& v, std::span<const std::string_view>) override { tape.emplace_back(v); }
  void Reference(const char*, RefSlot& r) override { tape.emplace_back(RefValue{r.Object(), r.ComponentPtr()}); }
  void Array(const char*, ArraySlot& a) override {
    tape.emplace_back(a.Size());
    for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(i, *this);
  }
  void Record(const char*, RecordSlot& r) override { r.VisitFields(*this); }
};

class Player final : public FieldVisitor {
 public:
  Player(const std::vector<TapeValue>& tape, const std::unordered_map<const SceneObject*, SceneObject*>& map)
      : tape_(tape), map_(map) {}
  void Bool(const char*, bool& v) override { Take(v); }
  void Int(const char*, int& v) override { Take(v); }
  void Float(const char*, float& v) override { Take(v); }
  void String(const char*, std::string& v) override { Take(v); }
  void Vector(const char*, Vec3& v) override { Take(v); }
  void Colour(const char*, Color& v) override { Take(v); }
  void Enum(const char*, int& v, std::span<const std::string_view>) override { Take(v); }
  void Reference(const char*, RefSlot& r) override {
    RefValue rv;
    Take(rv);
    auto it = map_.find(rv.object);
    if (it == map_.end()) {
      r.Assign(rv.object, rv.component);
      return;
    }
    // Same component position on the copied object.
    Component* comp = nullptr;
    if (rv.component) {
      auto& src = rv.object->components();
      auto& dst = it->second->components();
      for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
        if (src[i].get() == rv.component) comp = dst[i].get();
    }
    r.Assign(it->second, comp);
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
    if (pos_ < tape_.size())
      if (auto* v = std::get_if<T>(&tape_[pos_])) out = *v;
    ++pos_;
  }
  const std::vector<TapeValue>& tape_;
  const std::unordered_map<const SceneObject*, SceneObject*>& map_;
  size_t pos_ = 0;
};

}  // namespace

SceneObject& World::Instantiate(const SceneObject& source, SceneObject* parent) {
  BeginBatch();
  std::unordered_map<const SceneObject*, SceneObject*> map;
  std::vector<std::pair<const SceneObject*, SceneObject*>> order;
  // Copy the tree (objects and empty components) first.
  std::vector<std::pair<const SceneObject*, SceneObject*>> stack{{&source, parent}};
  SceneObject* root = nullptr;
  while (!stack.empty()) {
    auto [src, dstParent] = stack.back();
    stack.pop_back();
    SceneObject& dst = CreateObject(src->name_, dstParent);
    if (!root) root = &dst;
    dst.SetTag(src->tag_);
    dst.activeSelf_ = src->activeSelf_;
    dst.localPosition_ = src->localPosition_;
    dst.localRotation_ = src->localRotation_;
    dst.localScale_ = src->localScale_;
    map[src] = &dst;
    order.emplace_back(src, &dst);
    for (auto it = src->children_.rbegin(); it != src->children_.rend(); ++it) stack.push_back({*it, &dst});
  }
  // Children were pushed in reverse, so creation order is pre-order; children_ order is kept
  // because each child is appended to its parent in that order.
  for (auto& [src, dst] : order) {
    for (auto& c : src->components_) {
      auto copy = c->Type().make();
      copy->enabled_ = c->enabled_;
      dst->Attach(std::move(copy));
    }
  }
  for (auto& [src, dst] : order) {
    for (size_t i = 0; i < src->components_.size(); ++i) {
      Recorder rec;
      src->components_[i]->VisitFields(rec);
      Player play(rec.tape, map);
      dst->components_[i]->VisitFields(play);
    }
  }
  EndBatch();
  return *root;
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
