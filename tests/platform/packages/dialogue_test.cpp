/*
 * Drives Conversation through a World and checks that its lines move on by tap, key, timer or a
 * direct Advance() call. The fixture hides the box at first, and most tests start the conversation
 * by showing it, then run frames so that it sees input or time. The two end actions bump recorders
 * on a and b, which append to the shared calls list, so that list shows whether, how often and in
 * what order the end ran. The last tests check the DialogueManager, which appears when a
 * conversation wakes and reports the one on screen.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/packages/dialogue.h"
#include "platform/ui/widgets.h"
#include "tests/support/recorder.h"

namespace recess::test {
namespace {

using Lines = std::vector<std::string>;

struct DialogueTest : ::testing::Test {
  Lines calls;
  World w;
  SceneObject& a = w.CreateObject("a");
  SceneObject& b = w.CreateObject("b");

  void SetUp() override {
    AddRecorder(a, calls);
    AddRecorder(b, calls);
  }

  /// A hidden dialogue box with three lines and two end actions.
  Conversation* MakeConversation(float lineTime = 0, std::string name = "box") {
    w.BeginBatch();
    auto& box = w.CreateObject(std::move(name));
    // Hidden before the Conversation is added, so the component does not wake until a test shows
    // the box. The manager test depends on this.
    box.SetActive(false);
    auto* c = box.AddComponent<Conversation>();
    c->lines = {{"Teacher", "Sit down."}, {"Kid", "But..."}, {"Teacher", "Now."}};
    c->lineTime = lineTime;
    c->onDialogueEnd = {UiAction::Call(a, "Bump"), UiAction::Call(b, "Bump")};
    w.EndBatch();
    return c;
  }
  void Tap() { w.Get<Input>().Tap({100, 100, 0}); }
};

TEST_F(DialogueTest, TapsWalkThroughTheLinesThenTheEndRunsOnce) {
  Conversation* c = MakeConversation();
  SceneObject& box = c->gameObject();
  box.SetActive(true);
  w.Frame();
  ASSERT_TRUE(c->isRunning());
  EXPECT_EQ(c->speaker(), "Teacher");
  EXPECT_EQ(c->text(), "Sit down.");

  Tap();
  w.Frame();
  EXPECT_EQ(c->text(), "But...");
  w.Get<Input>().Press("space");
  w.Frame();
  EXPECT_EQ(c->text(), "Now.");
  // Space has not been released since the Press above, so this frame sees it still held.
  w.Frame();
  EXPECT_EQ(c->text(), "Now.") << "a held key is not a new tap";
  EXPECT_TRUE(calls.empty());

  Tap();
  w.Frame();
  EXPECT_FALSE(c->isRunning());
  EXPECT_EQ(calls, (Lines{"a:bump", "b:bump"}));
  EXPECT_FALSE(box.activeSelf()) << "a finished dialogue hides its box";

  Tap();
  w.RunFrames(3);
  // Calls Advance() directly as well, so a finished conversation is shown to ignore both input and
  // code.
  c->Advance();
  EXPECT_EQ(calls.size(), 2u) << "end actions run once";
  EXPECT_EQ(c->timesEnded(), 1);
}

TEST_F(DialogueTest, LinesMoveOnByThemselvesAfterTheLineTime) {
  Conversation* c = MakeConversation(0.5f);
  c->gameObject().SetActive(true);
  struct Check {
    double at;  ///< seconds since shown
    int line;
  };
  const Check checks[] = {{0.45, 0}, {0.55, 1}, {0.95, 1}, {1.05, 2}, {1.45, 2}};
  double t = 0;
  for (const Check& k : checks) {
    SCOPED_TRACE(k.at);
    // Runs only the time since the previous check, because k.at counts from when the box was
    // shown.
    w.RunSeconds(k.at - t);
    t = k.at;
    EXPECT_EQ(c->lineIndex(), k.line);
    EXPECT_TRUE(calls.empty());
  }
  // Goes from 1.45 to 1.55 s, past the 1.5 s at which the third line runs out.
  w.RunSeconds(0.1);
  EXPECT_FALSE(c->isRunning());
  w.RunSeconds(2);
  EXPECT_EQ(calls, (Lines{"a:bump", "b:bump"}));
}

TEST_F(DialogueTest, TapThatOpensTheDialogueDoesNotSkipItsFirstLine) {
  Conversation* c = MakeConversation();
  auto* button = w.CreateObject("talk").AddComponent<Button>();
  button->onClick = {UiAction::Show(c->gameObject(), true)};
  Tap();  // the front-end feeds the press and clicks the button it hit
  // The click shows the box while the press is still waiting for the next frame, so one frame
  // holds both the opening and its tap.
  button->Click();
  w.Frame();
  EXPECT_EQ(c->lineIndex(), 0);
  Tap();
  w.Frame();
  EXPECT_EQ(c->lineIndex(), 1);
}

TEST_F(DialogueTest, HidingMidwayStopsWithoutTheEndAndShowingRestarts) {
  Conversation* c = MakeConversation();
  c->gameObject().SetActive(true);
  w.Frame();
  Tap();
  w.Frame();
  ASSERT_EQ(c->lineIndex(), 1);
  c->gameObject().SetActive(false);
  EXPECT_FALSE(c->isRunning());
  EXPECT_TRUE(calls.empty());
  c->gameObject().SetActive(true);
  // Checked with no frame in between: showing the box resets the index at once.
  EXPECT_EQ(c->lineIndex(), 0);
  for (int i = 0; i < 3; ++i) c->Advance();
  EXPECT_EQ(calls, (Lines{"a:bump", "b:bump"}));
}

TEST_F(DialogueTest, TriggerStartsItsConversation) {
  Conversation* c = MakeConversation();
  c->startOnShow = false;
  w.BeginBatch();
  auto* trigger = w.CreateObject("door").AddComponent<ConversationTrigger>();
  trigger->conversation = c;
  // Switched off inside the batch so that the conversation stays idle until the test enables the
  // trigger.
  trigger->SetEnabled(false);
  w.EndBatch();
  w.Frame();
  EXPECT_FALSE(c->isRunning());
  trigger->SetEnabled(true);
  EXPECT_TRUE(c->isRunning());
  EXPECT_TRUE(c->gameObject().activeInHierarchy()) << "starting shows the box";
  EXPECT_EQ(DialogueManager::ins->text(), "Sit down.");
}

TEST_F(DialogueTest, EmptyConversationEndsOnItsFirstFrame) {
  Conversation* c = MakeConversation();
  c->lines.clear();
  c->hideWhenDone = false;
  c->gameObject().SetActive(true);
  w.Frame();
  EXPECT_FALSE(c->isRunning());
  EXPECT_EQ(calls, (Lines{"a:bump", "b:bump"}));
  EXPECT_TRUE(c->gameObject().activeSelf()) << "kept up when asked to";
}

// --- the manager -------------------------------------------------------------------------

size_t ManagerObjects(World& w) {
  size_t n = 0;
  // Counts components and not objects, so an object that only bears the name adds nothing.
  for (auto* m : w.FindComponents<DialogueManager>(true))
    if (m->gameObject().name() == "Dialogue Manager") ++n;
  return n;
}

TEST_F(DialogueTest, ManagerExistsOnceConversationsWake) {
  EXPECT_EQ(w.Find("Dialogue Manager"), nullptr);
  MakeConversation(0, "first");
  EXPECT_EQ(w.Find("Dialogue Manager"), nullptr) << "a conversation that never woke needs none";

  Conversation* c = MakeConversation(0, "second");
  c->gameObject().SetActive(true);
  SceneObject* m = w.Find("Dialogue Manager");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->GetComponent<DialogueManager>(), nullptr);
  // The second conversation is still running here, so this shows that a newer one takes over the
  // screen.
  MakeConversation(0, "third")->gameObject().SetActive(true);
  EXPECT_EQ(ManagerObjects(w), 1u);
  EXPECT_EQ(DialogueManager::ins->current(), w.Find("third")->GetComponent<Conversation>())
      << "the latest one begun is on screen";
  EXPECT_EQ(DialogueManager::ins->speaker(), "Teacher");
}

TEST(DialogueManager, SceneAuthoredManagerObjectIsUsed) {
  World w;
  w.BeginBatch();
  auto& authored = w.CreateObject("Dialogue Manager");
  auto& box = w.CreateObject("box");
  // The box is active, so the lines must be in place before the batch ends: the text is read below
  // without running a frame.
  box.AddComponent<Conversation>()->lines = {{"A", "hello"}};
  w.EndBatch();
  EXPECT_EQ(ManagerObjects(w), 1u);
  ASSERT_NE(authored.GetComponent<DialogueManager>(), nullptr);
  EXPECT_EQ(DialogueManager::ins->text(), "hello");
}

}  // namespace
}  // namespace recess::test
