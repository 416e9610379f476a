// The ways out of a level being played: each ends the level's run, is told as LevelEnded, and
// lets a won level's reward go to the disk on its own when no record took it along.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/storage/stores.h"
#include "profile/level_run.h"
#include "tests/support/play_fixture.h"

namespace recess {
namespace {

using test::PlayScene;

// Each case plays a fresh scene up to a paid win, then leaves by one way, so the exit told can
// come only from that call.
TEST(LevelExit, EveryWayOutEndsTheRunAndLetsAWinsHeldRewardGo) {
  struct Case {
    const char* name;
    std::function<void(GUIHandler&)> leave;
    LevelExit exit;
  };
  // The first three go through the window buttons' own operations. Loading a scene by name counts
  // as an exit too, and quitting is told through EndLevel directly, so the test itself does not
  // have to quit.
  const Case cases[] = {
      {"Home", [](GUIHandler& g) { g.Home(); }, LevelExit::Home},
      {"Restart", [](GUIHandler& g) { g.Restart(); }, LevelExit::Restart},
      {"Next", [](GUIHandler& g) { g.Next(); }, LevelExit::Next},
      {"a scene by name", [](GUIHandler& g) { g.SceneLoadFun("Menu"); }, LevelExit::SceneLoad},
      {"quitting", [](GUIHandler& g) { g.EndLevel(LevelExit::Quit); }, LevelExit::Quit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    s.w.RegisterScene("Menu", [](World&) { return true; });
    s.AddGui();
    s.AddGamePlay({s.Level("L1"), s.Level("L2"), s.Level("L3")}, 2);
    ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
    std::vector<LevelExit> heard;
    s.w.Subscribe<LevelEnded>([&](const LevelEnded& e) { heard.push_back(e.exit); });
    Stores& stores = s.w.Get<Stores>();
    s.gui->LevelUpFunction();  // won and paid: the reward waits for the level's record
    // Precondition for the check after leaving: without a reward still held here, a false
    // currencyHeld() later would prove nothing.
    ASSERT_TRUE(stores.currencyHeld());
    // Taken while the level is still current, so the same run can be asked again after leaving.
    const LevelRun run = LevelRun::Now();
    c.leave(*s.gui);
    EXPECT_FALSE(stores.currencyHeld());
    EXPECT_FALSE(run.current());
    // Comparing the whole list checks the reason and also that LevelEnded was told exactly once.
    EXPECT_EQ(heard, std::vector<LevelExit>{c.exit});
  }
}

// Playing() and Stay() are 0 without a controller, while PlayedLevel() falls back to the stored
// number and raises it to at least 1.
TEST(LevelExit, TheLevelBeingPlayedIsKnownFromItsControllersWakeUpUntilItGoes) {
  PlayScene s;
  s.AddGui();
  EXPECT_EQ(LevelRun::Playing(), 0);
  EXPECT_EQ(LevelRun::Stay(), 0u);
  GlobalHandler::SetLevelIndex(s.w, 7);
  EXPECT_EQ(LevelRun::PlayedLevel(s.w), 7) << "no controller: the stored number";
  GlobalHandler::SetLevelIndex(s.w, -2);
  EXPECT_EQ(LevelRun::PlayedLevel(s.w), 1) << "a stored number below 1 plays level 1";
  s.AddGamePlay({s.Level("L1"), s.Level("L2"), s.Level("L3")}, 3);
  EXPECT_EQ(LevelRun::Playing(), 3);
  EXPECT_EQ(LevelRun::PlayedLevel(s.w), 3);
  // Kept to compare with later: the stay must survive Home, drop to 0 once the controller is
  // destroyed, and differ for the next controller.
  const uint64_t stay = LevelRun::Stay();
  EXPECT_NE(stay, 0u);
  s.gui->Home();
  EXPECT_EQ(LevelRun::Stay(), stay) << "leaving ends the run, not the controller's stay";
  s.w.Destroy(&s.gp->gameObject());
  s.w.Frame();
  EXPECT_EQ(LevelRun::Playing(), 0);
  EXPECT_EQ(LevelRun::Stay(), 0u);
  s.AddGamePlay({s.Level("L1"), s.Level("L2"), s.Level("L3")}, 2);
  EXPECT_NE(LevelRun::Stay(), stay) << "each wake-up is a stay of its own";
}

}  // namespace
}  // namespace recess
