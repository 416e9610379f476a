// Scene and template documents into objects: the JSON value checks, the field reader and the
// two-pass build of one file (scene_reader.h).
//
// Sections, in order:
//   JSON pointers and messages      At, Kind, Join, Message
//   parsing                         Parse (through the bounded reader), ReadText
//   the field reader                FieldReader: one FieldVisitor call per declared field
//   building one file               FileBuild::Object, AddComponent, ReadFields, Resolve
//   scene headers                   ReadSceneHeader, BuildScene, Classify

#include <fstream>
#include <sstream>
#include <unordered_set>

#include "platform/scene_io/scene_reader.h"
#include "platform/storage/bounded_json.h"
#include "platform/storage/file_io.h"

namespace recess::scene_reader {
namespace {

/// Reads declared fields from a JSON object (or, for array elements, the one value).
class FieldReader final : public FieldVisitor {
 public:
  // With element set, json is itself the value and field names are ignored. Otherwise json must be
  // an object, which the callers check first, and each name is looked up in it. ptr is the place
  // of json in the document; owner names the component or record in messages.
  FieldReader(FileBuild& build, const SceneJson& json, std::string ptr, std::string owner, int depth, bool element)
      : b_(build), json_(json), ptr_(std::move(ptr)), owner_(std::move(owner)), depth_(depth), element_(element) {}

  // An absent key or a value of another kind leaves v as it was. Only a JSON true or false is
  // taken, so 1 or "true" is an error.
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
  // Matches the text exactly, case included, and stores its index: with the names "Low", "Mid" and
  // "High", "Mid" stores 1. A number is refused even if it would be a valid index, and v stays
  // unchanged on failure.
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
  // A null clears the slot, while an absent key leaves it alone.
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
    // A null target means Resolve has already recorded its own error. The message below is for an
    // object that was found but that the slot refuses.
    if (target && !r.Assign(target, nullptr))
      b_.Fail(where_, "'" + path + "' has no component of the type this reference needs");
  }
  // Arrays and records may nest; a hostile file must not recurse without end.
  bool TooDeep() {
    // A component's own reader has depth 0 and each array or record adds one, so a reader at the
    // limit can still take plain fields but cannot open another array or record.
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
    // Sized before any element is visited, so that each index has its place. An empty JSON array
    // resizes to 0 and visits nothing.
    a.Resize(j->size());
    for (size_t i = 0; i < j->size() && !b_.failed(); ++i) {
      // Elements have an index but no name, so the index goes into the pointer and the owner stays
      // the same.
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
    // A record "drop" of a component "Chest" reports its errors as "Chest.drop". Inside an array
    // element the name is ignored by Take, so it is left out of the owner too.
    FieldReader inner(b_, *j, where_, owner_ + (element_ ? "" : std::string(".") + name), depth_ + 1, false);
    r.VisitFields(inner);
    // Each record checks its own keys, and only after the visit, because the visit is what fills
    // the list of declared names.
    inner.Finish();
  }

  /// Fails on keys no declared field took (typos would otherwise be silently ignored).
  void Finish() {
    // An element reader has no keys of its own to check: Take does not fill declared_ for it.
    if (element_ || b_.failed()) return;
    for (auto& [key, _] : json_.items())
      if (std::find(declared_.begin(), declared_.end(), key) == declared_.end()) {
        b_.Fail(At(ptr_, key), "unknown field \"" + key + "\" of " + owner_ + " (its fields: " + Join(declared_) + ")");
        return;
      }
  }

 private:
  // Finds the value for one field and sets where_ to its place, which the caller then uses in its
  // errors. Once the file has failed it returns null, so the remaining visits read nothing.
  const SceneJson* Take(const char* name) {
    if (element_) {
      // There is just one value to hand out, so a second visit gets null, as if its key were
      // absent.
      if (b_.failed() || taken_) return nullptr;
      taken_ = true;
      where_ = ptr_;
      return &json_;
    }
    // Noted before the lookup, so a declared field that the file leaves out still appears in the
    // list Finish prints.
    declared_.emplace_back(name);
    if (b_.failed()) return nullptr;
    auto it = json_.find(name);
    if (it == json_.end()) return nullptr;
    where_ = At(ptr_, name);
    return &*it;
  }

  FileBuild& b_;
  // Refers to the caller's JSON, which must outlive the reader.
  const SceneJson& json_;
  std::string ptr_, owner_, where_;
  int depth_;
  bool element_;
  bool taken_ = false;
  std::vector<std::string> declared_;
};

}  // namespace

std::string At(const std::string& ptr, std::string_view key) { return JsonPointerAt(ptr, key); }
std::string At(const std::string& ptr, size_t index) { return JsonPointerAt(ptr, index); }

std::string Kind(const SceneJson& j) {
  switch (j.type()) {
    case SceneJson::value_t::object: return "an object";
    case SceneJson::value_t::array: return "an array";
    case SceneJson::value_t::string: return "a string";
    case SceneJson::value_t::boolean: return "a boolean";
    case SceneJson::value_t::null: return "null";
    // The parser stores 5 as unsigned and -5 as signed; in a message both are simply integers.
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
  // An empty pointer stands for the whole document, hence the words in its place.
  return std::string(file) + ": " + (f.where.empty() ? "(top level)" : f.where) + ": " + f.what;
}

std::optional<SceneJson> Parse(std::string_view text, Failure& f) {
  try {
    // The streaming pass goes first: it stops at the nesting limit before a tree is built.
    // A malformed text stops it too, and then throws below with its place.
    constexpr JsonLimits limits{kMaxJsonDepth, kMaxJsonValues};
    JsonWalk walk;
    auto doc = ParseBoundedJson<SceneJson>(text, limits, RepeatedKeys::Stop, walk);
    // An empty result means a limit or a repeated key, with the place in walk. Malformed text
    // arrives as an exception instead.
    if (!doc) {
      f.where = walk.where;
      f.what = walk.stop == JsonWalk::Stop::TooDeep   ? DescribeLimit(walk, limits)
               : walk.stop == JsonWalk::Stop::TooMany ? DescribeLimit(walk, limits) + " in one file"
                                                      : "a key repeated within one object (only one value can count)";
      return std::nullopt;
    }
    return doc;
  } catch (const SceneJson::parse_error& e) {
    size_t off = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(off), '\n'));
    // The search starts one before off, so that a newline at off itself counts as the end of its
    // line and not as the start of the next.
    size_t lineStart = text.rfind('\n', off == 0 ? 0 : off - 1);
    size_t column = lineStart == std::string_view::npos || off == 0 ? off + 1 : off - lineStart;
    // nlohmann's text repeats the position; keep only what went wrong.
    std::string detail = e.what();
    if (size_t c = detail.find("column"); c != std::string::npos)
      if (size_t colon = detail.find(": ", c); colon != std::string::npos) detail = detail.substr(colon + 2);
    f.where = "line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " + std::to_string(off) + ")";
    f.what = "not valid JSON: " + detail;
  } catch (const std::exception& e) {
    // No position is known here, so f.where is left alone.
    f.what = std::string("not valid JSON: ") + e.what();
  }
  return std::nullopt;
}

