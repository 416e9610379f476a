// The monkey on the bundled game: a stretch of random play where every check holds, and each
// check stopping the monkey, with the frame it broke in, when the game does what it guards
// against (made to happen here through the game's own operations at a chosen frame).

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/boot.h"
#include "app/input_script.h"
#include "app/monkey.h"
#include "profile/global_handler.h"
#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "progress/level_manger.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

constexpr uint64_t kSeed = 4;

struct MonkeyRun {
  TempDir dir;
  World w{testing::In(dir)};
  MonkeyRun() {
    w.log().SetEcho(false);
    EXPECT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
    EnableMonkey(w, kSeed);
  }
  Monkey& monkey() { return *MonkeyOf(w); }
  /// Frames until `frames` have run or the monkey stopped; `at` runs after each frame.
  void Play(uint64_t frames, const std::function<void(uint64_t)>& at = {}) {
    for (uint64_t f = 1; f <= frames && !monkey().broken(); ++f) {
      w.Frame();
      if (at) at(w.time().frameCount());
    }
  }
};

TEST(Monkey, PlaysAtRandomThroughTheInputModuleAndEveryCheckHolds) {
  MonkeyRun r;
  r.Play(20000);
  const Monkey& m = r.monkey();
  ASSERT_FALSE(m.broken()) << "frame " << m.broken()->frame << ": " << m.broken()->what;
  const auto& f = m.figures();
  EXPECT_EQ(f.frames, 20000u);
  EXPECT_GT(f.taps, 200u);
  EXPECT_GT(f.keys, 200u);
  EXPECT_GT(f.levelsStarted, 2u) << "it gets from the menu into a level";
  EXPECT_GT(f.menuReturns, 2u) << "and back";
  // What it gave is an input script that reads back command for command.
  const auto script = ParseInputScript(m.script(), "monkey");
  ASSERT_EQ(script.error, "");
  size_t lines = 0;
  for (char c : m.script()) lines += c == '\n';
  EXPECT_EQ(lines, f.commands);
  EXPECT_GE(script.commands.size(), lines) << "every line one command (a tap: two)";
  // Every kind of input reaches the input module.
  for (const char* kind : {" press ", " release ", " pointer 0 ", " pointer 1 ", " background", " foreground",
                           " focus lost", " focus gained", " press escape"})
    EXPECT_NE(m.script().find(kind), std::string::npos) << kind;
}

// The same seed gives the same input.
TEST(Monkey, ASeedGivesTheSameInput) {
  // One world at a time: the game's single-instance slots belong to the running world.
  auto play = [] {
    MonkeyRun r;
    r.Play(3000);
    return r.monkey().script();
  };
  const std::string first = play();
  EXPECT_EQ(play(), first);
  EXPECT_FALSE(first.empty());
}

// An opaque panel over the whole screen with nothing on it to press.
void CoverTheScreen(World& w) {
  SceneObject& root = w.CreateObject("Cover");
  auto* canvas = root.AddComponent<Canvas>();
  canvas->referenceResolution = {1280, 720, 0};
  canvas->sortingOrder = 30000;
  root.AddComponent<RectTransform>();
  SceneObject& panel = w.CreateObject("Black", &root);
  auto* rt = panel.AddComponent<RectTransform>();
  rt->anchorMin = {0, 0, 0};
  rt->anchorMax = {1, 1, 0};
  rt->sizeDelta = {0, 0, 0};
  panel.AddComponent<Image>()->color = Color::Black();
}

struct Fault {
  const char* name;
  std::function<void(World&)> make;  ///< done after frame kAt
  const char* says;                  ///< part of what the monkey reports
  uint64_t within;                   ///< frames after kAt it has to notice in
};
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }
constexpr uint64_t kAt = 240;  // in the menu, the first scene built
class MonkeyNotices : public ::testing::TestWithParam<Fault> {};

