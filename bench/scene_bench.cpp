// Scene switches of the bundled content: the one frame that ends the scene in play and builds
// the next from its blueprint (its objects, their fields, the Awakes), the previous scene's
// destruction included. Menu and School take turns, as they do in a run; the frame that
// switches is the only one timed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/boot.h"
#include "platform/core/world.h"
#include "platform/storage/stores.h"

namespace recess {
namespace {

struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    std::string t = (std::filesystem::temp_directory_path() / "recess-scene-bench-XXXXXX").string();
    if (mkdtemp(t.data())) dir = t;
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// range(0): 0 switches to the Menu, 1 to the School.
void BM_SceneSwitch(benchmark::State& state) {
  Scratch scratch;
  WorldOptions o;
  o.dataDir = scratch.dir;
  World w(o);
  w.log().SetEcho(false);
  w.Get<Stores>();
  if (!BootGame(w, RECESS_CONTENT_DIR)) {
    state.SkipWithError("the content does not boot");
    return;
  }
  w.RunFrames(3);  // the Menu, built and started
  const char* to = state.range(0) ? "School" : "Menu";
  const char* from = state.range(0) ? "Menu" : "School";
  size_t built = 0;
  for (auto _ : state) {
    w.LoadScene(from);
    w.RunFrames(3);
    w.LoadScene(to);
    const auto start = std::chrono::steady_clock::now();
    w.Frame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    built = w.ObjectCount();
    w.RunFrames(2);
  }
  state.SetLabel(to);
  state.counters["objects after"] = static_cast<double>(built);
}
BENCHMARK(BM_SceneSwitch)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace recess

BENCHMARK_MAIN();
