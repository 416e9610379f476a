#include "app/boot.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "platform/scene_io/scene_io.h"

namespace recess {

namespace {

// Registering a scene reads only its header; each scene file is also built once (and removed
// again, nothing woken) so a broken object stops the start instead of the first switch to it.
// Returns how many scenes failed; the loader logs each.
int CheckSceneFiles(World& world, const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  int broken = 0;
  for (const auto& file : files) {
    std::ifstream in(file);
    SceneJson j = SceneJson::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("scene")) continue;  // templates were loaded already
    if (!world.Get<SceneLoader>().CheckScene(file)) ++broken;
  }
  return broken;
}

}  // namespace

bool BootGame(World& world, const std::filesystem::path& contentDir) {
  RegisterAllComponents();  // registering a type again is harmless

  std::error_code ec;
  if (!std::filesystem::is_directory(contentDir, ec)) {
    world.log().Write("boot: no content folder at " + contentDir.string());
    return false;
  }
  ContentReport report = world.Get<SceneLoader>().LoadContent(contentDir);
  int broken = static_cast<int>(report.errors.size());
  if (broken == 0) broken = CheckSceneFiles(world, contentDir);
  if (broken > 0) {
    // The loader has already logged each broken file; one line more says the game stops here.
    world.log().Write("boot: " + std::to_string(broken) + " broken content file(s) in " + contentDir.string() +
                      "; not starting");
    return false;
  }
  if (report.scenes == 0 || !world.LoadScene(0)) {
    world.log().Write("boot: the content in " + contentDir.string() + " has no scene at build position 0");
    return false;
  }
  world.log().Write("boot: " + std::to_string(report.templates) + " template(s), " +
                    std::to_string(report.scenes) + " scene(s); starting the first scene");
  return true;
}

}  // namespace recess
