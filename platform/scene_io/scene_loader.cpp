// Scene and template files into a World. A file is built in two passes: first every object
// and component exists, then fields are read, so references can point anywhere in the file.
// The first error stops the file; the batch around it is aborted so nothing stays behind.

#include <memory>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/scene_io/scene_io.h"

namespace recess {
namespace {

namespace fs = std::filesystem;

// Bounds hostile files cannot push past: recursion depth and the build table's size.
constexpr int kMaxDepth = 128;
constexpr int kMaxBuildIndex = 1023;
constexpr std::string_view kTemplatePrefix = "template:";

struct Failure {
  std::string where;  ///< JSON pointer, or a line and column for text that is not JSON
  std::string what;
  bool missingTemplate = false;  ///< may load once another template is in
};

std::string Token(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string At(const std::string& ptr, std::string_view key) { return ptr + "/" + Token(key); }
std::string At(const std::string& ptr, size_t index) { return ptr + "/" + std::to_string(index); }

std::string Kind(const SceneJson& j) {
  switch (j.type()) {
    case SceneJson::value_t::object: return "an object";
    case SceneJson::value_t::array: return "an array";
    case SceneJson::value_t::string: return "a string";
    case SceneJson::value_t::boolean: return "a boolean";
    case SceneJson::value_t::null: return "null";
    case SceneJson::value_t::number_integer:
    case SceneJson::value_t::number_unsigned: return "an integer";
    case SceneJson::value_t::number_float: return "a fractional number";
    default: return "something else";
  }
}

std::string Join(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::string Message(std::string_view file, const Failure& f) {
  return std::string(file) + ": " + (f.where.empty() ? "(top level)" : f.where) + ": " + f.what;
}

/// Finds a key repeated within one JSON object, which a parsed document silently drops.
class RepeatedKeys final : public nlohmann::json_sax<SceneJson> {
 public:
  std::optional<std::string> found;  ///< pointer to the second occurrence

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    frames_.emplace_back().object = true;
    return true;
  }
  bool key(string_t& k) override {
    Frame& top = frames_.back();
    top.key = k;
    if (!top.keys.insert(k).second) {
      found = Pointer();
      return false;
    }
    return true;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override {
    frames_.emplace_back().object = false;
    return true;
  }
  bool end_array() override { return End(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    bool object = false;
    size_t index = 0;
    std::string key;
    std::unordered_set<std::string> keys;
  };
  bool Value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  bool End() {
    frames_.pop_back();
    return Value();
  }
  std::string Pointer() const {
    std::string p;
    for (auto& f : frames_) p = f.object ? At(p, f.key) : At(p, f.index);
    return p;
  }
  std::vector<Frame> frames_;
};

std::optional<SceneJson> Parse(std::string_view text, Failure& f) {
  try {
    SceneJson doc = SceneJson::parse(text.begin(), text.end());
    RepeatedKeys repeated;
    SceneJson::sax_parse(text.begin(), text.end(), &repeated);
    if (repeated.found) {
      f.where = *repeated.found;
      f.what = "a key repeated within one object (only one value can count)";
      return std::nullopt;
    }
    return doc;
  } catch (const SceneJson::parse_error& e) {
    size_t off = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(off), '\n'));
    size_t lineStart = text.rfind('\n', off == 0 ? 0 : off - 1);
    size_t column = lineStart == std::string_view::npos || off == 0 ? off + 1 : off - lineStart;
    // nlohmann's text repeats the position; keep only what went wrong.
    std::string detail = e.what();
    if (size_t c = detail.find("column"); c != std::string::npos)
      if (size_t colon = detail.find(": ", c); colon != std::string::npos) detail = detail.substr(colon + 2);
    f.where = "line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " + std::to_string(off) + ")";
    f.what = "not valid JSON: " + detail;
  } catch (const std::exception& e) {
    f.what = std::string("not valid JSON: ") + e.what();
  }
  return std::nullopt;
}

bool ReadText(const fs::path& file, std::string& text, Failure& f) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    f.what = "cannot open the file";
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) {
    f.what = "cannot read the file";
    return false;
  }
  text = std::move(buf).str();
  return true;
}

/// First-error-wins sink for one file.
class Errors {
 public:
  bool Fail(std::string where, std::string what, bool missingTemplate = false) {
    if (!failure_) failure_ = Failure{std::move(where), std::move(what), missingTemplate};
    return false;
  }
  bool failed() const { return failure_.has_value(); }
  const Failure& failure() const { return *failure_; }

