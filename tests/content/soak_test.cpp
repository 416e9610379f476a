// Soak: whole autoplays one after another in one process, under the sanitizers: nothing to
// report, nothing leaked, and the same number of live objects every time the game is back
// in the menu. Long, so CI runs it as its own stage:
//   build/asan/tests/test_content --gtest_also_run_disabled_tests --gtest_filter='Soak.*'

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

TEST(Soak, DISABLED_TenWholeAutoplaysComeBackToTheSameMenu) {
  const int kRuns = 10;
  std::vector<size_t> counts;  // live objects, one a return to the menu
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    testing::TempDir dir;
    WorldOptions o = testing::In(dir);
    o.seed = static_cast<uint64_t>(run + 1);
    World w(o);
    w.log().SetEcho(false);
    ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
    EnableAutoplay(w);
    std::string scene;
    int settle = -1;
    // A fixed bound on frames: an hour of game time per run at most.
    for (int frame = 0; frame < 60 * 60 * 60 && !AutoplayFinished(w); ++frame) {
      w.Frame();
      if (w.activeSceneName() != scene) {
        // Back from a level (not the first menu): counted once the switch has settled.
        settle = w.activeSceneName() == "Menu" && !scene.empty() && scene != "Loading" ? 2 : -1;
        scene = w.activeSceneName();
      }
      if (settle > 0 && --settle == 0) counts.push_back(w.ObjectCount());
    }
    ASSERT_TRUE(AutoplayFinished(w));
  }
  ASSERT_GE(counts.size(), static_cast<size_t>(kRuns));
  for (size_t i = 1; i < counts.size(); ++i)
    EXPECT_EQ(counts[i], counts[0]) << "return " << i + 1 << " to the menu";
}

}  // namespace
}  // namespace recess
