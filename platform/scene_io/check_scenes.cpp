// `recess check-scenes`: every content file built once in a scratch world, nothing woken.

#include "platform/scene_io/scene_io.h"

namespace recess {

int CheckScenes(const std::filesystem::path& dir, std::ostream& out) {
  World scratch;
  scratch.log().SetEcho(false);
  ContentReport report = scratch.Get<SceneLoader>().CheckContent(dir);
  for (const std::string& line : report.errors) out << line << '\n';
  if (!report) return 1;
  out << "check-scenes: " << dir.string() << ": " << report.templates << " template(s) and " << report.scenes
      << " scene(s), no errors\n";
  return 0;
}

}  // namespace recess
