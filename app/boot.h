#pragma once
// Start-up of the bundled game: component types, every template and scene of the content
// folder, then the first scene by build position.

#include <filesystem>
#include <string_view>

#include "platform/core/world.h"

namespace recess {

/// Registers every component type, loads the templates and registers the scenes below
/// `contentDir`, and asks for the scene at build position 0 (it is built at the end of the
/// next frame). A broken file or a missing first scene is logged and returns false, and no
/// scene is asked for then: the game does not start on half of its content.
bool BootGame(World& world, const std::filesystem::path& contentDir);

/// `name` in the running executable's own folder, where the build puts the content cache and
/// the window module.
std::filesystem::path BesideExecutable(std::string_view name);

/// How the log line begins when the content could not be loaded for want of memory.
inline constexpr std::string_view kBootOutOfMemory = "boot: not enough memory to load the content";

}  // namespace recess