TEST_P(MonkeyNotices, AndStopsWithTheFrame) {
  const Fault& fault = GetParam();
  MonkeyRun r;
  r.Play(kAt);
  ASSERT_FALSE(r.monkey().broken()) << r.monkey().broken()->what;
  ASSERT_EQ(r.w.activeSceneName(), "Menu");
  fault.make(r.w);
  r.Play(fault.within + 1);
  const auto& broken = r.monkey().broken();
  ASSERT_TRUE(broken) << "nothing noticed in " << fault.within << " frames";
  EXPECT_GE(broken->frame, kAt);
  EXPECT_LE(broken->frame, kAt + fault.within);
  EXPECT_THAT(broken->what, HasSubstr(fault.says));
  // It stops there: no input after the frame it broke in.
  const std::string& script = r.monkey().script();
  const auto last = script.rfind('\n', script.size() - 2);
  EXPECT_LE(std::stoull(script.substr(last == std::string::npos ? 0 : last + 1)), broken->frame + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MonkeyNotices,
    ::testing::Values(
        Fault{"TroubleLine", [](World& w) { w.log().Write("ui: Button action 0 skipped: target gone"); },
              "a trouble line (null reference)", 1},
        Fault{"CashFromNowhere", [](World& w) { GlobalHandler::AddSavedCash(w, 10, CashReason::PickUp); }, "coins changed by 10", 3},
        Fault{"DiamondsFromNowhere", [](World& w) { GlobalHandler::AddSavedDiamond(w, 3, CashReason::PickUp); }, "diamonds changed by 3",
              3},
        Fault{"RewardInTheMenu",
              [](World& w) {
                GlobalHandler::AddSavedCash(w, 200, CashReason::Reward);
                w.Emit({EventKind::LevelOutcome, "", 3, LevelOutcome::Up});
              },
              "level 3 was won outside its level", 1},
        Fault{"UnlockWithoutNext",
              [](World&) {
                LevelManger* m = LevelManger::ins.ptr();
                ASSERT_NE(m, nullptr);
                m->Levels.at(1) = true;
              },
              "unlocked without Next after a won level", 1},
        Fault{"ADeadEnd", CoverTheScreen, "a dead end in scene Menu",
              Monkey::kStallFrames + 40 * Monkey::kProbeFrames}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether something is still happening is judged by what can be seen: a counter running on
// under the cover does not make a way out, one running on top of it shows that the game is
// still going.
TEST(MonkeyNotices, ADeadEndByWhatIsSeen) {
  for (bool onTop : {false, true}) {
    SCOPED_TRACE(onTop ? "a counter on the cover" : "a counter under the cover");
    MonkeyRun r;
    r.Play(kAt);
    SceneObject* counterRoot = nullptr;
    Text* counter = nullptr;
    if (!onTop) {
      SceneObject& root = r.w.CreateObject("Counter");
      root.AddComponent<Canvas>()->referenceResolution = {1280, 720, 0};
      root.AddComponent<RectTransform>();
      counterRoot = &root;
    }
    CoverTheScreen(r.w);
    SceneObject& holder = r.w.CreateObject("Count", counterRoot ? counterRoot : r.w.Find("Cover"));
    holder.AddComponent<RectTransform>();
    counter = holder.AddComponent<Text>();
    r.Play(Monkey::kStallFrames + 10 * Monkey::kProbeFrames, [&](uint64_t frame) { counter->text = std::to_string(frame); });
    if (onTop) {
      EXPECT_FALSE(r.monkey().broken()) << r.monkey().broken()->what;
    } else {
      ASSERT_TRUE(r.monkey().broken());
      EXPECT_THAT(r.monkey().broken()->what, HasSubstr("a dead end"));
    }
  }
}

// The first thing found is the one reported.
TEST(MonkeyNotices, TheFirstBrokenCheckIsTheOneReported) {
  MonkeyRun r;
  r.Play(kAt);
  r.w.Emit({EventKind::LevelOutcome, "", 3, LevelOutcome::Up});
  r.w.Emit({EventKind::LevelOutcome, "", 4, LevelOutcome::Up});
  r.w.log().Write("ui: first action 0 skipped: target gone");
  r.Play(10);
  ASSERT_TRUE(r.monkey().broken());
  EXPECT_THAT(r.monkey().broken()->what, HasSubstr("level 3 was won outside its level"));
  EXPECT_EQ(r.monkey().broken()->frame, kAt);
}

// A way out that only one of the tries finds: the cover goes away on Escape, or on a press of
// the one button on it. Before the monkey stalls neither does anything, so that its own random
// Escapes and taps cannot open the way before it looks for one.
TEST(MonkeyNotices, AWayOutIsFoundByEachTry) {
  for (bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "only Escape leads out" : "only the button leads out");
    MonkeyRun r;
    r.Play(kAt);
    CoverTheScreen(r.w);
    SceneObject* cover = r.w.Find("Cover");
    bool opened = false;
    uint64_t stalledAt = 0, openedAt = 0;
    auto open = [&] {
      if (opened || r.monkey().figures().stalls == 0) return;
      opened = true;
      openedAt = r.w.time().frameCount();
      r.w.Destroy(cover);
    };
    if (!byEscape) {
      SceneObject& b = r.w.CreateObject("Door", r.w.Find("Black"));
      b.AddComponent<RectTransform>();
      b.AddComponent<Image>();
      b.AddComponent<Button>()->AddListener(open);
    }
    r.Play(Monkey::kStallFrames + 4 * Monkey::kProbeFrames, [&](uint64_t frame) {
      if (!stalledAt && r.monkey().figures().stalls > 0) stalledAt = frame;
      if (byEscape && r.w.Get<Input>().GetKey("escape")) open();
    });
    EXPECT_TRUE(opened) << "the monkey never tried it";
    // Escape is the first try, the buttons follow in turn.
    if (byEscape) {
      EXPECT_LE(openedAt, stalledAt + Monkey::kProbeFrames + 2);
    }
    EXPECT_FALSE(r.monkey().broken()) << r.monkey().broken()->what;
    EXPECT_EQ(r.monkey().figures().stalls, 1u);
  }
}

// The stall is 600 quiet frames: the cover is lifted after 599 of them, or after 600.
TEST(MonkeyNotices, AStallIsSixHundredQuietFrames) {
  for (uint64_t quiet : {Monkey::kStallFrames - 1, Monkey::kStallFrames}) {
    SCOPED_TRACE(quiet);
    MonkeyRun r;
    r.Play(kAt);
    CoverTheScreen(r.w);
    r.Play(1);  // the cover is on screen from here
    const uint64_t from = r.w.time().frameCount();
    const uint64_t stallsBefore = r.monkey().figures().stalls;
    r.Play(quiet);
    ASSERT_EQ(r.w.time().frameCount(), from + quiet);
    EXPECT_EQ(r.monkey().figures().stalls - stallsBefore, quiet < Monkey::kStallFrames ? 0u : 1u);
  }
}

// A level unlocks only in the frame a press of Next lands in, after the level was won: either
// alone is flagged. The cover's one button is named as the game's Next is and unlocks the next
// level when pressed; the monkey goes for it by itself.
TEST(MonkeyNotices, AnUnlockNeedsAWinAndNext) {
  struct Case {
    const char* name;
    bool win, next;
  };
  for (const Case& c : {Case{"a win and Next", true, true}, Case{"Next without a win", false, true},
                        Case{"a win without Next", true, false}}) {
    SCOPED_TRACE(c.name);
    MonkeyRun r;
    r.Play(kAt);
    ASSERT_TRUE(r.w.LoadScene("School"));
    r.Play(5);
    ASSERT_EQ(r.w.activeSceneName(), "School");
    ASSERT_FALSE(r.monkey().broken()) << r.monkey().broken()->what;
    LevelManger* m = LevelManger::ins.ptr();
    ASSERT_NE(m, nullptr);
    const auto at = static_cast<size_t>(std::count(m->Levels.begin(), m->Levels.end(), true));
    ASSERT_LT(at, m->Levels.size());
    if (c.win) r.w.Emit({EventKind::LevelOutcome, "", static_cast<int>(at), LevelOutcome::Up});
    CoverTheScreen(r.w);
    bool unlocked = false;
    auto unlock = [&] {
      if (unlocked) return;
      unlocked = true;
      m->Levels.at(at) = true;
    };
    SceneObject& b = r.w.CreateObject(c.next ? "NextButton" : "OtherButton", r.w.Find("Black"));
    b.AddComponent<RectTransform>();
    b.AddComponent<Image>();
    b.AddComponent<Button>()->AddListener(unlock);
    r.Play(Monkey::kStallFrames, [&](uint64_t) {
      // Without Next, the unlock comes from elsewhere once the button was pressed.
      if (!c.next && unlocked) m->Levels.at(at) = true;
    });
    ASSERT_TRUE(unlocked) << "the monkey never pressed the button";
    if (c.win && c.next) {
      EXPECT_FALSE(r.monkey().broken()) << r.monkey().broken()->what;
    } else {
      ASSERT_TRUE(r.monkey().broken());
      EXPECT_THAT(r.monkey().broken()->what, HasSubstr("unlocked without Next after a won level"));
    }
  }
}

// One more object kept across scenes at the second return to the menu than at the first.
TEST(MonkeyNotices, AnObjectKeptAcrossScenesThatWasNotThereBefore) {
  MonkeyRun r;
  bool added = false;
  r.Play(60000, [&](uint64_t) {
    if (added || r.monkey().figures().menuReturns != 1) return;
    r.w.MarkPersistent(r.w.CreateObject("Leftover"));
    added = true;
  });
  ASSERT_TRUE(added) << "the monkey never came back to the menu";
  ASSERT_TRUE(r.monkey().broken());
  EXPECT_THAT(r.monkey().broken()->what, HasSubstr("objects kept across scenes"));
  EXPECT_EQ(r.monkey().figures().menuReturns, 2u);
}

}  // namespace
}  // namespace recess