  bool OnlyKeys(const SceneJson& obj, const std::string& ptr, std::initializer_list<std::string_view> allowed) {
    for (auto& [key, _] : obj.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
      std::vector<std::string> names(allowed.begin(), allowed.end());
      return Fail(At(ptr, key), "unknown key \"" + key + "\" (expected one of: " + Join(names) + ")");
    }
    return true;
  }

  bool Float(const SceneJson& j, const std::string& ptr, float& out) {
    if (!j.is_number()) return Fail(ptr, "expected a number, got " + Kind(j));
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return Fail(ptr, "expected a number within float range");
    out = static_cast<float>(d);
    return true;
  }

  bool Int(const SceneJson& j, const std::string& ptr, int& out, int lo = INT_MIN, int hi = INT_MAX) {
    std::string range = lo == INT_MIN && hi == INT_MAX
                            ? std::string("an integer")
                            : "an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!j.is_number_integer()) return Fail(ptr, "expected " + range + ", got " + Kind(j));
    if (j.is_number_unsigned()) {
      auto u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(hi)) return Fail(ptr, "expected " + range);
      out = static_cast<int>(u);
      return true;
    }
    auto i = j.get<int64_t>();
    if (i < lo || i > hi) return Fail(ptr, "expected " + range);
    out = static_cast<int>(i);
    return true;
  }

  bool Vector(const SceneJson& j, const std::string& ptr, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return Fail(ptr, "expected [x, y, z], got " + Kind(j));
    return Float(j[0], At(ptr, 0), out.x) && Float(j[1], At(ptr, 1), out.y) && Float(j[2], At(ptr, 2), out.z);
  }

  bool Colour(const SceneJson& j, const std::string& ptr, Color& out) {
    Color c;
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
      if (!Float(j[0], At(ptr, 0), c.r) || !Float(j[1], At(ptr, 1), c.g) || !Float(j[2], At(ptr, 2), c.b)) return false;
      if (j.size() == 4 && !Float(j[3], At(ptr, 3), c.a)) return false;
    } else if (j.is_object()) {
      if (!OnlyKeys(j, ptr, {"r", "g", "b", "a"})) return false;
      const std::pair<const char*, float*> parts[] = {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}};
      for (auto [key, slot] : parts) {
        auto it = j.find(key);
        if (it == j.end()) {
          if (std::string_view(key) != "a") return Fail(ptr, std::string("missing key \"") + key + "\" of a colour");
          continue;
        }
        if (!Float(*it, At(ptr, key), *slot)) return false;
      }
    } else {
      return Fail(ptr, "expected a colour [r, g, b, a] or {\"r\": .., \"g\": .., \"b\": .., \"a\": ..}, got " + Kind(j));
    }
    out = c;
    return true;
  }

  bool Name(const SceneJson& parent, const std::string& ptr, const char* key, std::string& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return Fail(ptr, std::string("missing key \"") + key + "\"");
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
      return Fail(At(ptr, key), "expected a non-empty string, got " + Kind(*it));
    out = it->get<std::string>();
    return true;
  }

 private:
  std::optional<Failure> failure_;
};

/// The objects of one file being built.
class FileBuild : public Errors {
 public:
  FileBuild(World& world, const SceneLoader& library, bool asTemplate)
      : world_(world), library_(library), asTemplate_(asTemplate) {}

  SceneObject* Object(const SceneJson& j, const std::string& ptr, SceneObject* parent, const std::string& parentPath,
                      int depth);
  bool ReadFields();
  SceneObject* Resolve(const std::string& path, const std::string& ptr);
  int depthLimit() const { return kMaxDepth; }

