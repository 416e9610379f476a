// The level-up and level-fail routines: their timelines, the rate-prompt levels, the reward
// and the mutual exclusion through the open outcome windows.

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "tests/support/play_fixture.h"
#include "platform/audio/audio.h"
#include "platform/storage/stores.h"

namespace recess {
namespace {

using test::PlayScene;

// Levels 1, 3, 5, 7 and 9 stop at the rate prompt and pay only on its continue; the others pay
// straight away. Level 11 is in the list because it is odd and still has no prompt, so oddness
// alone does not decide.
TEST(LevelUp, RateLevelsPromptRewardLevelsPay) {
  struct Case {
    int level;
    bool rate;
  };
  const Case cases[] = {{1, true}, {3, true}, {5, true}, {7, true}, {9, true}, {2, false}, {10, false}, {11, false}};
  for (Case c : cases) {
    SCOPED_TRACE(c.level);
    PlayScene s;
    // A known starting balance lets the reward be read as the difference, and shows that the cash
    // text holds the new total while the level-up text holds the reward alone.
    Currency(s.w).Set("coins", 1000);
    auto* sounds = s.w.CreateObject("Sounds").AddComponent<SoundPlayer>();
    sounds->sounds.push_back({"LevelUp", 1, 0, false, {"fanfare"}});
    auto* music = s.w.CreateObject("Music").AddComponent<AudioSource>();
    music->clip = "theme";
    music->loop = true;
    music->Play();
    s.AddGui();
    std::vector<Levels> levels;
    // Eleven levels, so that the highest case is still inside the table; a number outside it would
    // be played as level 1.
    for (int i = 1; i <= 11; ++i) levels.push_back(s.Level("L" + std::to_string(i)));
    s.AddGamePlay(levels, c.level);
    ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
    s.gui->gamePlayUI.timeStop = false;

    s.gp->StartRoutine(s.gui->ILevelUp(0.5f));
    EXPECT_FALSE(s.winMap->activeSelf());
    EXPECT_FALSE(s.input->useHorizontal) << "input frozen at once";
    // At 60 frames a second the routine first waits 1.5 s (90 frames) before it stops the
    // countdown. The 0.5 s passed to ILevelUp comes after that, as the 30 frames up to the
    // fanfare.
    ASSERT_EQ(s.FramesUntil([&] { return s.gui->gamePlayUI.timeStop; }, 200), 90);
    ASSERT_EQ(s.FramesUntil([&] { return s.w.Get<AudioSystem>().CountPlayed("fanfare") == 1; }, 200), 30);
    EXPECT_FALSE(music->isPlaying()) << "the music stops for the fanfare";
    if (c.rate) {
      // Another 1.5 s separates the fanfare from the prompt. The following 300 frames show that
      // the routine does not go on to pay by itself.
      EXPECT_EQ(s.FramesUntil([&] { return s.winRate->activeSelf(); }, 200), 90);
      s.w.RunFrames(300);
      EXPECT_EQ(GlobalHandler::SavedCash(s.w), 1000) << "no cash until the prompt's continue";
      EXPECT_FALSE(s.winLevelUp->activeSelf());
      s.gui->LevelUpFunction();  // the prompt's continue action
    } else {
      // No further frames are run on this branch: the level-up screen must already be open and the
      // reward paid in the frame where the fanfare is first counted.
      EXPECT_FALSE(s.winRate->activeSelf());
    }
    EXPECT_TRUE(s.winLevelUp->activeSelf());
    int reward = GlobalHandler::SavedCash(s.w) - 1000;
    EXPECT_GE(reward, 159);
    EXPECT_LE(reward, 258);
    EXPECT_EQ(s.txtLevelUp->text, std::to_string(reward));
    EXPECT_EQ(s.txtCash->text, std::to_string(1000 + reward));
  }
}

// The table holds three levels, so 0 and -3 lie below it and 99 above. Both the rate prompt and
// the level told in the LevelOutcome event must then be those of level 1.
TEST(LevelUp, AStoredNumberOutsideTheTableIsPlayedAndPaidAsLevelOne) {
  for (int stored : {0, -3, 99}) {
    SCOPED_TRACE(stored);
    PlayScene s;
    Currency(s.w).Set("coins", 500);
    s.AddGui();
    // -1 is no level number, so it would remain visible if no LevelOutcome event arrived.
    int outcomeLevel = -1;
    s.w.AddEventListener([&](const EngineEvent& e) {
      if (e.kind == EventKind::LevelOutcome) outcomeLevel = static_cast<int>(e.value);
    });
    s.AddGamePlay({s.Level("L1"), s.Level("L2"), s.Level("L3")}, stored);
    ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
    s.gp->StartRoutine(s.gui->ILevelUp(0.5f));
    ASSERT_NE(s.FramesUntil([&] { return s.winRate->activeSelf(); }, 400), -1) << "level 1 asks for a rating";
    EXPECT_EQ(GlobalHandler::SavedCash(s.w), 500);
    s.gui->LevelUpFunction();
    EXPECT_EQ(outcomeLevel, 1);
  }
}

// The range holds 258 - 159 + 1 = 100 amounts. With 3000 even draws the chance of missing a given
// one is about 0.99^3000, below one in a trillion, and the fixed seeds make each run repeatable.
TEST(LevelUp, RewardIsUniformFrom159To258Inclusive) {
  for (uint64_t seed : {1u, 7u, 12345u}) {
    PlayScene s(seed);
    s.AddGui();
    std::set<int> seen;
    int before = 0;
    for (int i = 0; i < 3000; ++i) {
      s.gui->LevelUpFunction();
      int now = GlobalHandler::SavedCash(s.w);
      // The amount is taken from the change in the balance, so this checks what is really paid and
      // not what a text shows.
      seen.insert(now - before);
      before = now;
    }
    EXPECT_EQ(*seen.begin(), 159) << seed;
    EXPECT_EQ(*seen.rbegin(), 258) << seed;
    EXPECT_EQ(seen.size(), 100u) << "every amount in between turns up";
  }
}

// The start is 100 below the 32-bit maximum and the smallest reward is 159, so whichever amount is
// drawn passes the limit and the result does not depend on the seed.
TEST(LevelUp, RewardNearTheLimitSaturatesInsteadOfWrapping) {
  PlayScene s;
  const int64_t start = std::numeric_limits<int32_t>::max() - 100;
  Currency(s.w).Set("coins", start);
  s.AddGui();
  s.gui->LevelUpFunction();
  EXPECT_EQ(Currency(s.w).Get("coins"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(s.txtCash->text, std::to_string(std::numeric_limits<int32_t>::max()));
}

// Each call builds its own scene, so the two runs share nothing but the seed.
TEST(LevelUp, SameSeedSameRewards) {
  auto rewards = [](uint64_t seed) {
    PlayScene s(seed);
    s.AddGui();
    std::vector<std::string> out;
    for (int i = 0; i < 5; ++i) {
      s.gui->LevelUpFunction();
      out.push_back(s.txtLevelUp->text);
    }
    return out;
  };
  EXPECT_EQ(rewards(42), rewards(42));
}

// Runs a second loss after a first one, so the cause, the text and the timing must all come from
// the later routine.
TEST(LevelFail, ShowsZeroAndOpensTheFailScreen) {
  PlayScene s;
  Currency(s.w).Set("coins", 75);
  s.AddGui();
  s.w.Frame();
  s.txtLevelFail->text = "?";
  s.w.Emit(LevelFailed{1, FailCause::PlayerBeaten});  // an earlier loss, shown first
  s.w.RunFrames(200);
  ASSERT_EQ(s.gui->failCause(), FailCause::PlayerBeaten);
  // The first loss left the window open and the countdown stopped. Both are put back, or the waits
  // below would be met at once and measure nothing.
  s.winLevelFail->SetActive(false);
  s.gui->gamePlayUI.timeStop = false;
  std::vector<std::pair<int64_t, int>> told;  // a failed level's reward of nothing is still told
  // Subscribed only after the first loss has run its course, so the list holds what the second one
  // tells.
  s.w.Subscribe<CashChanged>([&](const CashChanged& e) {
    if (e.reason == CashReason::Reward) told.emplace_back(e.amount, e.balance);
  });
  s.gui->StartRoutine(s.gui->ILevelFail(1));  // the time-out window's "No thanks"
  ASSERT_EQ(s.FramesUntil([&] { return s.gui->gamePlayUI.timeStop; }, 200), 90);
  // The 1 given to ILevelFail is its delay in seconds after the fixed 1.5 s wait, hence 60 more
  // frames.
  EXPECT_EQ(s.FramesUntil([&] { return s.winLevelFail->activeSelf(); }, 200), 60);
  EXPECT_EQ(s.gui->failCause(), FailCause::TimeUp);
  EXPECT_EQ(told, (std::vector<std::pair<int64_t, int>>{{0, 75}}));
  EXPECT_EQ(s.txtLevelFail->text, "0");
  EXPECT_EQ(GlobalHandler::SavedCash(s.w), 75);
  EXPECT_EQ(s.txtCash->text, "75");
}

// The routines stop the countdown even when the other outcome's screen is open; only the screen,
// the texts and the pay are withheld.
TEST(Outcomes, TheOpenScreenStopsTheOtherOutcome) {
  {
    SCOPED_TRACE("fail while the level-up screen is open");
    PlayScene s;
    s.AddGui();
    s.w.Frame();
    s.winLevelUp->SetActive(true);
    s.txtLevelFail->text = "?";
    s.gui->StartRoutine(s.gui->ILevelFail(0.5f));
    s.w.RunFrames(90);
    EXPECT_TRUE(s.gui->gamePlayUI.timeStop) << "the timer still stops";
    s.w.RunFrames(300);
    EXPECT_FALSE(s.winLevelFail->activeSelf());
    EXPECT_EQ(s.txtLevelFail->text, "?");
  }
  {
    SCOPED_TRACE("level up while the fail screen is open");
    PlayScene s;
    Currency(s.w).Set("coins", 10);
    s.AddGui();
    s.w.Frame();
    s.winLevelFail->SetActive(true);
    s.gui->StartRoutine(s.gui->ILevelUp(0.5f));
    // An unhindered win needs 90 + 30 + 90 = 210 frames to reach the rate prompt, so 600 leave
    // ample time for a wrong window to appear.
    s.w.RunFrames(600);
    EXPECT_TRUE(s.gui->gamePlayUI.timeStop);
    EXPECT_FALSE(s.winLevelUp->activeSelf());
    EXPECT_FALSE(s.winRate->activeSelf());
    EXPECT_EQ(GlobalHandler::SavedCash(s.w), 10);
  }
  {
    SCOPED_TRACE("LevelUpFunction while the fail screen is open");
    PlayScene s;
    Currency(s.w).Set("coins", 10);
    s.AddGui();
    s.w.Frame();
    s.winLevelFail->SetActive(true);
    // The prompt is open as it would be when its continue is pressed: the call still closes it,
    // but neither pays nor opens the level-up screen.
    s.winRate->SetActive(true);
    s.gui->LevelUpFunction();
    EXPECT_FALSE(s.winRate->activeSelf());
    EXPECT_FALSE(s.winLevelUp->activeSelf());
    EXPECT_EQ(GlobalHandler::SavedCash(s.w), 10);
  }
}

TEST(Outcomes, PauseStretchesTheRemainingWaits) {
  PlayScene s;
  s.AddGui();
  s.w.Frame();
  s.gui->StartRoutine(s.gui->ILevelFail(1));
  // Stops 30 frames into the first 90-frame wait, so the pause falls in the middle of it.
  s.w.RunFrames(30);
  s.gui->Pause();
  s.w.RunFrames(600);
  EXPECT_FALSE(s.winLevelFail->activeSelf()) << "10 s of pause are only 0.09 s of game time";
  s.gui->Resume();
  // 1 s of the first wait was left (less the crawl while paused), then the 1 s delay.
  int frames = s.FramesUntil([&] { return s.winLevelFail->activeSelf(); }, 400);
  // 60 frames of the first wait and 60 of the delay make 120. The 600 paused frames count as 600 *
  // 0.009 = 5.4 of them, which leaves about 115.
  EXPECT_NEAR(frames, 120 - 600 * 0.009, 2);
}

// The win is told and the controller destroyed with no frame in between. The 400 frames, over 6 s,
// give a payment left pending time to show up.
TEST(Outcomes, AWinToldAsTheControllerGoesPaysNothing) {
  PlayScene s;
  s.AddGui();
  s.w.Frame();
  s.w.Emit(LevelWon{2.5f});
  s.w.Destroy(&s.gui->gameObject());
  s.w.RunFrames(400);
  EXPECT_EQ(GlobalHandler::SavedCash(s.w), 0);
}

}  // namespace
}  // namespace recess
