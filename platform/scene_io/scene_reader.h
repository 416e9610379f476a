#pragma once
// Inside the scene loader: one JSON document of a scene or template file into objects. The JSON
// value checks (first error wins, each with its JSON pointer), the field reader that fills
// components through their field lists, and the two-pass build of one file (every object and
// component first, then the fields, so references can point anywhere in the file). The
// loader's public calls (texts, files, templates, folders) are in scene_loader.cpp.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/scene_io/scene_io.h"

namespace recess::scene_reader {

// Bounds hostile files cannot push past: recursion depth and the build table's size.
constexpr int kMaxDepth = 128;
// Each object level takes a few JSON levels (the object, its "children", its fields).
constexpr size_t kMaxJsonDepth = 4 * kMaxDepth + 64;
// Values (keys, numbers, texts, brackets) in one file: each becomes a tree node and most an
// object of the world, many times the bytes of their text. Tens of times the largest scene.
constexpr size_t kMaxJsonValues = size_t{1} << 18;
constexpr int kMaxBuildIndex = 1023;
constexpr std::string_view kTemplatePrefix = "template:";

struct Failure {
  std::string where;  ///< JSON pointer, or a line and column for text that is not JSON
  std::string what;
  bool missingTemplate = false;  ///< may load once another template is in
};

/// A JSON pointer one step further: a key, or an array index.
std::string At(const std::string& ptr, std::string_view key);
std::string At(const std::string& ptr, size_t index);
/// "an object", "a string", ...: what a value is, for messages.
std::string Kind(const SceneJson& j);
/// Names separated by commas, or "none".
std::string Join(const std::vector<std::string>& names);
/// "<file>: <where>: <what>".
std::string Message(std::string_view file, const Failure& f);

/// Parses a whole file; a key repeated within one object is an error too.
std::optional<SceneJson> Parse(std::string_view text, Failure& f);
bool ReadText(const std::filesystem::path& file, std::string& text, Failure& f);
/// The scene and template files of a content folder: every *.json below `dir` but those of
/// its ads/ folder (the ad networks' settings), sorted. A folder that cannot be listed (to the
/// end) sets `ec`.
std::vector<std::filesystem::path> ContentFiles(const std::filesystem::path& dir, std::error_code& ec);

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

struct SceneHeader {
  std::string name;
  int buildIndex = -1;
};

bool ReadSceneHeader(const SceneJson& doc, Errors& e, SceneHeader& h);
/// Builds a scene document's objects into `b` and reads their fields; fills `r`.
bool BuildScene(const SceneJson& doc, FileBuild& b, SceneLoadResult& r);

/// Which kind of file this is, judged by its top-level key.
enum class FileKind { kScene, kTemplate, kNeither };
FileKind Classify(const SceneJson& doc);

}  // namespace recess::scene_reader
