// Objects back to the file format, through the same field lists the loader reads. Object keys
// that hold their defaults are left out; component fields are always written in full.

#include <charconv>
#include <cmath>

#include "platform/scene_io/scene_io.h"

namespace recess {
namespace {

/// The shortest decimal that reads back as the same float (0.1f is written 0.1, not
/// 0.10000000149011612).
SceneJson Num(float f) {
  if (!std::isfinite(f)) return SceneJson(static_cast<double>(f));
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = f;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return SceneJson(d);
}

SceneJson Vec(Vec3 v) { return SceneJson::array({Num(v.x), Num(v.y), Num(v.z)}); }

/// Euler angles (degrees, [0, 360)) of a rotation composed Y * X * Z, as Quat::Euler builds it.
/// Worked out in double, with the pitch taken from atan2 rather than asin, so a pitch near
/// +-90 keeps its precision; rounded to a thousandth of a degree so that float noise does not
/// change a file dumped, loaded and dumped again.
Vec3 DumpedEuler(Quat rot) {
  Quat n = rot.Normalized();
  double w = n.w, x = n.x, y = n.y, z = n.z;
  double sinX = 2 * (w * x - y * z);
  double m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
  double cosX = std::hypot(m10, m11);
  double ex = std::atan2(sinX, cosX), ey, ez;
  if (cosX < 1e-7) {  // looking straight up or down: yaw and roll are one turn
    ey = std::atan2(2 * (w * y - x * z), 1 - 2 * (y * y + z * z));
    ez = 0;
  } else {
    ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
    ez = std::atan2(m10, m11);
  }
  auto deg = [](double rad) {
    double d = std::round(rad * (180.0 / 3.14159265358979323846) * 1000.0) / 1000.0;
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0 || d == 0.0) d = 0.0;  // no 360, no -0
    return static_cast<float>(d);
  };
  return {deg(ex), deg(ey), deg(ez)};
}

/// What references are written relative to: one root (paths relative to it, "." for itself)
/// or a scene's top-level objects (paths start with a top-level name).
struct DumpScope {
  std::vector<const SceneObject*> roots;
  bool relative = false;

  SceneJson RefValue(const SceneObject* target) const {
    if (!target) return nullptr;
    std::vector<const SceneObject*> chain;
    const SceneObject* top = nullptr;
    for (const SceneObject* o = target; o; o = o->parent()) {
      chain.push_back(o);
      if (std::find(roots.begin(), roots.end(), o) != roots.end()) {
        top = o;
        break;
      }
    }
    auto join = [&](size_t from) {
      std::string path;
      for (size_t i = from; i-- > 0;) path += (path.empty() ? "" : "/") + chain[i]->name();
      return path;
    };
    if (top) {
      if (!relative) return join(chain.size());
      return chain.size() == 1 ? std::string(".") : join(chain.size() - 1);
    }
    if (target->IsTemplate()) {
      const auto* loader = target->world().TryGet<SceneLoader>();
      std::string name = loader ? loader->TemplateName(*chain.back()) : std::string();
      if (!name.empty()) {
        std::string sub = join(chain.size() - 1);
        return "template:" + name + (sub.empty() ? "" : "/" + sub);
      }
    }
    // Not expressible in this file; shown for debugging, refused by the loader.
    return SceneJson{{"outside", join(chain.size())}};
  }
};

class FieldWriter final : public FieldVisitor {
 public:
  FieldWriter(const DumpScope& scope, SceneJson& out, bool element) : scope_(scope), out_(out), element_(element) {
    if (!element_) out_ = SceneJson::object();
  }

  void Bool(const char* name, bool& v) override { Put(name, v); }
  void Int(const char* name, int& v) override { Put(name, v); }
  void Float(const char* name, float& v) override { Put(name, Num(v)); }
  void String(const char* name, std::string& v) override { Put(name, v); }
  void Vector(const char* name, Vec3& v) override { Put(name, Vec(v)); }
  void Colour(const char* name, Color& v) override { Put(name, SceneJson::array({Num(v.r), Num(v.g), Num(v.b), Num(v.a)})); }
  void Enum(const char* name, int& v, std::span<const std::string_view> names) override {
    if (v >= 0 && static_cast<size_t>(v) < names.size()) Put(name, std::string(names[static_cast<size_t>(v)]));
    else Put(name, v);  // out of its range: shown as is
  }
  void Reference(const char* name, RefSlot& r) override { Put(name, scope_.RefValue(r.Object())); }
  void Array(const char* name, ArraySlot& a) override {
    SceneJson arr = SceneJson::array();
    for (size_t i = 0; i < a.Size(); ++i) {
      SceneJson element;
      FieldWriter w(scope_, element, true);
      a.VisitElement(i, w);
      arr.push_back(std::move(element));
    }
    Put(name, std::move(arr));
  }
  void Record(const char* name, RecordSlot& r) override {
    SceneJson obj;
    FieldWriter w(scope_, obj, false);
    r.VisitFields(w);
    Put(name, std::move(obj));
  }

 private:
  void Put(const char* name, SceneJson v) {
    if (element_) out_ = std::move(v);
    else out_[name] = std::move(v);
  }
  const DumpScope& scope_;
  SceneJson& out_;
  bool element_;
};

SceneJson DumpWith(const DumpScope& scope, const SceneObject& o) {
  SceneJson j;
  j["name"] = o.name();
  if (o.tag() != "Untagged") j["tag"] = o.tag();
  if (!o.activeSelf()) j["active"] = false;
  if (o.localPosition() != Vec3::Zero()) j["position"] = Vec(o.localPosition());
  if (Vec3 e = DumpedEuler(o.localRotation()); e != Vec3::Zero()) j["rotation"] = Vec(e);
  if (o.localScale() != Vec3::One()) j["scale"] = Vec(o.localScale());
  if (!o.components().empty()) {
    SceneJson comps = SceneJson::array();
    for (auto& c : o.components()) {
      SceneJson cj;
      cj["type"] = c->Type().name;
      if (!c->enabled()) cj["enabled"] = false;
      SceneJson fields;
      FieldWriter w(scope, fields, false);
      c->VisitFields(w);
      if (!fields.empty()) cj["fields"] = std::move(fields);
      comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
  }
  if (!o.children().empty()) {
    SceneJson kids = SceneJson::array();
    for (const SceneObject* ch : o.children()) kids.push_back(DumpWith(scope, *ch));
    j["children"] = std::move(kids);
  }
  return j;
}

}  // namespace

SceneJson DumpObject(const SceneObject& root) {
  DumpScope scope{{&root}, true};
  return DumpWith(scope, root);
}

SceneJson DumpTemplate(std::string_view name, const SceneObject& root) {
  SceneJson j;
  j["template"] = std::string(name);
  j["root"] = DumpObject(root);
  return j;
}

SceneJson DumpScene(std::string_view name, int buildIndex, std::span<SceneObject* const> roots) {
  DumpScope scope;
  scope.roots.assign(roots.begin(), roots.end());
  SceneJson j;
  j["scene"] = std::string(name);
  if (buildIndex >= 0) j["buildIndex"] = buildIndex;
  SceneJson objects = SceneJson::array();
  for (const SceneObject* o : roots)
    if (o) objects.push_back(DumpWith(scope, *o));
  j["objects"] = std::move(objects);
  return j;
}

}  // namespace recess
