// Sliding doors, conversation zones and street cars, driven through the frame loop and the
// physics triggers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/packages/actions.h"
#include "platform/packages/dialogue.h"
#include "platform/physics/physics.h"
#include "tests/support/play_fixture.h"
#include "world/car_move.h"
#include "world/door_slider.h"
#include "world/start_dialogue.h"

namespace recess {
namespace {

using test::PlayScene;
using test::Quiet;

// Each test builds its own small world, moves or creates objects between frames, runs frames, then
// reads back animator flags, active windows, log counts or positions. DoorScene wires up one door,
// while DialogueScene and CarScene extend PlayScene for its level and UI windows. Triggers are
// noticed in physics steps, so a moved object has no effect until the world has run. kFar is out
// of reach of the door at the origin, yet it is exactly where DialogueScene puts its zone, so a
// Walker left at the default position stands inside that zone.
constexpr Vec3 kFar{50, 0, 50};

// A walker with the character capsule, tagged as given.
SceneObject& Walker(World& w, const std::string& name, const std::string& tag, Vec3 at = kFar) {
  SceneObject& o = w.CreateObject(name);
  o.SetTag(tag);
  o.SetPosition(at);
  o.AddComponent<CharacterCollider>();
  return o;
}

// `at` is the centre and `size` holds full edge lengths, so the default box reaches 1 unit each
// way: placed at x = 10 it spans 9 to 11. The object is returned so that callers can add the
// component under test beside the collider.
SceneObject& TriggerBox(World& w, const std::string& name, Vec3 at, Vec3 size = {2, 2, 2}) {
  SceneObject& o = w.CreateObject(name);
  o.SetPosition(at);
  auto* box = o.AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  return o;
}

// --- DoorSlider ---------------------------------------------------------------------------

struct DoorScene {
  World w{Quiet()};
  SceneObject* leafL = nullptr;
  SceneObject* leafR = nullptr;
  DoorSlider* door = nullptr;

