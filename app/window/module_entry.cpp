/*
 * Hands the caller's world and options on to RunWindow and returns its result, or 1 when the two
 * sides disagree on the options' size.
 */
#include "app/window/module_entry.h"

#include <cstdio>

extern "C" int recess_window_run(recess::World& world, const recess::window::WindowOptions& options,
                                 unsigned optionsSize) {
  if (optionsSize != sizeof(recess::window::WindowOptions)) {
    std::fprintf(stderr, "recess: the window module was built from other sources than this executable; rebuild both\n");
    return 1;
  }
  return recess::window::RunWindow(world, options);
}