 private:
  bool AddComponent(const SceneJson& j, const std::string& ptr, SceneObject& obj);

  struct Pending {
    Component* component;
    const SceneJson* fields;
    std::string ptr;
  };
  World& world_;
  const SceneLoader& library_;
  bool asTemplate_;
  std::vector<Pending> pending_;
  std::unordered_map<std::string, SceneObject*> paths_;
};

/// Reads declared fields from a JSON object (or, for array elements, the one value).
class FieldReader final : public FieldVisitor {
 public:
  FieldReader(FileBuild& build, const SceneJson& json, std::string ptr, std::string owner, int depth, bool element)
      : b_(build), json_(json), ptr_(std::move(ptr)), owner_(std::move(owner)), depth_(depth), element_(element) {}

  void Bool(const char* name, bool& v) override {
    if (auto* j = Take(name)) {
      if (!j->is_boolean()) b_.Fail(where_, "expected true or false, got " + Kind(*j));
      else v = j->get<bool>();
    }
  }
  void Int(const char* name, int& v) override {
    if (auto* j = Take(name)) b_.Int(*j, where_, v);
  }
  void Float(const char* name, float& v) override {
    if (auto* j = Take(name)) b_.Float(*j, where_, v);
  }
  void String(const char* name, std::string& v) override {
    if (auto* j = Take(name)) {
      if (!j->is_string()) b_.Fail(where_, "expected a string, got " + Kind(*j));
      else v = j->get<std::string>();
    }
  }
  void Vector(const char* name, Vec3& v) override {
    if (auto* j = Take(name)) b_.Vector(*j, where_, v);
  }
  void Colour(const char* name, Color& v) override {
    if (auto* j = Take(name)) b_.Colour(*j, where_, v);
  }
  void Enum(const char* name, int& v, std::span<const std::string_view> names) override {
    auto* j = Take(name);
    if (!j) return;
    if (j->is_string()) {
      const auto& s = j->get_ref<const std::string&>();
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
          v = static_cast<int>(i);
          return;
        }
    }
    std::vector<std::string> all(names.begin(), names.end());
    for (auto& n : all) n = "\"" + n + "\"";
    b_.Fail(where_, "expected one of " + Join(all) + ", got " + (j->is_string() ? "\"" + j->get<std::string>() + "\"" : Kind(*j)));
  }
  void Reference(const char* name, RefSlot& r) override {
    auto* j = Take(name);
    if (!j) return;
    if (j->is_null()) {
      r.Clear();
      return;
    }
    if (!j->is_string()) {
      b_.Fail(where_, "expected an object path (a string) or null, got " + Kind(*j));
      return;
    }
    const std::string& path = j->get_ref<const std::string&>();
    SceneObject* target = b_.Resolve(path, where_);
    if (target && !r.Assign(target, nullptr))
      b_.Fail(where_, "'" + path + "' has no component of the type this reference needs");
  }
  // Arrays and records may nest; a hostile file must not recurse without end.
  bool TooDeep() {
    if (depth_ < b_.depthLimit()) return false;
    b_.Fail(where_, "fields nested deeper than " + std::to_string(b_.depthLimit()) + " levels");
    return true;
  }
  void Array(const char* name, ArraySlot& a) override {
    auto* j = Take(name);
    if (!j) return;
    if (!j->is_array()) {
      b_.Fail(where_, "expected an array, got " + Kind(*j));
      return;
    }
    if (TooDeep()) return;
    std::string at = where_;
    a.Resize(j->size());
    for (size_t i = 0; i < j->size() && !b_.failed(); ++i) {
      FieldReader element(b_, (*j)[i], At(at, i), owner_, depth_ + 1, true);
      a.VisitElement(i, element);
    }
  }
  void Record(const char* name, RecordSlot& r) override {
    auto* j = Take(name);
    if (!j) return;
    if (!j->is_object()) {
      b_.Fail(where_, "expected an object of fields, got " + Kind(*j));
      return;
    }
    if (TooDeep()) return;
    FieldReader inner(b_, *j, where_, owner_ + (element_ ? "" : std::string(".") + name), depth_ + 1, false);
    r.VisitFields(inner);
    inner.Finish();
  }

  /// Fails on keys no declared field took (typos would otherwise be silently ignored).
  void Finish() {
    if (element_ || b_.failed()) return;
    for (auto& [key, _] : json_.items())
      if (std::find(declared_.begin(), declared_.end(), key) == declared_.end()) {
        b_.Fail(At(ptr_, key), "unknown field \"" + key + "\" of " + owner_ + " (its fields: " + Join(declared_) + ")");
        return;
      }
  }

 private:
  const SceneJson* Take(const char* name) {
    if (element_) {
      if (b_.failed() || taken_) return nullptr;
      taken_ = true;
      where_ = ptr_;
      return &json_;
    }
    declared_.emplace_back(name);
    if (b_.failed()) return nullptr;
    auto it = json_.find(name);
    if (it == json_.end()) return nullptr;
    where_ = At(ptr_, name);
    return &*it;
  }

  FileBuild& b_;
  const SceneJson& json_;
  std::string ptr_, owner_, where_;
  int depth_;
  bool element_;
  bool taken_ = false;
  std::vector<std::string> declared_;
};

