#pragma once
// Scene files and templates as JSON, read and written through each component type's field
// list (fields.h) and the component registry (registry.h).
//
// Scene:     {"scene": "Menu", "buildIndex": 0, "objects": [OBJECT, ...]}
// Template:  {"template": "Enemy", "root": OBJECT}
// OBJECT:    {"name": "Gun", "tag": "Untagged", "active": true, "position": [x,y,z],
//             "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//             "components": [{"type": "Shooter", "enabled": true, "fields": {...}}],
//             "children": [OBJECT, ...]}          only "name" is required
// References are object paths within the file: "Root/Child" in a scene, relative to the root in
// a template ("." is the root itself); "template:Name" (or "template:Name/Child") names a
// loaded template; null is none. A component reference takes the first component of its type.
//
// Every failure is one message "<file>: <JSON pointer>: <what was expected>" and leaves the
// world as it was: loads run inside a batch that is aborted on error. That abort ends the
// outermost batch, so do not call the loaders inside a batch of your own that must survive.

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"

namespace recess {

using SceneJson = nlohmann::ordered_json;

namespace scene_reader {
class FileBuild;
}
class ContentCache;

struct SceneLoadResult {
  std::string error;                  ///< empty on success
  std::string name;                   ///< the scene or template name from the file
  int buildIndex = -1;                ///< scenes only; -1 when the file leaves it out
  std::vector<SceneObject*> roots;    ///< the scene's top-level objects, or the template root
  explicit operator bool() const { return error.empty(); }
};

struct ContentReport {
  int templates = 0;                  ///< loaded
  int scenes = 0;                     ///< registered (or, when checking, built)
  int cached = 0;                     ///< files whose document came from the content cache
  std::vector<std::string> errors;    ///< one line per broken file
  explicit operator bool() const { return errors.empty(); }
};

/// Per-world loader and template library: `world.Get<SceneLoader>()`. Errors are also written
/// to the world's log.
class SceneLoader final : public Subsystem {
 public:
  explicit SceneLoader(World& world) : world_(world) {}

  /// Adds the file's objects to the world; they wake together once all exist.
  SceneLoadResult LoadScene(const std::filesystem::path& file);
  SceneLoadResult LoadSceneText(std::string_view text, std::string_view fileName);
  /// Builds a scene from a document parsed earlier: a registered scene file is read and parsed
  /// once, and every switch to it builds from the kept document.
  SceneLoadResult LoadSceneDocument(const SceneJson& doc, std::string_view fileName);
  /// Builds and removes the scene again without waking anything: a full check of the file.
  SceneLoadResult CheckScene(const std::filesystem::path& file);

  /// Loads a template tree (inert, kept across scene loads) and makes it known by its name.
  SceneLoadResult LoadTemplate(const std::filesystem::path& file);
  SceneLoadResult LoadTemplateText(std::string_view text, std::string_view fileName);
  SceneLoadResult LoadTemplateDocument(const SceneJson& doc, std::string_view fileName);
  SceneObject* FindTemplate(std::string_view name) const;
  /// The name a template root was loaded under; empty for other objects.
  std::string TemplateName(const SceneObject& root) const;

  /// Registers the scene under the name and build position in its header. The file is read
  /// and parsed now, once; every switch to the scene builds from the kept document.
  SceneLoadResult RegisterSceneFile(const std::filesystem::path& file);

  /// Every *.json below `dir`, each read and parsed once: templates first (in the order their
  /// references to each other need), then every scene is built and removed again (a broken
  /// object stops here, not at the first switch to it) and registered with what that build
  /// recorded, so a switch builds from a blueprint, with no document to read. Broken files are
  /// reported and skipped.
  ContentReport LoadContent(const std::filesystem::path& dir);
  /// Like LoadContent, but every scene is built and removed again instead of registered.
  ContentReport CheckContent(const std::filesystem::path& dir);
  /// Folders loaded from now on take the document of a file from `cache` when it holds the
  /// file's exact text, instead of parsing it (null: parse every file).
  void UseCache(std::shared_ptr<const ContentCache> cache) { cache_ = std::move(cache); }

  /// Lets the kept scene documents and blueprints go (low memory); a switch to a scene whose
  /// document went reads and parses its file again. Returns how many went.
  size_t ReleaseMemory() override;

 private:
  /// With `prepared`, a switch builds from it and the document is dropped; without, from the document.
  SceneLoadResult RegisterSceneDocument(SceneJson doc, const std::string& fileName,
                                        std::shared_ptr<const Blueprint> prepared = nullptr);
  /// With `record`, the check build is recorded into it before it is removed.
  SceneLoadResult CheckSceneDocument(const SceneJson& doc, std::string_view fileName,
                                     std::shared_ptr<const Blueprint>* record = nullptr);
  ContentReport LoadFolder(const std::filesystem::path& dir, bool check);
  SceneLoadResult Fail(SceneLoadResult r);
  static std::string LoadFailed(std::string_view fileName, const std::exception& ex);
  /// Parses `text` and hands the document to one of the document loaders.
  SceneLoadResult LoadText(std::string_view text, std::string_view fileName,
                           SceneLoadResult (SceneLoader::*fromDocument)(const SceneJson&, std::string_view));
  /// Builds `doc` inside a batch with `build`: the one opening of scenes and templates, so both
  /// fail, abort and report alike.
  using BuildFn = std::function<bool(const SceneJson&, scene_reader::FileBuild&, SceneLoadResult&)>;
  SceneLoadResult Open(const SceneJson& doc, std::string_view fileName, bool asTemplate, const BuildFn& build);
  /// Reads `file` and hands its text to one of the text loaders.
  SceneLoadResult LoadFile(const std::filesystem::path& file,
                           SceneLoadResult (SceneLoader::*fromText)(std::string_view, std::string_view));

  /// A registered scene's blueprint (recorded at boot) or its document, parsed from its file;
  /// both null after a release until the next switch to it reads the file again.
  struct Prepared {
    std::string file;
    std::shared_ptr<const SceneJson> doc;
    std::shared_ptr<const Blueprint> blueprint;
  };
  SceneLoadResult BuildPrepared(Prepared& p);

  World& world_;
  std::map<std::string, std::shared_ptr<Prepared>, std::less<>> prepared_;  ///< by scene name
  std::map<std::string, Ref<SceneObject>, std::less<>> templates_;
  std::map<std::string, std::string, std::less<>> sceneFiles_;  ///< scene name -> file
  std::map<int, std::string> sceneIndices_;                    ///< build position -> scene name
  bool checkOnly_ = false;         ///< build, then remove again
  std::shared_ptr<const Blueprint>* recordCheck_ = nullptr;  ///< where the check build is recorded
  bool quiet_ = false;             ///< the caller logs the errors
  bool lastWantsTemplate_ = false; ///< the last failure named a template not loaded (yet)
  std::shared_ptr<const ContentCache> cache_;
};

/// One object and its subtree in the OBJECT format; references inside it are relative to it.
SceneJson DumpObject(const SceneObject& root);
/// A template file for `root`.
SceneJson DumpTemplate(std::string_view name, const SceneObject& root);
/// A scene file whose objects are `roots`.
SceneJson DumpScene(std::string_view name, int buildIndex, std::span<SceneObject* const> roots);

/// Loads every template and scene below `dir` into a scratch world and writes each error as
/// one line to `out`. Returns 1 if there was any, else 0 after a one-line summary. Component
/// types must already be registered.
int CheckScenes(const std::filesystem::path& dir, std::ostream& out);

}  // namespace recess