  DoorScene() {
    w.log().SetEcho(false);
    SceneObject& d = TriggerBox(w, "Door", {0, 1, 0});
    door = d.AddComponent<DoorSlider>();
    leafL = &w.CreateObject("LeafL", &d);
    leafL->AddComponent<Animator>();
    leafR = &w.CreateObject("LeafR", &d);
    leafR->AddComponent<Animator>();
    door->doorL = leafL;
    door->doorR = leafR;
  }
  bool Open() const {
    // Every poll also checks that both leaves agree, so the tests that wait on this state verify
    // the pairing on each frame they run. Both leaves must still exist with their Animators.
    bool l = leafL->GetComponent<Animator>()->GetBool("door");
    EXPECT_EQ(l, leafR->GetComponent<Animator>()->GetBool("door")) << "the leaves move together";
    return l;
  }
  // Frames and physics steps need not coincide, so tests that depend on a trigger being seen wait
  // on this count and not on a number of frames.
  uint64_t Steps() { return PhysicsWorld::Of(w).stepCount(); }
  /// Plays until the door state is `open`; the frames it took, or -1.
  int FramesUntilOpen(bool open, int limit = 600) {
    // The state is read after each frame, so the result is at least 1 even if the door was already
    // as wanted. Callers assert that it is above 0 to rule out the -1 of a timeout; the default
    // limit is 10 s at 60 frames a second.
    for (int i = 1; i <= limit; ++i) {
      w.Frame();
      if (Open() == open) return i;
    }
    return -1;
  }
};

TEST(DoorSlider, OpensWhileThePlayerStaysAndClosesThreeSecondsAfterTheExit) {
  DoorScene s;
  SceneObject& player = Walker(s.w, "Player", "Player");
  s.w.RunFrames(5);
  EXPECT_FALSE(s.Open());
  player.SetPosition({0, 0, 0});
  ASSERT_GT(s.FramesUntilOpen(true, 5), 0);
  s.w.RunSeconds(2);
  EXPECT_TRUE(s.Open());

  player.SetPosition(kFar);
  // Moving the player is not yet an exit: the delay starts at the step that notices it. Timing
  // from the SetPosition call could add frames without a step to the measured 3 s, and the
  // tolerance is just one and a half frames.
  uint64_t before = s.Steps();
  while (s.Steps() == before) s.w.Frame();  // the step that sees the exit
  double exitAt = s.w.time().time();
  ASSERT_GT(s.FramesUntilOpen(false), 0);
  EXPECT_NEAR(s.w.time().time() - exitAt, 3.0, 1.5 / 60);
  s.w.RunSeconds(5);
  EXPECT_FALSE(s.Open()) << "shut for good once the player is gone";
}

// The timeline is exit at 0 s, return at 2 s, still open at 2.5 s, closed at 3 s, open again one
// step later. Returning does not cancel the pending close; the player's continued stay undoes it.
TEST(DoorSlider, ACloseArrivingAfterAReturnShutsTheDoorForOnePhysicsStep) {
  DoorScene s;
  SceneObject& player = Walker(s.w, "Player", "Player", {0, 0, 0});
  ASSERT_GT(s.FramesUntilOpen(true, 5), 0);
  player.SetPosition(kFar);
  uint64_t before = s.Steps();
  while (s.Steps() == before) s.w.Frame();
  double exitAt = s.w.time().time();
  s.w.RunSeconds(2);
  player.SetPosition({0, 0, 0});
  s.w.RunSeconds(0.5);
  ASSERT_TRUE(s.Open()) << "back in the doorway";

  ASSERT_GT(s.FramesUntilOpen(false), 0);
  EXPECT_NEAR(s.w.time().time() - exitAt, 3.0, 1.5 / 60);
  uint64_t closedAt = s.Steps();
  ASSERT_GT(s.FramesUntilOpen(true, 5), 0);
  EXPECT_EQ(s.Steps(), closedAt + 1) << "the next stay step opens it again";
  s.w.RunSeconds(5);
  EXPECT_TRUE(s.Open()) << "no close is pending while the player stays";
}

TEST(DoorSlider, OthersNeitherOpenNorCloseIt) {
  DoorScene s;
  SceneObject& enemy = Walker(s.w, "Enemy", "Enemy", {0, 0, 0});
  s.w.RunSeconds(1);
  EXPECT_FALSE(s.Open()) << "an enemy in the doorway";

  SceneObject& player = Walker(s.w, "Player", "Player", {0, 0, 0});
  ASSERT_GT(s.FramesUntilOpen(true, 5), 0);
  enemy.SetPosition(kFar);
  // Four seconds outlasts the 3 s close delay, so a close wrongly started by the enemy's exit
  // would have come due by now.
  s.w.RunSeconds(4);
  EXPECT_TRUE(s.Open()) << "the enemy's exit starts no close";
  (void)player;
}

// Only the player's exit closes the door: while the player stays, an enemy leaving the doorway
// never shuts it, not even for the one step a close would last.
TEST(DoorSlider, AnotherLeavingNeverShutsItWhileThePlayerStays) {
  DoorScene s;
  Walker(s.w, "Player", "Player", {0, 0, 0});
  SceneObject& enemy = Walker(s.w, "Enemy", "Enemy", {0.5f, 0, 0});
  ASSERT_GT(s.FramesUntilOpen(true, 5), 0);
  enemy.SetPosition(kFar);
  // The door is sampled on every frame because the player's stay would reopen it one step after a
  // wrong close, and a single check at the end would miss that.
  int closedFrames = 0;
  for (int f = 0; f < 5 * 60; ++f) {
    s.w.Frame();
    closedFrames += !s.Open();
  }
  EXPECT_EQ(closedFrames, 0);
}

TEST(DoorSlider, LeavesWithoutAnimatorsAreSkippedAndLoggedOnce) {
  DoorScene s;
  // The two leaves fail in different ways: the left reference is emptied, while the right one's
  // object is destroyed. Open() must not be called from here on, since it reads through leafR. A
  // full second of stay steps still has to give a single log line.
  s.door->doorL.reset();
  s.w.Destroy(s.leafR, 0);
  Walker(s.w, "Player", "Player", {0, 0, 0});
  s.w.RunSeconds(1);
  EXPECT_EQ(s.w.log().Count("DoorSlider: Door: a door leaf is missing or has no Animator"), 1u);
}

// --- StartDialogue ------------------------------------------------------------------------

struct DialogueScene : PlayScene {
  SceneObject* zone = nullptr;
  Conversation* talk = nullptr;
  ConversationTrigger* trigger = nullptr;