SceneObject* FileBuild::Object(const SceneJson& j, const std::string& ptr, SceneObject* parent,
                               const std::string& parentPath, int depth) {
  if (depth > kMaxDepth) return Fail(ptr, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels"), nullptr;
  if (!j.is_object()) return Fail(ptr, "expected an object {\"name\": ...}, got " + Kind(j)), nullptr;
  if (!OnlyKeys(j, ptr, {"name", "tag", "active", "position", "rotation", "scale", "components", "children"}))
    return nullptr;
  std::string name;
  if (!Name(j, ptr, "name", name)) return nullptr;
  if (name.find('/') != std::string::npos)
    return Fail(At(ptr, "name"), "expected a name without '/' (it separates path parts)"), nullptr;
  if (name == ".") return Fail(At(ptr, "name"), "expected a name other than \".\" (it names a template's root)"), nullptr;

  bool isTemplateRoot = asTemplate_ && depth == 0;
  std::string path = isTemplateRoot ? "." : (parentPath.empty() || parentPath == "." ? name : parentPath + "/" + name);
  if (paths_.count(path))
    return Fail(At(ptr, "name"), "duplicate object path '" + path + "': siblings need distinct names"), nullptr;

  std::string tag = "Untagged";
  bool active = true;
  Vec3 position, rotation, scale = Vec3::One();
  if (auto it = j.find("tag"); it != j.end()) {
    if (!it->is_string()) return Fail(At(ptr, "tag"), "expected a string, got " + Kind(*it)), nullptr;
    tag = it->get<std::string>();
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean()) return Fail(At(ptr, "active"), "expected true or false, got " + Kind(*it)), nullptr;
    active = it->get<bool>();
  }
  if (auto it = j.find("position"); it != j.end() && !Vector(*it, At(ptr, "position"), position)) return nullptr;
  if (auto it = j.find("rotation"); it != j.end() && !Vector(*it, At(ptr, "rotation"), rotation)) return nullptr;
  if (auto it = j.find("scale"); it != j.end() && !Vector(*it, At(ptr, "scale"), scale)) return nullptr;
  auto comps = j.find("components");
  if (comps != j.end() && !comps->is_array())
    return Fail(At(ptr, "components"), "expected an array of components, got " + Kind(*comps)), nullptr;
  auto kids = j.find("children");
  if (kids != j.end() && !kids->is_array())
    return Fail(At(ptr, "children"), "expected an array of objects, got " + Kind(*kids)), nullptr;

  SceneObject& obj = asTemplate_ ? world_.CreateTemplate(name, parent) : world_.CreateObject(name, parent);
  paths_.emplace(path, &obj);
  obj.SetTag(tag);
  obj.SetLocalPosition(position);
  obj.SetLocalEulerAngles(rotation);
  obj.SetLocalScale(scale);
  if (!active) obj.SetActive(false);
  if (comps != j.end())
    for (size_t i = 0; i < comps->size(); ++i)
      if (!AddComponent((*comps)[i], At(At(ptr, "components"), i), obj)) return nullptr;
  if (kids != j.end())
    for (size_t i = 0; i < kids->size(); ++i)
      if (!Object((*kids)[i], At(At(ptr, "children"), i), &obj, path, depth + 1)) return nullptr;
  return &obj;
}