bool ReadText(const std::filesystem::path& file, std::string& text, Failure& f) {
  std::string error;
  auto bytes = ReadFile(file, &error, kSceneFileLimit);
  if (!bytes) {
    f.what = "cannot read the file: " + error;
    return false;
  }
  // The caller's text is replaced only on success.
  text = std::move(*bytes);
  return true;
}

std::vector<std::filesystem::path> ContentFiles(const std::filesystem::path& dir, std::error_code& ec) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  // Subfolders that may not be read are skipped without an error; any other listing error sets ec
  // and ends the walk.
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // ads/ holds the ad networks' settings and the sample ad configuration, not scene data.
    if (it.depth() == 0 && it->path().filename() == "ads" && it->is_directory(ec)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  }
  // Directory order is unspecified, so sorting gives the same sequence on each run.
  std::sort(files.begin(), files.end());
  return files;
}

// Builds an object and its subtree: the object first, then its components, then its children by
// recursion. The object's own values are checked before it is created, so a bad tag or position
// creates nothing for it.
SceneObject* FileBuild::Object(const SceneJson& j, const std::string& ptr, SceneObject* parent,
                               const std::string& parentPath, int depth) {
  // Fail returns false, so the comma expression is what turns a failure into a null pointer.
  // Top-level objects have depth 0, so kMaxDepth itself is still accepted.
  if (depth > kMaxDepth) return Fail(ptr, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels"), nullptr;
  if (!j.is_object()) return Fail(ptr, "expected an object {\"name\": ...}, got " + Kind(j)), nullptr;
  if (!OnlyKeys(j, ptr, {"name", "tag", "active", "position", "rotation", "scale", "components", "children"}))
    return nullptr;
  std::string name;
  if (!Name(j, ptr, "name", name)) return nullptr;
  // A child named "a/b" would otherwise share its path with an object "b" below a sibling "a".
  if (name.find('/') != std::string::npos)
    return Fail(At(ptr, "name"), "expected a name without '/' (it separates path parts)"), nullptr;
  if (name == ".") return Fail(At(ptr, "name"), "expected a name other than \".\" (it names a template's root)"), nullptr;

  bool isTemplateRoot = asTemplate_ && depth == 0;
  // In a scene, "Hand" below "Arm" below "Player" gets the path "Player/Arm/Hand". In a template
  // whose root is "Player", the root is "." and the same object is "Arm/Hand".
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
  // Resolve hands out these pointers during ReadFields, so the objects must stay in place until
  // that pass is over.
  paths_.emplace(path, &obj);
  obj.SetTag(tag);
  obj.SetLocalPosition(position);
  obj.SetLocalEulerAngles(rotation);
  obj.SetLocalScale(scale);
  // Tag, transform and active state are all set before the first component is attached.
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
  // The object takes ownership; the plain pointer is kept only for the field pass.
  Component* raw = obj.Attach(std::move(c));
  // Points into the JSON document instead of copying it, so the document must live, unchanged,
  // until ReadFields is done. A component without "fields" is not queued and keeps the values it
  // was made with.
  if (fields) pending_.push_back({raw, fields, At(ptr, "fields")});
  return true;
}

// Call this after the last Object call for the file: a reference to an object not yet built would
// be reported as dangling. Components are filled in the order they were attached, up to the first
// error.
bool FileBuild::ReadFields() {
  for (auto& p : pending_) {
    FieldReader reader(*this, *p.fields, p.ptr, p.component->Type().name, 0, false);
    p.component->VisitFields(reader);
    reader.Finish();
    if (failed()) return false;
  }
  return true;
}

// Takes two forms of path. "template:Enemy/Arm" looks in the library for the template "Enemy" and
// then for "Arm" below its root; a path without the prefix is looked up among this file's objects
// only.
SceneObject* FileBuild::Resolve(const std::string& path, const std::string& ptr) {
  if (path.starts_with(kTemplatePrefix)) {
    std::string_view rest = std::string_view(path).substr(kTemplatePrefix.size());
    size_t slash = rest.find('/');
    std::string_view name = rest.substr(0, slash);
    SceneObject* root = library_.FindTemplate(name);
    // The true passed here marks the one failure in this function that loading another template
    // first may cure.
    if (!root)
      return Fail(ptr, "unknown template '" + std::string(name) + "' (load it before files that refer to it)", true),
             nullptr;
    if (slash == std::string_view::npos) return root;
    std::string_view sub = rest.substr(slash + 1);
    // A trailing slash, as in "template:Enemy/", leaves sub empty and is an error, not another way
    // to write the root.
    if (SceneObject* o = sub.empty() ? nullptr : root->Find(sub)) return o;
    return Fail(ptr, "template '" + std::string(name) + "' has no object at '" + std::string(sub) + "'"), nullptr;
  }
  auto it = paths_.find(path);
  if (it != paths_.end()) return it->second;
  std::string hint = asTemplate_ ? " (paths in a template are relative to its root; \".\" is the root)"
                                 : " (paths start with a top-level object's name)";
  return Fail(ptr, "dangling reference: no object at '" + path + "' in this file" + hint), nullptr;
}

// Needs only the Errors base, so a header can be checked without a world or a FileBuild.
bool ReadSceneHeader(const SceneJson& doc, Errors& e, SceneHeader& h) {
  if (!doc.is_object()) return e.Fail("", "expected a scene object {\"scene\": ...}, got " + Kind(doc));
  if (!e.OnlyKeys(doc, "", {"scene", "buildIndex", "objects"})) return false;
  if (!e.Name(doc, "", "scene", h.name)) return false;
  // A file without this key leaves the default of -1, which no file can give itself because the
  // range starts at 0.
  if (auto it = doc.find("buildIndex"); it != doc.end() && !e.Int(*it, "/buildIndex", h.buildIndex, 0, kMaxBuildIndex))
    return false;
  if (auto it = doc.find("objects"); it != doc.end() && !it->is_array())
    return e.Fail("/objects", "expected an array of objects, got " + Kind(*it));
  return true;
}

// A root joins r only once its whole subtree is built. On failure r keeps the name, the index and
// the roots finished before the error. Fields come last, when the objects of all roots exist.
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

// Tests only that the key is present, not its value, so a malformed scene still counts as a scene
// and gets its proper error from ReadSceneHeader. With both keys present, "template" wins.
FileKind Classify(const SceneJson& doc) {
  if (!doc.is_object()) return FileKind::kNeither;
  if (doc.contains("template")) return FileKind::kTemplate;
  if (doc.contains("scene")) return FileKind::kScene;
  return FileKind::kNeither;
}


}  // namespace recess::scene_reader
