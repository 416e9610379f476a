// The application lifecycle as the UI controller sees it: going to the background pauses a
// level in play, coming back leaves it paused, and nothing else reacts.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "tests/support/play_fixture.h"

namespace recess {
namespace {

using test::PlayScene;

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
  };
  const Case cases[] = {{"menu", false, nullptr},
                        {"level won", true, &PlayScene::winLevelUp},
                        {"level failed", true, &PlayScene::winLevelFail},
                        {"already paused", true, &PlayScene::winPause}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    s.AddGui();
    if (c.level) {
      s.AddGamePlay({s.Level("L1")}, 1);
      ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
    } else {
      s.winMain->SetActive(false);
      s.w.Frame();
    }
    if (c.openWindow) (s.*c.openWindow)->SetActive(true);
    const float scale = s.w.time().timeScale();
    Background(s.w, true);
    Background(s.w, false);
    EXPECT_FLOAT_EQ(s.w.time().timeScale(), scale);
    EXPECT_EQ(s.w.log().Count("GUIHandler: the application went to the background; the level is paused"), 0u);
  }
}

}  // namespace
}  // namespace recess