bool FileBuild::AddComponent(const SceneJson& j, const std::string& ptr, SceneObject& obj) {
  if (!j.is_object()) return Fail(ptr, "expected a component {\"type\": ...}, got " + Kind(j));
  if (!OnlyKeys(j, ptr, {"type", "enabled", "fields"})) return false;
  std::string typeName;
  if (!Name(j, ptr, "type", typeName)) return false;
  const ComponentType* type = Components().Find(typeName);
  if (!type) return Fail(At(ptr, "type"), "unknown component type \"" + typeName + "\" (not registered)");
  if (!type->make) return Fail(At(ptr, "type"), "component type \"" + typeName + "\" cannot be made from a file");
  bool enabled = true;
  if (auto it = j.find("enabled"); it != j.end()) {
    if (!it->is_boolean()) return Fail(At(ptr, "enabled"), "expected true or false, got " + Kind(*it));
    enabled = it->get<bool>();
  }
  const SceneJson* fields = nullptr;
  if (auto it = j.find("fields"); it != j.end()) {
    if (!it->is_object()) return Fail(At(ptr, "fields"), "expected an object of fields, got " + Kind(*it));
    fields = &*it;
  }
  auto c = type->make();
  c->SetEnabled(enabled);  // before attaching: no callbacks yet
  Component* raw = obj.Attach(std::move(c));
  if (fields) pending_.push_back({raw, fields, At(ptr, "fields")});
  return true;
}

bool FileBuild::ReadFields() {
  for (auto& p : pending_) {
    FieldReader reader(*this, *p.fields, p.ptr, p.component->Type().name, 0, false);
    p.component->VisitFields(reader);
    reader.Finish();
    if (failed()) return false;
  }
  return true;
}

SceneObject* FileBuild::Resolve(const std::string& path, const std::string& ptr) {
  if (path.starts_with(kTemplatePrefix)) {
    std::string_view rest = std::string_view(path).substr(kTemplatePrefix.size());
    size_t slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    SceneObject* root = library_.FindTemplate(name);
    if (!root)
      return Fail(ptr, "unknown template '" + std::string(name) + "' (load it before files that refer to it)", true),
             nullptr;
    if (slash == std::string_view::npos) return root;
    std::string_view sub = rest.substr(slash + 1);
    if (SceneObject* o = sub.empty() ? nullptr : root->Find(sub)) return o;
    return Fail(ptr, "template '" + std::string(name) + "' has no object at '" + std::string(sub) + "'"), nullptr;
  }
  auto it = paths_.find(path);
  if (it != paths_.end()) return it->second;
  std::string hint = asTemplate_ ? " (paths in a template are relative to its root; \".\" is the root)"
                                 : " (paths start with a top-level object's name)";
  return Fail(ptr, "dangling reference: no object at '" + path + "' in this file" + hint), nullptr;
}

struct SceneHeader {
  std::string name;
  int buildIndex = -1;
};

bool ReadSceneHeader(const SceneJson& doc, Errors& e, SceneHeader& h) {
  if (!doc.is_object()) return e.Fail("", "expected a scene object {\"scene\": ...}, got " + Kind(doc));
  if (!e.OnlyKeys(doc, "", {"scene", "buildIndex", "objects"})) return false;
  if (!e.Name(doc, "", "scene", h.name)) return false;
  if (auto it = doc.find("buildIndex"); it != doc.end() && !e.Int(*it, "/buildIndex", h.buildIndex, 0, kMaxBuildIndex))
    return false;
  if (auto it = doc.find("objects"); it != doc.end() && !it->is_array())
    return e.Fail("/objects", "expected an array of objects, got " + Kind(*it));
  return true;
}

