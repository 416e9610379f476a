#include "app/window_loader.h"

#include "app/boot.h"

#include <cstdio>
#include <cstdlib>

#if RECESS_WINDOW_MODULE
#include <dlfcn.h>

#include "app/window/module_entry.h"
#endif

namespace recess::window_loader {

std::filesystem::path ModulePath() { return BesideExecutable("recess-window.so"); }

#if RECESS_WINDOW_MODULE

bool DisplayAvailable() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

int RunWindow(World& world, const window::WindowOptions& options) {
  const std::string path = ModulePath().string();
  // Every symbol bound now: a module that does not fit the executable fails here, with its
  // reason, rather than at some later call. It stays loaded until the process ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "recess: cannot load the window front-end %s: %s; run with --headless\n", path.c_str(),
                 dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<window::ModuleEntryFn>(dlsym(module, window::kModuleEntry));
  if (!entry) {
    std::fprintf(stderr, "recess: %s has no %s; run with --headless\n", path.c_str(), window::kModuleEntry);
    return 1;
  }
  return entry(world, options, sizeof(window::WindowOptions));
}

#else

bool DisplayAvailable() { return window::DisplayAvailable(); }

int RunWindow(World& world, const window::WindowOptions& options) { return window::RunWindow(world, options); }

#endif

}  // namespace recess::window_loader
