/*
 * Drives the action, pick-up, delayed event, button and rotator components inside a World by
 * moving objects, pressing keys, clicking or calling them directly, then checks the effect, mostly
 * after running frames. Recorder and small subclasses note what reaches them in lists or counters
 * that the test reads back. PlayerFixture supplies the tagged player that triggers and pick-ups
 * react to, and the timed tests state their expectations in game time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "platform/packages/actions.h"
#include "platform/physics/collider.h"
#include "platform/ui/widgets.h"

namespace recess::test {
namespace {

using Lines = std::vector<std::string>;

// Writes what reaches it, with the game time, into a shared list.
class Recorder : public ComponentOf<Recorder> {
 public:
  static constexpr std::string_view kTypeName = "PackagesRecorder";
  Lines* lines = nullptr;
  void Note(std::string s) {
    char buf[32];
    // Six decimals after an @ let the delay test split the name from the time and parse the rest
    // as a number.
    std::snprintf(buf, sizeof buf, "@%.6f", world().time().time());
    lines->push_back(s + buf);
  }
  static void DescribeOps(OpTable<Recorder>& t) { t.Op("Note", &Recorder::Note); }
};

// The player: an upright capsule, the action handler and an animator.
struct PlayerFixture : ::testing::Test {
  World w;
  // Has to be declared after w, because its initializer already creates an object in it.
  SceneObject& player = w.CreateObject("player");
  Animator* anim = nullptr;
  ActionHandler* handler = nullptr;
  void SetUp() override {
    player.SetTag("Player");
    player.AddComponent<CharacterCollider>();
    anim = player.AddComponent<Animator>();
    anim->Play("Idle");
    handler = player.AddComponent<ActionHandler>();
  }
  ActionTrigger& MakeTrigger(const std::string& name, Vec3 at, const std::string& clip) {
    SceneObject& o = w.CreateObject(name);
    o.SetPosition(at);
    o.AddComponent<BoxCollider>()->isTrigger = true;
    auto* t = o.AddComponent<ActionTrigger>();
    t->actionName = name;
    t->animationClip = clip;
    return *t;
  }
  // Takes two frames: one sees the key go down, the next sees it released, so a following call
  // counts as a new press.
  void PressAction() {
    w.Get<Input>().Press("e");
    w.Frame();
    w.Get<Input>().Release("e");
    w.Frame();
  }
};

// --- action trigger and handler ---------------------------------------------------------

using ActionTest = PlayerFixture;

TEST_F(ActionTest, GameActionRunsBeforeTheAnimationStarts) {
  player.SetPosition({10, 0, 0});
  ActionTrigger& locker = MakeTrigger("locker", {0, 0, 0}, "OpenLocker");
  Lines calls;
  // Captures the animation state at the moment of the call; "locker while Idle" below can only
  // arise if the callback runs before the clip starts.
  handler->performAction = [&](ActionTrigger& t) {
    calls.push_back(t.actionName + " while " + anim->currentState());
  };
  w.RunFrames(2);
  PressAction();
  EXPECT_TRUE(calls.empty()) << "outside the zone nothing happens";
  EXPECT_EQ(anim->currentState(), "Idle");

  player.SetPosition({0, 0, 0});
  w.RunFrames(2);
  EXPECT_EQ(handler->currentTrigger(), &locker);
  PressAction();
  EXPECT_EQ(calls, (Lines{"locker while Idle"}));
  EXPECT_EQ(anim->currentState(), "OpenLocker");
  EXPECT_EQ(locker.useCount(), 1);

  player.SetPosition({10, 0, 0});
  w.RunFrames(2);
  EXPECT_EQ(handler->currentTrigger(), nullptr) << "cleared on leaving";
  PressAction();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ActionTest, LatestEnteredUsableTriggerIsCurrent) {
  // Unit boxes at x = 0 and x = 1.2; the capsule (radius 0.5) at x = 0 touches only the first
  // and at x = 0.6 both.
  player.SetPosition({0, 0, 0});
  // The boxes span -0.5 to 0.5 and 0.7 to 1.7. From x = 0 the capsule reaches 0.5, short of the
  // second; from x = 0.6 it covers 0.1 to 1.1 and overlaps both.
  ActionTrigger& first = MakeTrigger("first", {0, 0, 0}, "A");
  ActionTrigger& second = MakeTrigger("second", {1.2f, 0, 0}, "B");
  second.reusable = false;
  w.RunFrames(2);
  EXPECT_EQ(handler->currentTrigger(), &first);
  player.SetPosition({0.6f, 0, 0});
  w.RunFrames(2);
  EXPECT_EQ(handler->currentTrigger(), &second);

  EXPECT_TRUE(handler->DoAction());
  EXPECT_EQ(anim->currentState(), "B");
  // No frame has run since the action, so the fallback to the first trigger has to happen without
  // a new overlap being reported.
  EXPECT_EQ(handler->currentTrigger(), &first) << "a spent one-off trigger gives way";
  EXPECT_TRUE(handler->DoAction());
  EXPECT_EQ(anim->currentState(), "A");

  first.SetEnabled(false);
  // Disabling takes effect at once too, although the player still stands in the zone.
  EXPECT_EQ(handler->currentTrigger(), nullptr);
  EXPECT_FALSE(handler->DoAction());
  EXPECT_EQ(first.useCount(), 1);
}

// --- cash pick-up -----------------------------------------------------------------------

class Coin : public SubclassOf<Coin, CashPickup> {
 public:
  static constexpr std::string_view kTypeName = "Coin";
  Lines* lines = nullptr;

 protected:
  void OnCollected() override { lines->push_back("collected " + std::to_string(amount)); }
};

TEST_F(PlayerFixture, CashPickupIsCollectedOnceByThePlayerOnly) {
  // Moved away because the enemy and the cash both stay at the origin.
  player.SetPosition({10, 0, 0});
  SceneObject& enemy = w.CreateObject("enemy");
  enemy.SetTag("Enemy");
  enemy.AddComponent<CharacterCollider>();
  SceneObject& cash = w.CreateObject("cash");
  cash.AddComponent<SphereCollider>()->isTrigger = true;
  auto* coin = cash.AddComponent<Coin>();
  Lines lines;
  coin->lines = &lines;
  coin->amount = 5;
  w.RunFrames(3);
  EXPECT_TRUE(lines.empty()) << "an enemy standing on it does not collect it";

  Ref<SceneObject> alive(&cash);
  player.SetPosition({0, 0, 0});
  w.RunFrames(3);
  EXPECT_EQ(lines, (Lines{"collected 5"}));
  EXPECT_FALSE(alive) << "removed once collected";

  // Collected by the game directly, twice in one frame: still once.
  auto* other = w.CreateObject("other").AddComponent<Coin>();
  other->lines = &lines;
  other->amount = 2;
  // The named operation and the direct call both run before the next frame, so the pick-up itself
  // has to remember that it was already collected.
  EXPECT_TRUE(other->Type().Call(*other, "Collect"));
  other->Collect();
  w.Frame();
  EXPECT_EQ(lines, (Lines{"collected 5", "collected 2"}));
}

// --- delayed events ---------------------------------------------------------------------

TEST(DelayedEventsTest, EachEventFiresAfterItsOwnDelayInGameTime) {
  // Half speed: the same game-time instants, twice the frames.
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    World w;
    Lines lines;
    auto& target = w.CreateObject("target");
    target.AddComponent<Recorder>()->lines = &lines;
    auto& shown = w.CreateObject("shown");
    auto* ev = w.CreateObject("events").AddComponent<DelayedEvents>();
    // Listed with the longer delay first, so firing in list order would fail. The two calls within
    // one event must still keep their own order.
    ev->events = {
        {1.5f, {UiAction::Call(target, "Note", std::string("later")), UiAction::Show(shown, false)}},
        {0.5f, {UiAction::Call(target, "Note", std::string("one")), UiAction::Call(target, "Note", std::string("two"))}},
    };
    // At 0.5 a frame of 0.01 s advances game time by 0.005, so the two seconds below take about
    // 400 frames instead of 200.
    w.time().SetTimeScale(scale);
    w.RunFrames(3);
    EXPECT_TRUE(lines.empty()) << "nothing before StartEvents";
    double start = w.time().time();
    ev->StartEvents();
    while (w.time().time() < start + 2) w.Frame(0.01);

    struct Want {
      const char* name;
      double at;
    };
    const Want want[] = {{"one", 0.5}, {"two", 0.5}, {"later", 1.5}};
    ASSERT_EQ(lines.size(), std::size(want));
    for (size_t i = 0; i < lines.size(); ++i) {
      auto at = lines[i].find('@');
      EXPECT_EQ(lines[i].substr(0, at), want[i].name);
      double t = std::stod(lines[i].substr(at + 1)) - start;
      // The lower slack covers rounding to six printed decimals; the upper one allows a 0.01 frame
      // plus 0.001.
      EXPECT_GE(t, want[i].at - 1e-6) << want[i].name;
      EXPECT_LE(t, want[i].at + 0.011) << want[i].name << ": within a frame of its delay";
    }
    EXPECT_FALSE(shown.activeSelf());
  }
}

TEST(DelayedEventsTest, StopEventsDropsTheOnesNotYetFired) {
  World w;
  Lines lines;
  auto& target = w.CreateObject("target");
  target.AddComponent<Recorder>()->lines = &lines;
  auto* ev = w.CreateObject("events").AddComponent<DelayedEvents>();
  ev->events = {{0.1f, {UiAction::Call(target, "Note", std::string("a"))}},
                {1.0f, {UiAction::Call(target, "Note", std::string("b"))}}};
  ev->StartEvents();
  // At 0.5 s only the event due at 0.1 has fired; the run after stopping reaches 1.5 s, well past
  // the 1.0 of the other.
  w.RunSeconds(0.5);
  ev->StopEvents();
  w.RunSeconds(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 2), "a@");
}

// --- on-screen button and rotator -------------------------------------------------------

class JumpButton : public SubclassOf<JumpButton, OnScreenButton> {
 public:
  static constexpr std::string_view kTypeName = "JumpButton";
  int jumps = 0;

 protected:
  void OnPressed() override { ++jumps; }
};

TEST(OnScreenButtonTest, ClicksReachTheGameHookWhileTheButtonTakesThem) {
  World w;
  auto& o = w.CreateObject("jump");
  auto* b = o.AddComponent<Button>();
  auto* jb = o.AddComponent<JumpButton>();
  int callbacks = 0;
  jb->onPressed = [&](OnScreenButton&) { ++callbacks; };
  w.Frame();
  b->Click();
  b->SetInteractable(false);
  b->Click();
  EXPECT_EQ(jb->jumps, 1);
  EXPECT_EQ(callbacks, 1);
  // The Button is still not interactable, so Press does not depend on it and jumps reaches 2.
  EXPECT_TRUE(jb->Type().Call(*jb, "Press")) << "a keyboard shortcut presses it too";
  EXPECT_EQ(jb->jumps, 2);
}

TEST(OnScreenButtonTest, AButtonWithAKeyTapsItForOneFrame) {
  World w;
  auto& o = w.CreateObject("attack");
  auto* b = o.AddComponent<Button>();
  o.AddComponent<OnScreenButton>()->key = "space";
  auto& input = w.Get<Input>();
  w.Frame();
  // The click falls between frames, so the first frame after it should report the key going down
  // and the later ones should not.
  b->Click();
  std::vector<bool> down;
  for (int i = 0; i < 3; ++i) {
    w.Frame();
    down.push_back(input.GetKeyDown("space"));
  }
  EXPECT_EQ(down, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(input.GetKey("space")) << "the key is not left held";
}

TEST(ObjectRotatorTest, TurnsAtItsSpeedInGameTime) {
  World w;
  auto& o = w.CreateObject("fan");
  o.AddComponent<ObjectRotator>()->speed = {0, 90, 0};
  w.time().SetTimeScale(0.5f);
  w.RunSeconds(1);
  // 90 degrees a second at half speed is 45 after one second; the tolerance of 1 allows for a
  // frame more or less.
  EXPECT_NEAR(o.eulerAngles().y, 45, 1.0f);
}

}  // namespace
}  // namespace recess::test
