// The application lifecycle as the UI controller sees it: going to the background pauses a
// level in play and puts every save on disk before the frame goes on, coming back leaves it
// paused, and nothing else reacts.

#include <atomic>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/storage/stores.h"
#include "tests/support/play_fixture.h"

namespace recess {
namespace {

using test::PlayScene;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void Background(World& w, bool on) {
  w.Get<Input>().SetBackground(on);
  w.Frame();
}

TEST(AppLifecycle, BackgroundPausesALevelInPlayAndComingBackKeepsItPaused) {
  PlayScene s;
  s.AddGui();
  s.AddGamePlay({s.Level("L1")}, 1);
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  s.w.RunFrames(5);
  ASSERT_FALSE(s.winPause->activeSelf());

  Background(s.w, true);
  EXPECT_TRUE(s.winPause->activeSelf());
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 0.009f);
  EXPECT_TRUE(s.gui->gamePlayUI.timeStop) << "the countdown stops too";

  s.w.RunFrames(3);
  Background(s.w, false);
  s.w.RunFrames(30);
  EXPECT_TRUE(s.winPause->activeSelf()) << "back in the foreground the game waits for the player";
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 0.009f);
  s.winPause->SetActive(false);  // the resume button's scene action
  s.gui->Resume();
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 1);

  // A second trip away pauses again, once.
  Background(s.w, true);
  Background(s.w, true);
  EXPECT_TRUE(s.winPause->activeSelf());
  EXPECT_EQ(s.w.log().Count("GUIHandler: the application went to the background; the level is paused"), 2u);
}

TEST(AppLifecycle, OutsideALevelInPlayNothingIsPaused) {
  struct Case {
    const char* name;
    bool level;
    SceneObject* PlayScene::*openWindow;  ///< a window already up when the app goes away
    bool playWindow = false;              ///< the play window is up (not in the menu)
  };
  const Case cases[] = {{"menu", false, nullptr},
                        {"play window up with no level controller", false, nullptr, true},
                        {"a level whose play window is not up", true, nullptr, false},
                        {"level won", true, &PlayScene::winLevelUp, true},
                        {"level failed", true, &PlayScene::winLevelFail, true},
                        {"already paused", true, &PlayScene::winPause, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    s.AddGui();
    if (c.level) {
      s.AddGamePlay({s.Level("L1")}, 1);
      ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
    }
    s.winMain->SetActive(c.playWindow);
    s.w.Frame();
    if (c.openWindow) (s.*c.openWindow)->SetActive(true);
    const float scale = s.w.time().timeScale();
    Background(s.w, true);
    Background(s.w, false);
    EXPECT_FLOAT_EQ(s.w.time().timeScale(), scale);
    EXPECT_EQ(s.w.log().Count("GUIHandler: the application went to the background; the level is paused"), 0u);
  }
}

// The player turns to another window: the level pauses as Escape would pause it, and stays
// paused when the window has the focus again. Outside a level in play nothing reacts.
TEST(AppLifecycle, LosingTheFocusPausesALevelInPlay) {
  auto focus = [](World& w, bool on) {
    w.Get<Input>().SetFocus(on);
    w.Frame();
  };
  PlayScene s;
  s.AddGui();
  s.AddGamePlay({s.Level("L1")}, 1);
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  s.w.RunFrames(5);
  ASSERT_FALSE(s.winPause->activeSelf());
  focus(s.w, false);
  EXPECT_TRUE(s.winPause->activeSelf());
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 0.009f);
  focus(s.w, true);
  s.w.RunFrames(30);
  EXPECT_TRUE(s.winPause->activeSelf()) << "with the focus back the game waits for the player";
  EXPECT_EQ(s.w.log().Count("GUIHandler: the window lost the focus; the level is paused"), 1u);

  PlayScene menu;
  menu.AddGui();
  menu.winMain->SetActive(false);
  menu.w.Frame();
  const float scale = menu.w.time().timeScale();
  focus(menu.w, false);
  focus(menu.w, true);
  EXPECT_FLOAT_EQ(menu.w.time().timeScale(), scale);
  EXPECT_FALSE(menu.winPause->activeSelf());
  EXPECT_EQ(menu.w.log().Count("the level is paused"), 0u);
}

TEST(AppLifecycle, GoingToTheBackgroundPutsEverySaveOnDiskBeforeTheFrameGoesOn) {
  PlayScene s;
  s.AddGui();
  s.AddGamePlay({s.Level("L1")}, 1);
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  auto& stores = s.w.Get<Stores>();
  const auto dir = stores.dataDir();

  // A save that failed a few times and now waits its turn...
  auto broken = std::make_shared<std::atomic<bool>>(true);
  FileOps ops;
  ops.rename = [broken](const char* from, const char* to) {
    if (*broken && std::filesystem::path(to).filename() == "prefs.json") {
      errno = EIO;
      return -1;
    }
    return ::rename(from, to);
  };
  stores.fileOps() = ops;
  Prefs(s.w).SetInt("volume", 3);
  for (int i = 0; i < 40; ++i) {
    s.w.Frame();
    stores.WaitForWrites();
  }
  ASSERT_EQ(s.w.log().Count("could not save"), 1u);
  *broken = false;
  // ...and one handed over in the frame before the player leaves.
  Currency(s.w).Set("coins", 77);
  s.w.Frame();

  Background(s.w, true);
  EXPECT_EQ(stores.savesOnTheirWay(), 0u) << "the frame waited for the writer";
  EXPECT_THAT(ReadAll(dir / "prefs.json"), ::testing::HasSubstr("\"volume\": 3"))
      << "tried again at once, whatever its wait";
  EXPECT_THAT(ReadAll(dir / "currency.json"), ::testing::HasSubstr("77"));
  EXPECT_TRUE(s.winPause->activeSelf());
}

}  // namespace
}  // namespace recess
