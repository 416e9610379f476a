// The small texts windows write as they come up: the fail window's reason, the mission
// window's tip for the level being started, and the note beside a Swap that had nothing to swap.

#include <gtest/gtest.h>

#include "platform/packages/actions.h"
#include "platform/storage/stores.h"
#include "tests/support/play_fixture.h"
#include "ui/item_keys.h"
#include "ui/screen_notes.h"

namespace recess {
namespace {

using test::PlayScene;

// The fail window carries a reason line; each way of losing a level names its own cause, and
// a later loss says its own cause, not the first one's.
TEST(FailReason, TheFailWindowSaysWhyTheLevelWasLost) {
  PlayScene s;
  s.AddGui();
  auto* reason = s.w.CreateObject("Reason", s.winLevelFail).AddComponent<FailReason>();
  auto* line = reason->gameObject().AddComponent<Text>();
  reason->timeUp = "time";
  reason->playerBeaten = "you";
  reason->friendBeaten = "friend";
  reason->carFirst = "bus";
  s.w.Frame();
  struct Case {
    FailCause cause;
    const char* says;
  };
  for (Case c : {Case{FailCause::PlayerBeaten, "you"}, Case{FailCause::CarFirst, "bus"},
                 Case{FailCause::FriendBeaten, "friend"}, Case{FailCause::TimeUp, "time"}}) {
    SCOPED_TRACE(c.says);
    s.winLevelFail->SetActive(false);
    s.gui->gamePlayUI.timeStop = false;
    line->SetText("?");
    s.w.Emit(LevelFailed{0.5f, c.cause});
    ASSERT_GT(s.FramesUntil([&] { return s.winLevelFail->activeSelf(); }, 400), 0);
    EXPECT_EQ(line->text, c.says);
  }
}

// The tip line shows the tip of the level being started, read as its window opens; a level
// beyond the list (or one without a tip) shows none rather than the last level's.
TEST(LevelTip, TheMissionWindowShowsTheTipOfTheLevelStarted) {
  PlayScene s;
  s.AddGui();
  auto* tip = s.w.CreateObject("Hint", s.winInstructions).AddComponent<LevelTip>();
  auto* line = tip->gameObject().AddComponent<Text>();
  tip->tips = {"one", "", "three"};
  // A tip line authored without its text has nothing to write into, and opens quietly.
  s.w.CreateObject("Bare", s.winInstructions).AddComponent<LevelTip>()->tips = {"one"};
  s.w.Frame();
  struct Case {
    int level;
    const char* says;
  };
  for (Case c : {Case{3, "three"}, Case{1, "one"}, Case{2, ""}, Case{3, "three"}, Case{4, ""}, Case{0, ""}}) {
    SCOPED_TRACE(c.level);
    s.winInstructions->SetActive(false);
    GlobalHandler::SetLevelIndex(s.w, c.level);
    s.winInstructions->SetActive(true);
    EXPECT_EQ(line->text, c.says);
  }
}

// A Swap press with no weapon of the weapon categories equipped brings the note up for a while;
// one with a weapon equipped (or a hat only, which Swap does not cycle) behaves accordingly.
struct SwapScene : PlayScene {
  SwapHint* hint = nullptr;
  OnScreenButton* swap = nullptr;
  SceneObject* note = nullptr;

  SwapScene() {
    AddGui();
    gui->inventory.itemsData = {MakeCategoryOf("Gloves", 1, {"Old", "Bracers"}), MakeCategoryOf("Hats", 4, {"Cap"})};
    SceneObject& b = w.CreateObject("Swap", winControls);
    b.AddComponent<Button>();
    swap = b.AddComponent<OnScreenButton>();
    note = &w.CreateObject("Why", &b);
    hint = b.AddComponent<SwapHint>();
    hint->categories = {1, 2, 3};
    hint->note = Ref<SceneObject>(note);
    hint->showFor = 2;
    winControls->SetActive(true);
    w.Frame();
  }
  static Inventory::ItemsData MakeCategoryOf(const std::string& name, int id, std::vector<std::string> items) {
    Inventory::ItemsData c;
    c.name = name;
    c.ID = id;
    int n = 0;
    for (auto& i : items) {
      Inventory::ItemsData::ItemsDetail d;
      d.name = i;
      d.ID = ++n;
      c.itemsDetails.push_back(d);
    }
    return c;
  }
  void Press() {
    swap->Press();
    w.Frame();
  }
};

TEST(SwapHint, SwapWithNothingToSwapSaysWhyForAWhile) {
  SwapScene s;
  EXPECT_FALSE(s.note->activeSelf()) << "no press yet";
  Prefs(s.w).SetInt(item_keys::Equip(4, 1), 1);  // a hat is no weapon
  s.Press();
  EXPECT_TRUE(s.note->activeSelf());
  s.w.RunFrames(90);
  EXPECT_TRUE(s.note->activeSelf()) << "still up after 1.5 s";
  s.w.RunFrames(31);
  EXPECT_FALSE(s.note->activeSelf()) << "gone after 2 s";

  s.Press();
  ASSERT_TRUE(s.note->activeSelf());
  Prefs(s.w).SetInt(item_keys::Equip(1, 2), 1);  // a glove equipped: Swap has something to cycle
  s.Press();
  EXPECT_FALSE(s.note->activeSelf()) << "a press that swaps takes the note away";
  s.w.RunFrames(200);
  EXPECT_FALSE(s.note->activeSelf());
  s.Press();
  EXPECT_FALSE(s.note->activeSelf());
}

}  // namespace
}  // namespace recess
