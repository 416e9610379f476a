// Instructions, the countdown and its "mm:ss" text, the time-out, the reaction to a finished
// conversation, the HUD bars and the input freeze.

#include <gtest/gtest.h>

#include "tests/support/play_fixture.h"
#include "platform/packages/actions.h"
#include "platform/storage/stores.h"

namespace recess {
namespace {

using test::PlayScene;

// Checks the timing of a level's play loop, mostly to the exact frame, in small scenes built in
// code. Apart from the formatting test, each test sets up a PlayScene in the same order: the GUI
// first, then the level data, then AddGamePlay with the levels and the number of the one to play.
// FramesUntil then runs the scene to a condition and gives the frames it took, or -1 if the limit
// came first. Each count starts where the last one stopped, so adding or moving a wait shifts the
// numbers after it. At 60 frames a second, 60 frames stand for one second.
TEST(Countdown, TextIsMinutesAndRoundedSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Seconds are rounded before they are split into minutes, so 59.5 gives "01:00" and not "00:60".
  // Halves go to the even number: 30.5 becomes 30, but 31.5 becomes 32. Minutes take at least two
  // digits and may grow to three.
  const Case cases[] = {
      {90, "01:30"},   {60, "01:00"},  {59.4f, "00:59"}, {59.5f, "01:00"},   {119.6f, "02:00"},
      {30.5f, "00:30"}, {31.5f, "00:32"}, {0.4f, "00:00"}, {5999, "99:59"}, {6000, "100:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(GamePlay::FormatTime(c.seconds), c.text) << c.seconds;
}

TEST(Countdown, InstructionThenCountdownThenOneTimeOut) {
  PlayScene s;
  s.AddGui();
  SceneObject& inside = s.w.CreateObject("inside");
  inside.SetActive(false);
  SceneObject& hintShown = s.w.CreateObject("hint arrow");
  hintShown.SetActive(false);
  SceneObject& hint = s.w.CreateObject("pnlHint");
  auto* events = hint.AddComponent<DelayedEvents>();
  // Half a second is the 30 frames expected below, counted from the moment the instruction window
  // opens.
  events->events.push_back({0.5f, {UiAction::Show(hintShown, true)}});
  s.gui->gamePlayUI.pnlHint = &hint;
  Levels l = s.Level("L1");
  l.showInstruction = true;
  l.instruction = "Collect the homework";
  l.lvlInsideObj = &inside;
  l.levelData.isTimeBased = true;
  l.levelData.timeForLevel = 60;
  s.AddGamePlay({l}, 1);

  ASSERT_EQ(s.FramesUntil([&] { return s.winInstructions->activeSelf(); }, 100), 31);
  EXPECT_FALSE(s.winControls->activeSelf());
  EXPECT_FALSE(s.winMain->activeSelf());
  EXPECT_FALSE(s.topCanvas->activeSelf());
  EXPECT_FALSE(s.winMap->activeSelf());
  EXPECT_EQ(s.FramesUntil([&] { return hintShown.activeSelf(); }, 100), 30) << "hint events start with the window";
  // Another 30 frames after the hint, so the text arrives 60 frames after the window did.
  ASSERT_EQ(s.FramesUntil([&] { return s.txtIns->text == l.instruction; }, 100), 30);
  EXPECT_EQ(s.txtTime->text, "01:00");
  EXPECT_TRUE(s.imgTime->activeSelf());
  s.w.RunFrames(300);
  EXPECT_EQ(s.txtTime->text, "01:00") << "frozen until the window is confirmed";
  EXPECT_FALSE(inside.activeSelf());

  // Called by its registered name instead of directly, so the test also depends on "OKIns" being
  // known to the type.
  TypeOf<GUIHandler>().Call(*s.gui, "OKIns");
  EXPECT_TRUE(inside.activeSelf());
  EXPECT_TRUE(s.winHUD->activeSelf());
  EXPECT_TRUE(s.winMap->activeSelf());
  EXPECT_FALSE(s.gui->gamePlayUI.timeStop);
  s.w.RunFrames(60);
  EXPECT_EQ(s.txtTime->text, "00:59");

  int timeout = s.FramesUntil([&] { return s.winWatchVideo->activeSelf(); }, 5000);
  // The countdown lasts 3600 frames from the confirmation, and 60 of them have already run.
  EXPECT_NEAR(timeout, 3600 - 60, 2);
  EXPECT_EQ(s.txtTime->text, "00:00");
  EXPECT_TRUE(s.gp->isComplete);
  EXPECT_FLOAT_EQ(s.gp->interval, 0);
  // Hidden by hand, so that a second time-out would show itself by opening the window again.
  s.winWatchVideo->SetActive(false);
  s.w.RunFrames(120);
  EXPECT_FALSE(s.winWatchVideo->activeSelf()) << "the time-out fires once";
}

TEST(Countdown, PauseFreezesItAndResumeGoesOn) {
  PlayScene s;
  s.AddGui();
  Levels l = s.Level("L1");
  l.levelData.isTimeBased = true;
  l.levelData.timeForLevel = 20;
  s.AddGamePlay({l}, 1);
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  s.w.RunFrames(120);
  // The tolerance equals three frames. It leaves room for the single frame that is taken off as
  // play starts, before the countdown holds.
  EXPECT_NEAR(s.gp->interval, 20, 0.05) << "without instruction the countdown waits for a resume";
  EXPECT_FALSE(s.winInstructions->activeSelf());

  s.gui->Resume();
  s.w.RunFrames(120);
  float before = s.gp->interval;
  EXPECT_NEAR(before, 18, 0.05);
  s.gui->Pause();
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 0.009f);
  EXPECT_TRUE(s.winPause->activeSelf()) << "the pause hook opened the window";
  s.w.RunFrames(600);
  // The pause has to stop the countdown outright. If it only followed the slowed clock, 600 frames
  // at 0.009 would take off 0.09 s and this comparison would fail.
  EXPECT_FLOAT_EQ(s.gp->interval, before);
  EXPECT_EQ(s.txtTime->text, "00:18");
  s.gui->Resume();
  s.w.RunFrames(60);
  EXPECT_NEAR(s.gp->interval, before - 1, 0.05);
}

TEST(Countdown, ShowsTheTimeBeforeTheFramesDecrement) {
  PlayScene s;
  s.AddGui();
  Levels l = s.Level("L1");
  l.levelData.isTimeBased = true;
  l.levelData.timeForLevel = 30.51f;  // 00:31 before a frame is taken off, 00:30 after
  s.AddGamePlay({l}, 1);
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  EXPECT_EQ(s.txtTime->text, "00:31");
  EXPECT_NEAR(s.gp->interval, 30.51f - 1.0f / 60, 1e-4);
}

TEST(ConversationEnd, WinsTheLevelOrStartsPlayFourSecondsLater) {
  struct Case {
    const char* name;
    bool levelUp;
  };
  for (Case c : {Case{"level up on finish", true}, Case{"play after the conversation", false}}) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    s.AddGui();
    Levels l = s.Level("L2");
    l.levelData.showDialogue = true;
    l.levelData.levelUpOnFinishDialogue = c.levelUp;
    // Levels are numbered from 1, so 2 picks the one with the conversation.
    s.AddGamePlay({s.Level("L1"), l}, 2);
    ASSERT_NE(s.FramesUntil([&] { return s.conversation->activeSelf(); }, 200), -1);
    s.w.RunFrames(10);

    // Two end hooks in the same frame: the controller acts once.
    s.gui->DialogueEndFun();
    GamePlay::isChatEnd = true;
    // The flag is consumed in the next frame (frame 1 here); the delays count from there.
    int shown = s.FramesUntil([&] { return s.Playing() || s.winLevelUp->activeSelf(); }, 600);
    if (c.levelUp) {
      // 3.5 s are 210 frames, and the one that consumes the flag makes 211.
      EXPECT_EQ(shown, 1 + 60 * 3.5);
      EXPECT_FALSE(s.Playing());
      // The reward varies, so only its range is checked here; the exact amount is kept to show
      // that nothing is added in the next ten seconds.
      int cash = GlobalHandler::SavedCash(s.w);
      EXPECT_GE(cash, 159);
      EXPECT_LE(cash, 258);
      s.w.RunFrames(600);
      EXPECT_EQ(GlobalHandler::SavedCash(s.w), cash) << "one reward";
    } else {
      EXPECT_EQ(shown, 1 + 240);
      // The wait above ends at whichever comes first, play or the level-up window. These frames
      // make sure that the window doesn't follow later.
      s.w.RunFrames(600);
      EXPECT_FALSE(s.winLevelUp->activeSelf());
    }
  }
}

TEST(Hud, BarsFollowHealthAndStamina) {
  PlayScene s;
  s.AddGui();
  s.AddGamePlay({s.Level("L1")}, 1);
  s.character->maxHealth = 200;
  s.character->currentHealth = 100;
  s.character->maxStamina = 100;
  s.character->currentStamina = 30;
  // Without recovery the stamina stays at 30 of 100, which gives the bar a fixed target of 0.3.
  s.character->staminaRecovery = 0;
  // Both bars start full, so the gaps to close are known: 0.5 for health and 0.7 for stamina.
  s.healthBar->SetValue(1);
  s.staminaBar->SetValue(1);
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  s.w.Frame();
  // One frame closes 1.5 × 1/60 of the gap: 1 → 1 − 0.5 × 0.025.
  EXPECT_NEAR(s.healthBar->value(), 0.9875f, 1e-4f) << "a smooth approach, not a jump";
  // The gap of 0.7 shrinks by 0.0175 in one frame, which leaves the bar at 0.9825.
  EXPECT_NEAR(s.staminaBar->value(), 1 - 0.7f * 0.025f, 1e-4f);
  s.w.RunFrames(600);
  EXPECT_NEAR(s.healthBar->value(), 0.5f, 0.01f);
  EXPECT_NEAR(s.staminaBar->value(), 0.3f, 0.01f);
}

TEST(InputFreeze, MovementComesBackThreeSecondsAfterTheFirstFreeze) {
  PlayScene s;
  s.AddGui();
  s.AddGamePlay({s.Level("L1")}, 1);
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  s.gp->JoyStickControl();
  EXPECT_FALSE(s.input->useHorizontal);
  EXPECT_FALSE(s.input->useVertical);
  s.w.RunFrames(60);
  s.gp->JoyStickControl();
  int back = s.FramesUntil([&] { return s.input->useHorizontal && s.input->useVertical; }, 400);
  // The first freeze ends 180 frames after it began, and 60 of those passed before the second
  // call. The second freeze doesn't extend the first; waiting for its own end would take 180
  // frames from here.
  EXPECT_EQ(back, 120) << "the first routine to end turns input back on";
}

}  // namespace
}  // namespace recess
