#include "app/boot.h"

#include <string>

#include "app/register_all.h"
#include "app/sound_cues.h"
#include "platform/adsdk/host.h"
#include "platform/scene_io/scene_io.h"

namespace recess {

bool BootGame(World& world, const std::filesystem::path& contentDir) {
  RegisterAllComponents();  // registering a type again is harmless
  AttachSoundCues(world);

  std::error_code ec;
  if (!std::filesystem::is_directory(contentDir, ec)) {
    world.log().Write("boot: no content folder at " + contentDir.string());
    return false;
  }
  // The stand-in ad networks' behaviour; without the file they keep their defaults.
  const auto networks = contentDir / "ads" / "networks.json";
  if (std::filesystem::exists(networks, ec)) {
    if (std::string why = adsdk::LoadSdkConfig(networks, world.Get<adsdk::AdNetworks>().config()); !why.empty())
      world.log().Write("boot: " + why + "; the ad networks keep their defaults");
  }
  // Every file is parsed once and every scene built once here, so broken content stops the
  // start instead of the first switch to it.
  ContentReport report = world.Get<SceneLoader>().LoadContent(contentDir);
  int broken = static_cast<int>(report.errors.size());
  // A file that could not be loaded for want of memory is not broken: say what it is.
  for (const std::string& e : report.errors) {
    if (e.ends_with("std::bad_alloc")) {
      world.log().Write(std::string(kBootOutOfMemory) + "; not starting");
      return false;
    }
  }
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

std::filesystem::path BesideExecutable(std::string_view name) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path() : self.parent_path()) / name;
}

}  // namespace recess
