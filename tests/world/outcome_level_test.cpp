// An outcome belongs to the level it was started for. The death handler's level-up and
// level-fail routines run on the persistent UI controller (so a win outlives the body that
// started it); leaving the level, restarting it or switching its scene during their waits must
// end them there: nothing paid, no outcome, no window in the menu or in the fresh level.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/packages/melee.h"
#include "platform/storage/stores.h"
#include "tests/support/play_fixture.h"
#include "world/death_handler.h"

namespace recess {
namespace {

using test::PlayScene;

constexpr int kFps = 60;
constexpr int kCashAtStart = 1000;

struct Outcome {
  LevelOutcome outcome;
  std::string scene;
};

// The persistent UI over a level scene "School" (level `level` of three, one bully to beat),
// built afresh each time the scene loads, and a "Menu".
struct LevelRunScene : PlayScene {
  DeathHandler* bully = nullptr;
  DeathHandler* me = nullptr;  ///< the player's death handling
  int schoolBuilds = 0;
  std::vector<Outcome> outcomes;

  explicit LevelRunScene(int level = 2) {
    Currency(w).Set("coins", kCashAtStart);
    w.RegisterScene("Menu", [](World&) { return true; });
    w.RegisterScene("School", [this, level](World&) {
      ++schoolBuilds;
      std::vector<Levels> levels = {Level("L1"), Level("L2"), Level("L3")};
      for (Levels& l : levels) l.levelData.totalEnemies = 1;
      AddGamePlay(levels, level);
      bully = &Character("bully_1", "Enemy");
      me = &Character("me", "Player");
      return true;
    });
    AddGui();
    w.MarkPersistent(gui->gameObject());
    w.AddEventListener([this](const EngineEvent& e) {
      if (e.kind == EventKind::LevelOutcome) outcomes.push_back({e.outcome, w.activeSceneName()});
    });
    w.LoadScene("School");
    EXPECT_GT(FramesUntil([&] { return Playing(); }, 400), 0);
  }

  DeathHandler& Character(const std::string& name, const std::string& tag) {
    SceneObject& o = w.CreateObject(name);
    o.SetTag(tag);
    o.AddComponent<MeleeInput>();
    return *o.AddComponent<DeathHandler>();
  }

