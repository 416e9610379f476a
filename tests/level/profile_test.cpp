/*
 * Checks how the saved profile, the keeper that outlives scene loads and the level records behave
 * at their edges. Balances are written through GlobalHandler and read back through the Currency
 * and Prefs stores, or the other way round, so the key names and the limits are pinned along with
 * the values. Tests that need a clean profile build their own World, and the table tests build one
 * per case, because GamePlay::isChatEnd and the balances must start afresh. The dialogue tests
 * need a GamePlay in the World before the hook is called, since the flag is set only when there is
 * one to hear it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>

#include "level/game_play.h"
#include "level/dont_destroy.h"
#include "profile/global_handler.h"
#include "platform/storage/stores.h"

namespace recess {
namespace {

TEST(GlobalHandler, FreshProfileReadsZeroAndChangesAreWholeAmounts) {
  World w;
  EXPECT_EQ(GlobalHandler::LevelIndex(w), 0);
  EXPECT_EQ(GlobalHandler::PlayerIndex(w), 0);
  EXPECT_EQ(GlobalHandler::SavedCash(w), 0);
  EXPECT_EQ(GlobalHandler::SavedDiamond(w), 0);

  std::vector<std::pair<std::string, int64_t>> changes;
  w.AddEventListener([&](const EngineEvent& e) {
    // Both balances start at zero, so the 50 and the 3 collected here fit the amount changed as
    // well as the new balance.
    if (e.kind == EventKind::CurrencyChange) changes.emplace_back(e.text, e.value);
  });
  GlobalHandler::SetSavedCash(w, GlobalHandler::SavedCash(w) + 50);
  GlobalHandler::SetSavedDiamond(w, 3);
  GlobalHandler::SetLevelIndex(w, 4);
  EXPECT_EQ(Currency(w).Get("coins"), 50) << "cash lives under \"coins\"";
  EXPECT_EQ(Currency(w).Get("diamonds"), 3);
  EXPECT_EQ(Prefs(w).GetInt("CurrentLevel"), 4);
  GlobalHandler::SetPlayerIndex(w, 2);
  EXPECT_EQ(Prefs(w).GetInt("PlayerIndex"), 2) << "the player number lives under \"PlayerIndex\"";
  // Written past GlobalHandler on purpose: the next read must come from the store, not from a copy
  // kept by SetPlayerIndex.
  Prefs(w).SetInt("PlayerIndex", 3);
  EXPECT_EQ(GlobalHandler::PlayerIndex(w), 3);
  // Exactly two entries, in call order: setting the level or the player number raises no currency
  // event.
  EXPECT_EQ(changes, (std::vector<std::pair<std::string, int64_t>>{{"coins", 50}, {"diamonds", 3}}));
}

// A balance is held to the 32-bit range although the store takes 64 bits. For example, kMax - 10
// plus 258 would be kMax + 248 and ends at kMax, while 30 - 500 ends at 0. The floor at zero never
// lifts a debt: -20 with -5 taken off stays -20. A stored kMin * 4 is brought up to kMin before
// the 10 is added, hence kMin + 10.
TEST(GlobalHandler, CurrencyAdditionsSaturateAndNeverDeductBelowZero) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    int64_t stored;
    int64_t amount;
    int64_t expected;
  };
  const Case cases[] = {
      {"plain reward", 100, 50, 150},
      {"reward at the limit stays at the limit", kMax - 10, 258, kMax},
      {"huge amount", 5, std::numeric_limits<int64_t>::max() / 2, kMax},
      {"deduction", 100, -40, 60},
      {"deduction past zero stops at zero", 30, -500, 0},
      {"deduction from a negative balance leaves it", -20, -5, -20},
      {"reward on a negative balance", -20, 50, 30},
      {"huge deduction", kMax, std::numeric_limits<int64_t>::min() / 2, 0},
      {"stored below the 32-bit range", kMin * 4, 10, kMin + 10},
  };
  for (const Case& c : cases) {
    for (bool diamonds : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (diamonds ? " (diamonds)" : " (cash)"));
      World w;
      // Set directly, so that a case can start from a balance outside the 32-bit range.
      Currency(w).Set(diamonds ? "diamonds" : "coins", c.stored);
      int got = diamonds ? GlobalHandler::AddSavedDiamond(w, c.amount, CashReason::Purchase) : GlobalHandler::AddSavedCash(w, c.amount, CashReason::Purchase);
      EXPECT_EQ(got, c.expected);
      EXPECT_EQ(Currency(w).Get(diamonds ? "diamonds" : "coins"), c.expected) << "the store holds the balance returned";
      EXPECT_EQ(Currency(w).Get(diamonds ? "coins" : "diamonds"), 0) << "the other currency is untouched";
    }
  }
}

TEST(GlobalHandler, EachDialogueEndHookIsHeardByTheLevelController) {
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> call;
    // How many "End" lines the call must leave in the log: the keeper's hook writes one, the
    // profile's none.
    size_t endLines;
  };
  const Case cases[] = {
      {"the profile's hook", [](SceneObject& o) { TypeOf<GlobalHandler>().Call(*o.GetComponent<GlobalHandler>(), "DialogueEndFun"); }, 0},
      {"the keeper's hook", [](SceneObject& o) { o.GetComponent<DontDestroy>()->DialogueEndFun(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.log().SetEcho(false);
    // Both components sit on one object, so each case's call can look up the one it needs.
    auto& o = w.CreateObject("hooks");
    o.AddComponent<GlobalHandler>();
    o.AddComponent<DontDestroy>();
    w.CreateObject("level").AddComponent<GamePlay>();
    // In the second case this also shows that the flag set by the first has not carried over.
    EXPECT_FALSE(GamePlay::isChatEnd.get());
    TypeOf<GlobalHandler>().Call(*o.GetComponent<GlobalHandler>(), "DialogueStartFun");
    EXPECT_FALSE(GamePlay::isChatEnd.get()) << "the start hook changes nothing";
    c.call(o);
    EXPECT_TRUE(GamePlay::isChatEnd.get());
    EXPECT_EQ(w.log().Count("End"), c.endLines);
  }
}

TEST(GlobalHandler, AConversationEndingWithNoLevelControllerLeavesNothingForTheNextOne) {
  World w;
  w.log().SetEcho(false);
  auto& o = w.CreateObject("hooks");
  auto* g = o.AddComponent<GlobalHandler>();
  // There is no GamePlay yet, so the end of the conversation must be dropped, not remembered for
  // the controller created below.
  g->DialogueEndFun();
  EXPECT_FALSE(GamePlay::isChatEnd.get());
  w.CreateObject("level").AddComponent<GamePlay>();
  EXPECT_FALSE(GamePlay::isChatEnd.get()) << "a level that starts later has no conversation to answer";
}

// The event carries the amount asked for, not the part that could be applied: taking 100 from a
// balance of 40 is told as -100 with a balance of 0. Adding 0 is told as well, so a listener can't
// assume that the balance moved.
TEST(GlobalHandler, EveryBalanceChangeIsToldWithItsAmountAndReason) {
  World w;
  std::vector<std::tuple<std::string, int64_t, int, CashReason>> heard;
  w.Subscribe<CashChanged>([&](const CashChanged& e) { heard.emplace_back(e.currency, e.amount, e.balance, e.reason); });
  GlobalHandler::AddSavedCash(w, 40, CashReason::PickUp);
  GlobalHandler::AddSavedCash(w, -100, CashReason::Purchase);
  GlobalHandler::AddSavedDiamond(w, 3, CashReason::Race);
  GlobalHandler::AddSavedCash(w, 0, CashReason::Reward);
  using T = std::tuple<std::string, int64_t, int, CashReason>;
  EXPECT_EQ(heard, (std::vector<T>{T{"coins", 40, 40, CashReason::PickUp}, T{"coins", -100, 0, CashReason::Purchase},
                                   T{"diamonds", 3, 3, CashReason::Race}, T{"coins", 0, 0, CashReason::Reward}}));
}

TEST(DontDestroy, FirstInstanceSurvivesSceneLoadsAndLaterCopiesGo) {
  World w;
  w.RegisterScene("Menu", [](World& world) {
    world.CreateObject("Keep").AddComponent<DontDestroy>();
    world.CreateObject("scenery");
    return true;
  });
  w.LoadScene("Menu");
  w.Frame();
  Ref<DontDestroy> first = DontDestroy::ins.get();
  ASSERT_TRUE(first);
  // Each load builds another "Keep" with its own DontDestroy. The copy has to go and ins has to
  // stay on the first, or keepers would pile up with every return to the scene.
  for (int i = 0; i < 2; ++i) {
    w.LoadScene("Menu");
    w.Frame();
  }
  EXPECT_EQ(w.FindComponents<DontDestroy>().size(), 1u);
  EXPECT_EQ(DontDestroy::ins.ptr(), first.get());
  EXPECT_NE(w.Find("scenery"), nullptr);
}

TEST(Levels, NewRecordDefaults) {
  Levels l;
  EXPECT_EQ(l.lvlType, LevelType::_3D);
  EXPECT_EQ(l.lvlFun, LevelFunction::Fight);
  EXPECT_FLOAT_EQ(l.levelData.timeForLevel, 60);
  EXPECT_FALSE(l.showInstruction || l.levelData.isTimeBased || l.levelData.isStartCam || l.levelData.showDialogue ||
               l.levelData.levelUpOnFinishDialogue);
  EXPECT_FALSE(l.lvlObj || l.levelData.levelUpCam || l.levelData.otherObj);
  EXPECT_TRUE(l.levelData.lookAtObj.empty());
}

// levelIndex counts from 1: with three records, 3 gives levels[2], while 0, 4 and -2 give null, so
// callers must check the pointer.
TEST(Levels, CurrentRecordNeverReadsOutOfRange) {
  World w;
  auto* gp = w.CreateObject("gp").AddComponent<GamePlay>();
  gp->levels.resize(3);
  gp->levels[2].name = "third";
  struct Case {
    int number;
    const char* name;  // null: no record
  };
  for (Case c : {Case{3, "third"}, Case{0, nullptr}, Case{4, nullptr}, Case{-2, nullptr}}) {
    gp->levelIndex = c.number;
    Levels* l = gp->CurrentLevel();
    if (c.name) {
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->name, c.name);
    } else {
      EXPECT_EQ(l, nullptr) << c.number;
    }
  }
}

}  // namespace
}  // namespace recess