bool BuildScene(const SceneJson& doc, FileBuild& b, SceneLoadResult& r) {
  SceneHeader h;
  if (!ReadSceneHeader(doc, b, h)) return false;
  r.name = h.name;
  r.buildIndex = h.buildIndex;
  if (auto it = doc.find("objects"); it != doc.end())
    for (size_t i = 0; i < it->size(); ++i) {
      SceneObject* o = b.Object((*it)[i], At("/objects", i), nullptr, "", 0);
      if (!o) return false;
      r.roots.push_back(o);
    }
  return b.ReadFields();
}

/// Which kind of file this is, judged by its top-level key.
enum class FileKind { kScene, kTemplate, kNeither };
FileKind Classify(const SceneJson& doc) {
  if (!doc.is_object()) return FileKind::kNeither;
  if (doc.contains("template")) return FileKind::kTemplate;
  if (doc.contains("scene")) return FileKind::kScene;
  return FileKind::kNeither;
}

}  // namespace

SceneLoadResult SceneLoader::Fail(SceneLoadResult r) {
  r.roots.clear();
  if (!quiet_) world_.log().Write(r.error);
  return r;
}

namespace {

// Nothing may escape the public calls: an exception (out of memory, a component throwing from
// its field list) ends the load like any other error.
template <class F>
bool Guarded(World& world, std::string_view fileName, std::string& error, F&& body) {
  try {
    return body();
  } catch (const std::exception& ex) {
    world.AbortBatch();
    error = std::string(fileName) + ": (top level): load failed: " + ex.what();
    return false;
  }
}

}  // namespace

SceneLoadResult SceneLoader::LoadSceneText(std::string_view text, std::string_view fileName) {
  SceneLoadResult r;
  lastWantsTemplate_ = false;
  std::optional<SceneJson> doc;
  bool ok = Guarded(world_, fileName, r.error, [&] {
    Failure f;
    doc = Parse(text, f);
    if (!doc) r.error = Message(fileName, f);
    return doc.has_value();
  });
  if (!ok) return Fail(std::move(r));
  return LoadSceneDocument(*doc, fileName);
}

SceneLoadResult SceneLoader::LoadSceneDocument(const SceneJson& doc, std::string_view fileName) {
  SceneLoadResult r;
  lastWantsTemplate_ = false;
  bool ok = Guarded(world_, fileName, r.error, [&] {
    world_.BeginBatch();
    FileBuild b(world_, *this, false);
    if (!BuildScene(doc, b, r)) {
      world_.AbortBatch();
      lastWantsTemplate_ = b.failure().missingTemplate;
      r.error = Message(fileName, b.failure());
      return false;
    }
    if (checkOnly_) {
      world_.AbortBatch();
      r.roots.clear();
    } else {
      world_.EndBatch();
    }
    return true;
  });
  return ok ? r : Fail(std::move(r));
}

SceneLoadResult SceneLoader::LoadFile(const std::filesystem::path& file,
                                      SceneLoadResult (SceneLoader::*fromText)(std::string_view, std::string_view)) {
  std::string text;
  Failure f;
  if (!ReadText(file, text, f)) {
    SceneLoadResult r;
    r.error = Message(file.string(), f);
    return Fail(std::move(r));
  }
  return (this->*fromText)(text, file.string());
}

SceneLoadResult SceneLoader::LoadScene(const std::filesystem::path& file) {
  return LoadFile(file, &SceneLoader::LoadSceneText);
}

SceneLoadResult SceneLoader::CheckScene(const std::filesystem::path& file) {
  checkOnly_ = true;
  SceneLoadResult r = LoadScene(file);
  checkOnly_ = false;
  return r;
}

SceneLoadResult SceneLoader::LoadTemplateText(std::string_view text, std::string_view fileName) {
  SceneLoadResult r;
  lastWantsTemplate_ = false;
  std::optional<SceneJson> doc;
  bool ok = Guarded(world_, fileName, r.error, [&] {
    Failure f;
    doc = Parse(text, f);
    if (!doc) r.error = Message(fileName, f);
    return doc.has_value();
  });
  if (!ok) return Fail(std::move(r));
  return LoadTemplateDocument(*doc, fileName);
}