  // Without a conversation, `talk` and `trigger` stay null, so such a test can look only at the
  // windows and the log. The windows are created even when no controller is wanted, because the
  // map must still exist to be seen hiding.
  explicit DialogueScene(bool withGui = true, bool withConversation = true) {
    AddGui();  // the fixture's windows; taken away again below when not wanted
    AddGamePlay({Level("L1")}, 1);
    w.RunFrames(2);
    if (!withGui) w.Destroy(&gui->gameObject());
    w.BeginBatch();
    zone = &TriggerBox(w, "TalkZone", kFar);
    if (withConversation) {
      talk = zone->AddComponent<Conversation>();
      talk->startOnShow = false;  // the zone's object is shown from the start
      talk->lines = {{"Teacher", "Sit down."}};
      trigger = zone->AddComponent<ConversationTrigger>();
      // It starts disabled so that finding it enabled later shows that the player's entry switched
      // it on.
      trigger->SetEnabled(false);
    }
    zone->AddComponent<StartDialogue>();
    w.EndBatch();
    w.RunFrames(2);
    if (withGui) winControls->SetActive(true);  // as in play; the level start hides it until then
  }
};

TEST(StartDialogue, ThePlayerWalkingInHidesTheMapAndControlsAndStartsTheConversation) {
  DialogueScene s;
  ASSERT_FALSE(s.talk->isRunning());
  ASSERT_TRUE(s.winMap->activeSelf());
  ASSERT_TRUE(s.winControls->activeSelf());
  s.player->SetActive(true);
  s.player->AddComponent<CharacterCollider>();
  s.player->SetPosition(kFar);
  s.w.RunFrames(2);
  EXPECT_TRUE(s.talk->isRunning());
  EXPECT_TRUE(s.trigger->enabled());
  EXPECT_FALSE(s.winMap->activeSelf());
  EXPECT_FALSE(s.winControls->activeSelf());
  EXPECT_FALSE(s.input->useHorizontal) << "movement input frozen";
  s.w.RunSeconds(3.1);
  EXPECT_TRUE(s.input->useHorizontal) << "for 3 s";
}

TEST(StartDialogue, OthersDoNothing) {
  DialogueScene s;
  // No position is given, so the enemy stands at kFar, inside the zone: it is the tag that keeps
  // the conversation from starting.
  Walker(s.w, "Bully", "Enemy");
  s.w.RunFrames(3);
  EXPECT_FALSE(s.talk->isRunning());
  EXPECT_TRUE(s.winMap->activeSelf());
  EXPECT_TRUE(s.winControls->activeSelf());
}

TEST(StartDialogue, WithoutUiControllerOrConversationTriggerTheRestStillRuns) {
  DialogueScene s(false, false);
  Walker(s.w, "Walker", "Player");
  s.w.RunFrames(3);
  EXPECT_FALSE(s.winMap->activeSelf());
  EXPECT_EQ(s.w.log().Count("StartDialogue: TalkZone: no ConversationTrigger to start"), 1u);
}

// --- CarMove -----------------------------------------------------------------------------

struct CarScene : PlayScene {
  SceneObject* car = nullptr;
  SceneObject* target = nullptr;
  CarMove* move = nullptr;
  std::vector<ObjectRotator*> wheels;