  int Cash() { return GlobalHandler::SavedCash(w); }
  bool AnOutcomeWindowOpen() const {
    return winLevelUp->activeSelf() || winRate->activeSelf() || winLevelFail->activeSelf();
  }
};

// Frames from a death to its outcome's window, in a level left alone.
int FramesToOutcome(bool playerDies) {
  LevelRunScene s;
  (playerDies ? s.me : s.bully)->TakeDamage(500);
  return s.FramesUntil([&] { return s.AnOutcomeWindowOpen(); }, 600);
}

TEST(OutcomeLevel, LeavingRestartingOrSwitchingTheLevelDuringTheWaitEndsTheOutcome) {
  const int toWin = FramesToOutcome(false);
  const int toFail = FramesToOutcome(true);
  ASSERT_NEAR(toWin, (1.5 + 2.5) * kFps, 2);
  ASSERT_NEAR(toFail, (1.5 + 1.0) * kFps, 2);

  struct Case {
    const char* name;
    bool playerDies;
    int after;  ///< frames after the death
    std::function<void(LevelRunScene&)> act;
    bool outcome;  ///< the outcome still comes
    const char* scene;
  };
  auto pauseThen = [](void (GUIHandler::*op)()) {
    return [op](LevelRunScene& s) {
      s.gui->Pause();
      s.w.RunFrames(20);
      (s.gui->*op)();
    };
  };
  const Case cases[] = {
      {"left alone", false, kFps, [](LevelRunScene&) {}, true, "School"},
      {"paused and resumed", false, kFps, pauseThen(&GUIHandler::Resume), true, "School"},
      {"pause, Home", false, kFps, pauseThen(&GUIHandler::Home), false, "Menu"},
      {"pause, Restart", false, kFps, pauseThen(&GUIHandler::Restart), false, "School"},
      {"Home in the frame the reward falls due", false, toWin - 1, [](LevelRunScene& s) { s.gui->Home(); }, false,
       "Menu"},
      {"Restart in the frame the reward falls due", false, toWin - 1,
       [](LevelRunScene& s) { s.gui->Restart(); }, false, "School"},
      {"a scene action loads the menu", false, kFps, [](LevelRunScene& s) { s.gui->SceneLoadFun("Menu"); }, false,
       "Menu"},
      {"a scene action loads the menu in the frame the reward falls due", false, toWin - 1,
       [](LevelRunScene& s) { s.gui->SceneLoadFun("Menu"); }, false, "Menu"},
      {"the scene switched under it", false, kFps, [](LevelRunScene& s) { s.w.LoadScene("Menu"); }, false, "Menu"},
      {"player dead, left alone", true, kFps / 2, [](LevelRunScene&) {}, true, "School"},
      {"player dead, Restart", true, kFps / 2, [](LevelRunScene& s) { s.gui->Restart(); }, false, "School"},
      {"player dead, pause, Home", true, 2 * kFps, pauseThen(&GUIHandler::Home), false, "Menu"},
      {"player dead, Restart in the frame the fail falls due", true, toFail - 1,
       [](LevelRunScene& s) { s.gui->Restart(); }, false, "School"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelRunScene s;
    (c.playerDies ? s.me : s.bully)->TakeDamage(500);
    s.w.RunFrames(c.after);
    c.act(s);
    s.w.RunFrames(10 * kFps);
    EXPECT_EQ(s.w.activeSceneName(), c.scene);
    if (!c.outcome) {
      EXPECT_TRUE(s.outcomes.empty()) << s.outcomes.size() << " outcome(s), the first in " << s.outcomes.front().scene;
      EXPECT_EQ(s.Cash(), kCashAtStart) << "nothing paid";
      EXPECT_FALSE(s.AnOutcomeWindowOpen());
      continue;
    }
    ASSERT_EQ(s.outcomes.size(), 1u);
    EXPECT_EQ(s.outcomes[0].outcome, c.playerDies ? LevelOutcome::Fail : LevelOutcome::Up);
    EXPECT_EQ(s.outcomes[0].scene, "School");
    EXPECT_TRUE(c.playerDies ? s.winLevelFail->activeSelf() : s.winLevelUp->activeSelf());
    EXPECT_EQ(s.Cash() > kCashAtStart, !c.playerDies);
  }
}

// The level restarted during an outcome's wait is a level of its own: the old outcome stops
// no timer in it, and won in its turn it pays once.
TEST(OutcomeLevel, TheRestartedLevelIsPlayedWonAndPaidOnItsOwn) {
  for (bool playerDies : {false, true}) {
    SCOPED_TRACE(playerDies ? "restarted after the player's fall" : "restarted after the last bully's");
    LevelRunScene s;
    (playerDies ? s.me : s.bully)->TakeDamage(500);
    s.w.RunFrames(kFps / 2);
    s.gui->Restart();
    s.w.Frame();
    ASSERT_EQ(s.schoolBuilds, 2);
    // The fresh level's timer runs from the instructions' OK, before the old outcome's first
    // wait (1.5 s after the death) would have stopped it.
    const int toPlay = s.FramesUntil([&] { return s.Playing(); }, kFps);
    ASSERT_NE(toPlay, -1);
    ASSERT_LT(kFps / 2 + 1 + toPlay, 1.5 * kFps);
    s.gui->OKIns();
    s.w.RunFrames(5 * kFps);
    EXPECT_FALSE(s.gui->gamePlayUI.timeStop) << "the old outcome stopped no timer in the fresh level";
    EXPECT_TRUE(s.outcomes.empty());
    if (playerDies) continue;
    s.bully->TakeDamage(500);  // the fresh level's own bully
    s.w.RunFrames(5 * kFps);
    ASSERT_EQ(s.outcomes.size(), 1u);
    EXPECT_EQ(s.outcomes[0].outcome, LevelOutcome::Up);
    EXPECT_TRUE(s.winLevelUp->activeSelf());
    const int reward = s.Cash() - kCashAtStart;
    EXPECT_GE(reward, 159);
    EXPECT_LE(reward, 258);
    EXPECT_EQ(s.txtLevelUp->text, std::to_string(reward));
  }
}

// On a rate level the prompt comes 1.5 s after the fanfare; a level left in between does not
// get it, in the menu or in the fresh level.
TEST(OutcomeLevel, ARatePromptDueAfterTheLevelWasLeftIsNotShown) {
  for (void (GUIHandler::*leave)() : {&GUIHandler::Home, &GUIHandler::Restart}) {
    SCOPED_TRACE(leave == &GUIHandler::Home ? "Home" : "Restart");
    LevelRunScene s(3);
    s.bully->TakeDamage(500);
    s.w.RunFrames(static_cast<int>((1.5 + 2.5 + 0.5) * kFps));  // the fanfare has played
    ASSERT_FALSE(s.winRate->activeSelf());
    (s.gui->*leave)();
    s.w.RunFrames(5 * kFps);
    EXPECT_FALSE(s.winRate->activeSelf());
    EXPECT_EQ(s.Cash(), kCashAtStart);
  }
}

// Next leaves a won level: a second level-up still due for it (another death while the count
// stood at the target) shows nothing in the menu, even when it falls due in Next's own frame.
TEST(OutcomeLevel, NextEndsWhatIsStillDueForTheWonLevel) {
  // The won level left alone: the thug's death brings the level-up window back.
  auto won = [] {
    auto s = std::make_unique<LevelRunScene>();
    s->bully->TakeDamage(500);
    EXPECT_NE(s->FramesUntil([&] { return s->winLevelUp->activeSelf(); }, 600), -1);
    s->winLevelUp->SetActive(false);  // the Next button's own scene action
    s->Character("thug", "Enemy").TakeDamage(500);  // the count still stands at the target
    return s;
  };
  const int dueAfter = won()->FramesUntil([] { return GUIHandler::ins->gamePlayUI.winLevelUp->activeSelf(); }, 600);
  ASSERT_NE(dueAfter, -1);
  auto played = won();
  LevelRunScene& s = *played;
  const int paid = s.Cash();
  s.w.RunFrames(dueAfter - 1);
  s.gui->Next();
  s.w.RunFrames(5 * kFps);
  EXPECT_EQ(s.w.activeSceneName(), "Menu");
  EXPECT_FALSE(s.AnOutcomeWindowOpen());
  EXPECT_EQ(s.Cash(), paid);
  EXPECT_EQ(s.outcomes.size(), 1u);
}

// A level-up or level-fail started while no level is played (between two levels) is not for
// the level that starts next.
TEST(OutcomeLevel, AnOutcomeStartedBetweenLevelsDoesNotReachTheNextLevel) {
  LevelRunScene s;
  s.gui->Home();
  s.w.Frame();
  ASSERT_EQ(s.w.activeSceneName(), "Menu");
  s.gui->StartRoutine(s.gui->ILevelFail(1));
  s.w.LoadScene("School");
  s.w.RunFrames(5 * kFps);
  EXPECT_EQ(s.w.activeSceneName(), "School");
  EXPECT_TRUE(s.outcomes.empty());
  EXPECT_FALSE(s.winLevelFail->activeSelf());
}

// A win on screen keeps working after its routine has ended: on a rate level the prompt's
// continue pays, for the level being played.
TEST(OutcomeLevel, ARatePromptOnScreenStillPaysThroughItsContinue) {
  LevelRunScene s(3);
  s.bully->TakeDamage(500);
  ASSERT_NE(s.FramesUntil([&] { return s.winRate->activeSelf(); }, 600), -1);
  s.w.RunFrames(kFps);
  EXPECT_EQ(s.Cash(), kCashAtStart) << "nothing before the continue";
  s.gui->LevelUpFunction();  // the prompt's continue
  EXPECT_GE(s.Cash(), kCashAtStart + 159);
  EXPECT_TRUE(s.winLevelUp->activeSelf());
  ASSERT_EQ(s.outcomes.size(), 1u);
  EXPECT_EQ(s.outcomes[0].scene, "School");
}

}  // namespace
}  // namespace recess