SceneLoadResult SceneLoader::LoadTemplateDocument(const SceneJson& docRef, std::string_view fileName) {
  SceneLoadResult r;
  lastWantsTemplate_ = false;
  const SceneJson* doc = &docRef;
  bool ok = Guarded(world_, fileName, r.error, [&] {
    FileBuild b(world_, *this, true);
    auto fail = [&] {
      world_.AbortBatch();
      lastWantsTemplate_ = b.failure().missingTemplate;
      r.error = Message(fileName, b.failure());
      return false;
    };
    world_.BeginBatch();
    if (!doc->is_object()) {
      b.Fail("", "expected a template object {\"template\": ..., \"root\": ...}, got " + Kind(*doc));
      return fail();
    }
    if (!b.OnlyKeys(*doc, "", {"template", "root"}) || !b.Name(*doc, "", "template", r.name)) return fail();
    if (FindTemplate(r.name)) {
      b.Fail("/template", "a template named '" + r.name + "' is already loaded");
      return fail();
    }
    auto root = doc->find("root");
    if (root == doc->end()) {
      b.Fail("", "missing key \"root\"");
      return fail();
    }
    SceneObject* obj = b.Object(*root, "/root", nullptr, "", 0);
    if (!obj) return fail();
    // Known before its fields are read, so the template may refer to itself.
    templates_[r.name] = Ref<SceneObject>(obj);
    if (!b.ReadFields()) {
      templates_.erase(r.name);
      return fail();
    }
    world_.EndBatch();
    r.roots.push_back(obj);
    return true;
  });
  return ok ? r : Fail(std::move(r));
}

SceneLoadResult SceneLoader::LoadTemplate(const std::filesystem::path& file) {
  return LoadFile(file, &SceneLoader::LoadTemplateText);
}

SceneObject* SceneLoader::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

std::string SceneLoader::TemplateName(const SceneObject& root) const {
  for (auto& [name, ref] : templates_)
    if (ref.get() == &root) return name;
  return {};
}

SceneLoadResult SceneLoader::RegisterSceneFile(const std::filesystem::path& file) {
  SceneLoadResult r;
  std::string fileName = file.string();
  Failure f;
  std::string text;
  std::optional<SceneJson> doc;
  if (!ReadText(file, text, f) || !(doc = Parse(text, f))) {
    r.error = Message(fileName, f);
    return Fail(std::move(r));
  }
  return RegisterSceneDocument(std::move(*doc), fileName);
}

SceneLoadResult SceneLoader::CheckSceneDocument(const SceneJson& doc, std::string_view fileName) {
  checkOnly_ = true;
  SceneLoadResult r = LoadSceneDocument(doc, fileName);
  checkOnly_ = false;
  return r;
}

SceneLoadResult SceneLoader::RegisterSceneDocument(SceneJson document, const std::string& fileName) {
  SceneLoadResult r;
  const SceneJson* doc = &document;
  Errors e;
  SceneHeader h;
  if (!ReadSceneHeader(*doc, e, h)) {
    r.error = Message(fileName, e.failure());
    return Fail(std::move(r));
  }
  r.name = h.name;
  r.buildIndex = h.buildIndex;
  if (auto it = sceneFiles_.find(h.name); it != sceneFiles_.end() && it->second != fileName)
    e.Fail("/scene", "a scene named '" + h.name + "' is already registered from " + it->second);
  else if (auto at = sceneIndices_.find(h.buildIndex); h.buildIndex >= 0 && at != sceneIndices_.end() && at->second != h.name)
    e.Fail("/buildIndex", "build position " + std::to_string(h.buildIndex) + " is already taken by scene '" +
                              at->second + "'");
  if (e.failed()) {
    r.error = Message(fileName, e.failure());
    return Fail(std::move(r));
  }
  if (h.buildIndex < 0) {
    for (auto& [index, name] : sceneIndices_)
      if (name == h.name) h.buildIndex = index;
    if (h.buildIndex < 0 && !world_.HasScene(h.name)) h.buildIndex = world_.sceneCount();
  }
  sceneFiles_[h.name] = fileName;
  if (h.buildIndex >= 0) sceneIndices_[h.buildIndex] = h.name;
  // Parsed once here; a switch builds from the kept document, without the disk or the parser.
  // The loader is looked up again at switch time rather than captured: both live in the world.
  auto prepared = std::make_shared<const SceneJson>(std::move(document));
  world_.RegisterScene(
      h.name,
      [prepared, fileName](World& w) {
        return static_cast<bool>(w.Get<SceneLoader>().LoadSceneDocument(*prepared, fileName));
      },
      h.buildIndex);
  return r;
}