  /// A car at the origin driving along +x at `speed` towards x = `distance`.
  explicit CarScene(float speed = 5, float distance = 20, bool withGui = true) {
    if (withGui) AddGui();
    w.BeginBatch();
    target = &w.CreateObject("CarTarget");
    target->SetPosition({distance, 0, 0});
    car = &TriggerBox(w, "StreetCar", {0, 0, 0}, {4, 1, 2});
    move = car->AddComponent<CarMove>();
    move->speed = speed;
    move->targetToMove = target;
    for (const char* name : {"WheelFL", "WheelFR"}) {
      SceneObject& wheel = w.CreateObject(name, car);
      auto* r = wheel.AddComponent<ObjectRotator>();
      r->speed = {360, 0, 0};
      wheels.push_back(r);
      move->wheels.push_back(Ref<SceneObject>(&wheel));
    }
    w.EndBatch();
  }
  bool Failed() const { return winLevelFail && winLevelFail->activeSelf(); }
};

TEST(CarMove, DrivesAtItsSpeedAndArrivesAfterFourSecondsWithoutOvershooting) {
  CarScene s(5, 20);
  int arrived = -1;
  float last = 0;
  // The 360 frames cover the 240 of the trip and 2 s more, so an overshoot or a step back after
  // arrival would be caught too. The exact comparison with 20 requires the car to land on the
  // target, not merely to approach it.
  for (int f = 1; f <= 360; ++f) {
    s.w.Frame();
    float x = s.car->position().x;
    ASSERT_LE(x, 20.0f) << "frame " << f;
    ASSERT_GE(x, last) << "frame " << f;
    last = x;
    if (arrived < 0 && x == 20.0f) arrived = f;
  }
  EXPECT_NEAR(arrived, 240, 1) << "4 s at 60 frames a second";
  EXPECT_EQ(s.car->position(), (Vec3{20, 0, 0}));
  EXPECT_TRUE(s.move->isMoving()) << "it keeps trying until stopped";
}

TEST(CarMove, OnlyANameWithCapitalCarStopsTheCarAndFailsTheLevel) {
  struct Case {
    const char* zone;
    bool fails;
  };
  // The match is case-sensitive and may fall anywhere in the name, as "redCarBlue" shows. Each
  // case gets a fresh scene, since a stopped car stays stopped.
  for (const Case& c : {Case{"CarZone", true}, Case{"redCarBlue", true}, Case{"carZone", false},
                        Case{"CAR", false}, Case{"Player", false}}) {
    SCOPED_TRACE(c.zone);
    CarScene s(5, 20);
    TriggerBox(s.w, c.zone, {10, 0, 0});
    // The front of the car (2 units ahead of its centre) meets the zone's edge at x = 7.
    int met = s.FramesUntil([&] { return !s.move->isMoving(); }, 300);
    if (!c.fails) {
      // The limit of 300 frames is 5 s, longer than the 4 s trip, so the car has driven through
      // the zone and reached its target without stopping.
      EXPECT_EQ(met, -1);
      s.w.RunSeconds(3);
      EXPECT_FALSE(s.Failed());
      EXPECT_TRUE(s.wheels[0]->enabled());
      continue;
    }
    ASSERT_GT(met, 0);
    // The car covers 5 / 60, about 0.083 units, in a frame, so 0.2 allows a little over two frames
    // for the contact to be noticed.
    EXPECT_NEAR(s.car->position().x, 7, 0.2) << "stopped where it met the zone";
    Vec3 stoppedAt = s.car->position();
    for (ObjectRotator* r : s.wheels) EXPECT_FALSE(r->enabled()) << "wheels stop";
    // ILevelFail(1.0): the screen 1.5 s plus 1 s after the contact.
    int shown = s.FramesUntil([&] { return s.Failed(); }, 400);
    EXPECT_NEAR(shown, 150, 2);
    EXPECT_EQ(s.car->position(), stoppedAt) << "a stopped car never drives again";
  }
}

// The car drives in game time: a crawl while paused (0.009) or in the shop (0.002), still at 0.
TEST(CarMove, DrivesInScaledTime) {
  for (float scale : {1.0f, 0.5f, 0.009f, 0.002f, 0.0f}) {
    SCOPED_TRACE(scale);
    CarScene s(5, 20);
    // GUIHandler::Start sets the time scale to 1, so a scale chosen before start-up would be
    // overwritten.
    s.w.Frame();  // started
    const float from = s.car->position().x;
    s.w.time().SetTimeScale(scale);
    s.w.RunFrames(120);  // 2 s of real time
    // Expected distances run from 10 units at scale 1 through 0.09 at 0.009 to none at 0, all
    // short of the target. The tolerance is 5% of the distance, and the added 1e-6 keeps it above
    // zero when the scale is 0.
    EXPECT_NEAR(s.car->position().x - from, 5 * 2 * scale, 0.05f * 5 * 2 * scale + 1e-6f);
  }
}

// A car stopped at a "Car" zone has lost the level once: more zones it touches afterwards start
// no second fail.
TEST(CarMove, AStoppedCarIgnoresFurtherContacts) {
  CarScene s(5, 20);
  int fails = 0;
  // Counting events is what exposes a second fail: LevelFailFor gives way to an open win window
  // but not to an open fail window, so a repeated loss would emit again while the screen looked
  // the same.
  s.w.AddEventListener([&](const EngineEvent& e) {
    if (e.kind == EventKind::LevelOutcome && e.outcome == LevelOutcome::Fail) ++fails;
  });
  TriggerBox(s.w, "CarZone", {10, 0, 0});
  ASSERT_GT(s.FramesUntil([&] { return !s.move->isMoving(); }, 300), 0);
  // Half a second in, the first fail is still waiting out its 2.5 s, so the second contact comes
  // while that outcome is pending.
  s.w.RunSeconds(0.5);
  TriggerBox(s.w, "CarZone2", s.car->position());  // appears around the stopped car
  s.w.RunSeconds(6);
  EXPECT_TRUE(s.Failed());
  EXPECT_EQ(fails, 1);
}

TEST(CarMove, ALossToTheCarOutlivesTheCar) {
  CarScene s(5, 20);
  TriggerBox(s.w, "CarZone", {10, 0, 0});
  ASSERT_GT(s.FramesUntil([&] { return !s.move->isMoving(); }, 300), 0);
  // The fail routine runs on the GUIHandler, which started it on hearing LevelFailed, so
  // deactivating the car does not stop it. The cause is checked as well because its initial value
  // is TimeUp.
  s.car->SetActive(false);  // the street hidden as the level is lost: the loss still shows
  s.w.RunSeconds(4);
  EXPECT_TRUE(s.Failed());
  EXPECT_EQ(GUIHandler::ins->failCause(), FailCause::CarFirst);
}

TEST(CarMove, ACarThePlayerSwitchedOffNeitherDrivesNorFails) {
  CarScene s(5, 20);
  s.w.RunSeconds(1);
  s.move->SetEnabled(false);  // the player reached the zone first
  Vec3 at = s.car->position();
  s.w.RunSeconds(1);
  EXPECT_EQ(s.car->position(), at);
  // The zone is created around the disabled car, and 4 s is more than the 2.5 s a fail screen
  // would need. The wheels stay enabled because a contact, not the disabling, is what stops them.
  TriggerBox(s.w, "CarZone", at);
  s.w.RunSeconds(4);
  EXPECT_FALSE(s.Failed());
  EXPECT_TRUE(s.wheels[0]->enabled());
}

TEST(CarMove, MissingTargetWheelsAndUiAreSkipped) {
  CarScene s(5, 20, /*withGui=*/false);
  s.move->targetToMove.reset();
  // The empty entry follows the two real wheels. Both of those must still stop at the contact, and
  // the gap is logged once.
  s.move->wheels.push_back(Ref<SceneObject>());
  s.w.RunSeconds(1);
  EXPECT_EQ(s.car->position(), Vec3{}) << "no target: the car stands";
  EXPECT_EQ(s.w.log().Count("CarMove: StreetCar: no targetToMove"), 1u);
  TriggerBox(s.w, "CarZone", {0, 0, 0});
  s.w.RunSeconds(3);
  EXPECT_FALSE(s.move->isMoving());
  for (ObjectRotator* r : s.wheels) EXPECT_FALSE(r->enabled());
  EXPECT_EQ(s.w.log().Count("a wheel is missing or has no ObjectRotator"), 1u);
}

}  // namespace
}  // namespace recess
