// The scene loader's public calls: scene and template texts, documents and files into a World,
// scene files registered for later switches, and whole content folders. Reading one document
// into objects is scene_reader.cpp's part.
//
// Sections, in order:
//   opening                 Fail, LoadText (texts to documents), Open (one opening shared by
//                           scenes and templates), LoadSceneText, LoadSceneDocument
//   files                   LoadFile, LoadScene, CheckScene
//   templates               LoadTemplateText, LoadTemplateDocument, LoadTemplate, FindTemplate,
//                           TemplateName
//   scene registration      RegisterSceneFile, CheckSceneDocument, RegisterSceneDocument
//   folders                 LoadContent, CheckContent, LoadFolder (templates in dependency rounds,
//                           then scenes by build position)

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/scene_io/content_cache.h"
#include "platform/scene_io/scene_io.h"
#include "platform/scene_io/scene_reader.h"

namespace recess {

namespace fs = std::filesystem;
using namespace scene_reader;

SceneLoadResult SceneLoader::Fail(SceneLoadResult r) {
  r.roots.clear();
  if (!quiet_) world_.log().Write(r.error);
  return r;
}

std::string SceneLoader::LoadFailed(std::string_view fileName, const std::exception& ex) {
  return std::string(fileName) + ": (top level): load failed: " + ex.what();
}

// Nothing may escape the public calls: an exception (out of memory, a component throwing from
// its field list) ends the load like any other error.
SceneLoadResult SceneLoader::LoadText(std::string_view text, std::string_view fileName,
                                      SceneLoadResult (SceneLoader::*fromDocument)(const SceneJson&, std::string_view)) {
  SceneLoadResult r;
  lastWantsTemplate_ = false;
  std::optional<SceneJson> doc;
  try {
    Failure f;
    doc = Parse(text, f);
    if (!doc) r.error = Message(fileName, f);
  } catch (const std::exception& ex) {
    doc.reset();
    r.error = LoadFailed(fileName, ex);
  }
  if (!doc) return Fail(std::move(r));
  return (this->*fromDocument)(*doc, fileName);
}

// The one opening of scenes and templates: `build` runs inside a batch; on the first error the
// batch is aborted, so nothing of the file stays behind.
SceneLoadResult SceneLoader::Open(const SceneJson& doc, std::string_view fileName, bool asTemplate,
                                  const BuildFn& build) {
  SceneLoadResult r;
  lastWantsTemplate_ = false;
  bool batched = false;
  try {
    FileBuild b(world_, *this, asTemplate);
    world_.BeginBatch();
    batched = true;
    if (!build(doc, b, r)) {
      world_.AbortBatch();
      lastWantsTemplate_ = b.failure().missingTemplate;
      r.error = Message(fileName, b.failure());
      return Fail(std::move(r));
    }
    if (checkOnly_ && !asTemplate) {
      if (recordCheck_) {
        std::vector<const SceneObject*> roots(r.roots.begin(), r.roots.end());
        *recordCheck_ = std::make_shared<const Blueprint>(world_.Record(roots));
      }
      world_.AbortBatch();
      r.roots.clear();
    } else {
      world_.EndBatch();
    }
    return r;
  } catch (const std::exception& ex) {
    if (batched) world_.AbortBatch();
    r.error = LoadFailed(fileName, ex);
    return Fail(std::move(r));
  }
}

SceneLoadResult SceneLoader::LoadSceneText(std::string_view text, std::string_view fileName) {
  return LoadText(text, fileName, &SceneLoader::LoadSceneDocument);
}

SceneLoadResult SceneLoader::LoadSceneDocument(const SceneJson& doc, std::string_view fileName) {
  return Open(doc, fileName, false, BuildScene);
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
  return LoadText(text, fileName, &SceneLoader::LoadTemplateDocument);
}

SceneLoadResult SceneLoader::LoadTemplateDocument(const SceneJson& doc, std::string_view fileName) {
  return Open(doc, fileName, true, [this](const SceneJson& d, FileBuild& b, SceneLoadResult& r) {
    if (!d.is_object())
      return b.Fail("", "expected a template object {\"template\": ..., \"root\": ...}, got " + Kind(d));
    if (!b.OnlyKeys(d, "", {"template", "root"}) || !b.Name(d, "", "template", r.name)) return false;
    if (FindTemplate(r.name)) return b.Fail("/template", "a template named '" + r.name + "' is already loaded");
    auto root = d.find("root");
    if (root == d.end()) return b.Fail("", "missing key \"root\"");
    SceneObject* obj = b.Object(*root, "/root", nullptr, "", 0);
    if (!obj) return false;
    // Known before its fields are read, so the template may refer to itself.
    templates_[r.name] = Ref<SceneObject>(obj);
    if (!b.ReadFields()) {
      templates_.erase(r.name);
      return false;
    }
    r.roots.push_back(obj);
    return true;
  });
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

SceneLoadResult SceneLoader::CheckSceneDocument(const SceneJson& doc, std::string_view fileName,
                                                std::shared_ptr<const Blueprint>* record) {
  checkOnly_ = true;
  recordCheck_ = record;
  SceneLoadResult r = LoadSceneDocument(doc, fileName);
  checkOnly_ = false;
  recordCheck_ = nullptr;
  return r;
}

SceneLoadResult SceneLoader::RegisterSceneDocument(SceneJson document, const std::string& fileName,
                                                   std::shared_ptr<const Blueprint> prepared) {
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
  // Parsed once here. Checked and recorded at boot, a switch builds from the blueprint: it
  // creates the objects and plays their fields back, with no document to walk and nothing left
  // to check. Otherwise it builds from the kept document, without the disk or the parser.
  // The loader is looked up again at switch time rather than captured: both live in the world.
  auto kept = std::make_shared<Prepared>();
  kept->file = fileName;
  if (prepared) kept->blueprint = std::move(prepared);
  else kept->doc = std::make_shared<const SceneJson>(std::move(document));
  prepared_[h.name] = kept;
  world_.RegisterScene(
      h.name, [kept](World& w) { return static_cast<bool>(w.Get<SceneLoader>().BuildPrepared(*kept)); },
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
  std::vector<fs::path> files = ContentFiles(dir, ec);
  if (ec) fail(dir.string() + ": cannot list the folder: " + ec.message());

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
    if (!ReadText(file, text, f)) {
      fail(Message(file.string(), f));
      continue;
    }
    if (cache_ && (doc = cache_->Find(text))) {
      ++report.cached;
    } else if (!(doc = Parse(text, f))) {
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
    std::shared_ptr<const Blueprint> prepared;
    SceneLoadResult r = CheckSceneDocument(s.doc, s.file.string(), check ? nullptr : &prepared);
    if (r && !check) r = RegisterSceneDocument(std::move(s.doc), s.file.string(), std::move(prepared));
    if (r) ++report.scenes;
    else fail(r.error);
  }
  quiet_ = wasQuiet;
  return report;
}

SceneLoadResult SceneLoader::BuildPrepared(Prepared& p) {
  if (p.blueprint) {
    auto blueprint = p.blueprint;  // a release during the build leaves this one whole
    SceneLoadResult r;
    r.roots = world_.Build(*blueprint);
    return r;
  }
  if (!p.doc) {  // let go under low memory: the file again, read and parsed as at start
    Failure f;
    std::string text;
    std::optional<SceneJson> doc;
    if (!ReadText(p.file, text, f) || !(doc = Parse(text, f))) {
      SceneLoadResult r;
      r.error = Message(p.file, f);
      return Fail(std::move(r));
    }
    p.doc = std::make_shared<const SceneJson>(std::move(*doc));
  }
  auto doc = p.doc;  // a release during the build leaves this one whole
  return LoadSceneDocument(*doc, p.file);
}

size_t SceneLoader::ReleaseMemory() {
  size_t n = 0;
  for (auto& [name, p] : prepared_)
    if (p->doc || p->blueprint) {
      p->doc.reset();
      p->blueprint.reset();
      ++n;
    }
  return n;
}

}  // namespace recess