ContentReport SceneLoader::LoadContent(const std::filesystem::path& dir) { return LoadFolder(dir, false); }
ContentReport SceneLoader::CheckContent(const std::filesystem::path& dir) { return LoadFolder(dir, true); }

ContentReport SceneLoader::LoadFolder(const std::filesystem::path& dir, bool check) {
  ContentReport report;
  auto fail = [&](std::string line) {
    world_.log().Write(line);
    report.errors.push_back(std::move(line));
  };
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fail(dir.string() + ": not a folder");
    return report;
  }
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) fail(dir.string() + ": cannot list the folder: " + ec.message());
  std::sort(files.begin(), files.end());

  // Each file is read and parsed once; templates and scenes are built from the documents.
  struct Item {
    fs::path file;
    SceneJson doc;
    int64_t order = INT64_MAX;  ///< scenes: the build position, if the file has one
  };
  std::vector<Item> templates, scenes;
  for (auto& file : files) {
    Failure f;
    std::string text;
    std::optional<SceneJson> doc;
    if (!ReadText(file, text, f) || !(doc = Parse(text, f))) {
      fail(Message(file.string(), f));
      continue;
    }
    Item item{file, {}};
    switch (Classify(*doc)) {
      case FileKind::kTemplate:
        item.doc = std::move(*doc);
        templates.push_back(std::move(item));
        break;
      case FileKind::kScene:
        if (auto it = doc->find("buildIndex"); it != doc->end() && it->is_number_integer())
          item.order = it->is_number_unsigned() ? INT64_MAX - 1 : it->get<int64_t>();
        item.doc = std::move(*doc);
        scenes.push_back(std::move(item));
        break;
      case FileKind::kNeither:
        fail(Message(file.string(), {"", "expected an object with a \"scene\" or a \"template\" key", false}));
    }
  }

  // Errors are logged here once, not by each attempt: a template may fail a round only to load
  // in the next.
  bool wasQuiet = quiet_;
  quiet_ = true;
  // Templates that name a template not yet loaded wait for the next round; a round that
  // loads nothing new ends it, and what still waits is reported.
  std::vector<std::pair<Item*, std::string>> waiting;
  for (auto& t : templates) waiting.emplace_back(&t, std::string());
  for (bool progress = true; progress && !waiting.empty();) {
    progress = false;
    std::vector<std::pair<Item*, std::string>> next;
    for (auto& [item, lastError] : waiting) {
      SceneLoadResult r = LoadTemplateDocument(item->doc, item->file.string());
      if (r) {
        ++report.templates;
        progress = true;
      } else if (lastWantsTemplate_) {
        next.emplace_back(item, r.error);
      } else {
        fail(r.error);
      }
    }
    waiting = std::move(next);
  }
  for (auto& [item, error] : waiting) fail(error);

  // Fixed build positions first, so scenes without one take the free places after them.
  std::stable_sort(scenes.begin(), scenes.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
  for (auto& s : scenes) {
    // Built once and removed again either way, so a broken object stops the start rather than
    // the first switch to its scene.
    SceneLoadResult r = CheckSceneDocument(s.doc, s.file.string());
    if (r && !check) r = RegisterSceneDocument(std::move(s.doc), s.file.string());
    if (r) ++report.scenes;
    else fail(r.error);
  }
  quiet_ = wasQuiet;
  return report;
}

}  // namespace recess
