// The activity routines started from action spots and zones, each measured in frames from the
// moment it starts (1/60 s per frame): input freeze, fades, cameras, hidden player, shown
// objects, and the hand-over to the level-up screen or the game-over window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviours/arrow.h"
#include "level/enemy_system_slot.h"
#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "platform/packages/minimap.h"
#include "player_scene.h"
#include "world/side_mission_item.h"

namespace recess {
namespace {

using test::Mark;
using test::PlayerScene;

// Positions count as equal within a ten-thousandth of a unit, which absorbs float rounding but not
// a step of walking.
bool Near(Vec3 a, Vec3 b) { return Distance(a, b) < 1e-4f; }
// Compares where two rotations send the forward axis, so a quaternion and its negative, which are
// the same turn, agree. A dot product above 0.9999 allows about 0.8 degrees of difference. A roll
// about the forward axis goes unnoticed.
bool SameTurn(Quat a, Quat b) { return Dot(a * Vec3::Forward(), b * Vec3::Forward()) > 0.9999f; }

// Starts the object switched off, so that a mark watching activeSelf can tell the frame at which a
// routine switches it on.
SceneObject& Hidden(World& w, const std::string& name) {
  SceneObject& o = w.CreateObject(name);
  o.SetActive(false);
  return o;
}

// A map target: hidden, with its minimap marker off.
SceneObject& Target(World& w, const std::string& name) {
  SceneObject& o = Hidden(w, name);
  o.AddComponent<MapMarker>()->isActive = false;
  return o;
}

// Both switches must be on. Target starts with both off, so a routine that shows the object but
// forgets its minimap marker, or the reverse, never satisfies the mark.
bool Lit(SceneObject& target) { return target.activeSelf() && target.GetComponent<MapMarker>()->isActive; }

// --- talking and cleaning -------------------------------------------------------------------

TEST(Talk, LevelsUpDirectlyOrThroughTheHomeworkRoutine) {
  // Expected frames, counted from the press. In both cases the window follows the screen routine
  // by 120 frames, or 2 s: 90 to 210 without the flag, 210 to 330 with it.
  struct Case {
    bool levelUpOnFinishDialogue;
    int camera, levelUpRoutine, screen;
  };
  // Without the flag: level-up routine with 1 s after the 0.5 s wait. With it: the homework
  // routine with 2 s (+ 0.5 s), then the level-up routine with 0.5 s.
  for (const Case& c : {Case{false, 30, 90, 210}, Case{true, 180, 210, 330}}) {
    SCOPED_TRACE(c.levelUpOnFinishDialogue);
    PlayerScene s;
    Levels l = s.Record("L2");
    l.levelData.levelUpOnFinishDialogue = c.levelUpOnFinishDialogue;
    s.Build({s.Record("L1"), l}, 2);
    // Use returns right after DoAction without playing a frame, so frame 1 of the timeline is the
    // first one after the press. The freeze checked next must therefore be set within the press
    // itself, not by a later routine step.
    s.Use(s.Spot("friend", "Talk"));
    EXPECT_TRUE(s.Frozen());
    ExpectTimeline(s,
                   {{"fade", [&] { return s.fadeInOut->activeSelf(); }, 30},
                    {"level-up camera", [&] { return s.levelUpCam->activeSelf(); }, c.camera},
                    {"level-up screen routine", [&] { return s.LevelUpStarted(); }, c.levelUpRoutine},
                    {"level-up window", [&] { return s.winLevelUp->activeSelf(); }, c.screen}},
                   400);
    // The listener in PlayerScene counts each Up outcome, so exactly 1 means that neither path
    // pays the reward twice, even with the homework routine leading into the level-up routine.
    EXPECT_EQ(s.levelUps, 1);
  }
}

TEST(Clean, WinsOnlyWhenTheLevelEndsWithTheActivity) {
  // A value of -1 means the mark must stay unseen for the whole recording, here 600 frames or 10
  // s. With the flag the steps follow each other: objects at 6 (0.1 s), camera 30 frames later at
  // 36, screen routine 120 frames after that at 156. The fade comes at 6 in either case.
  struct Case {
    bool levelUpOnFinishDialogue;
    int shown, camera, levelUpRoutine;
  };
  for (const Case& c : {Case{false, -1, -1, -1}, Case{true, 6, 36, 156}}) {
    SCOPED_TRACE(c.levelUpOnFinishDialogue);
    PlayerScene s;
    SceneObject* mop = nullptr;
    SceneObject* janitor = nullptr;
    Levels l = s.Record("L2");
    l.levelData.levelUpOnFinishDialogue = c.levelUpOnFinishDialogue;
    // The objects are made inside the callback because the level record and the controller must
    // hold them before anything wakes. The stored level 2 plays the second record, which is why
    // the helper goes into levels[1].
    s.Build({s.Record("L1"), l}, 2, [&](GamePlay& g) {
      mop = &Hidden(s.w, "mop");
      janitor = &Hidden(s.w, "janitor");
      s.pc->cleanObjInHand = mop;
      g.levels[1].lvlOtherHuman = janitor;
    });
    s.Use(s.Spot("mess", "Clean"));
    EXPECT_TRUE(s.Frozen());
    ExpectTimeline(s,
                   {{"fade", [&] { return s.fadeInOut->activeSelf(); }, 6},
                    {"mop in hand", [&] { return mop->activeSelf(); }, c.shown},
                    {"janitor", [&] { return janitor->activeSelf(); }, c.shown},
                    {"level-up camera", [&] { return s.levelUpCam->activeSelf(); }, c.camera},
                    {"level-up screen routine", [&] { return s.LevelUpStarted(); }, c.levelUpRoutine}},
                   600);
  }
}

// Neither cleanObjInHand nor lvlOtherHuman is set here, so the routine has to step over both empty
// references and still reach the win. The 6 s are 360 frames, well past the screen routine at
// frame 156 in the test above.
TEST(Clean, WithoutToolOrHelperStillWins) {
  PlayerScene s;
  Levels l = s.Record("L2");
  l.levelData.levelUpOnFinishDialogue = true;
  s.Build({s.Record("L1"), l}, 2);
  s.Use(s.Spot("mess", "Clean"));
  s.w.RunSeconds(6);
  EXPECT_EQ(s.levelUps, 1);
}

// --- idling -------------------------------------------------------------------------------

TEST(Idle, GoToClassMovesThePlayerIntoTheClassRoom) {
  // The target count and the flag vary together. One target leaves nothing to light, since index 1
  // is the one shown; two with the flag light it and win; three without the flag light it and do
  // not win. The screen routine at 180 comes 120 frames after the camera at 60.
  struct Case {
    size_t targets;
    bool levelUpOnFinishDialogue;
    int targetShown, camera, levelUpRoutine;
  };
  const Case cases[] = {{1, false, -1, -1, -1}, {2, true, 60, 60, 180}, {3, false, 60, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targets);
    PlayerScene s;
    int cleared = 0;
    EnemySystemSlot::destroyAllEnemies = [&] { ++cleared; };
    std::vector<SceneObject*> targets;
    Levels l = s.Record("L2", LevelFunction::GoToClass);
    l.levelData.levelUpOnFinishDialogue = c.levelUpOnFinishDialogue;
    s.Build({s.Record("L1"), l}, 2, [&](GamePlay& g) {
      for (size_t i = 0; i < c.targets; ++i) {
        // The vector and lookAtObj are filled in the same order, so targets[1] in the marks is the
        // level's second entry. Each case has at least one target, which keeps targets[0] valid in
        // the mark that must never hold.
        targets.push_back(&Target(s.w, "target" + std::to_string(i)));
        g.levels[1].levelData.lookAtObj.push_back(targets.back());
      }
    });
    // Turning the seat half round gives the rotation check something to find: a player moved to
    // the seat without taking over its facing would fail the mark at frame 30.
    s.classSeat->SetEulerAngles({0, 180, 0});
    s.Use(s.Spot("bell", "Idle"));
    EXPECT_TRUE(s.Frozen());
    ExpectTimeline(
        s,
        {{"fade", [&] { return s.fadeInOut->activeSelf(); }, 30},
         {"in the class room",
          [&] {
            return s.classRoom->activeSelf() && Near(s.player->position(), s.classSeat->position()) &&
                   SameTurn(s.player->rotation(), s.classSeat->rotation());
          },
          30},
         {"main set hidden", [&] { return !s.set3d->activeSelf(); }, 60},
         {"first target never", [&] { return targets[0]->activeSelf(); }, -1},
         {"second target", [&] { return targets.size() > 1 && Lit(*targets[1]); }, c.targetShown},
         {"level-up camera", [&] { return s.levelUpCam->activeSelf(); }, c.camera},
         {"level-up screen routine", [&] { return s.LevelUpStarted(); }, c.levelUpRoutine}},
        400);
    // The enemies are cleared once per use in every case, including the one that lights no target
    // and wins nothing.
    EXPECT_EQ(cleared, 1);
  }
}

// The level's other human is recognised by its name, and the match is by part and by case: "old
// teacher" counts, "Teacher" does not. The clip may be "Idle" or "Sad". A match sets isTalk at
// frame 30 and starts the screen routine 120 frames later, at 150.
TEST(Idle, InsideCorridorTalksToTheTeacherOnly) {
  struct Case {
    const char* human;
    const char* clip;
    int talk, levelUpRoutine;
  };
  const Case cases[] = {{"old teacher", "Idle", 30, 150},
                        {"teacher", "Sad", 30, 150},
                        {"Teacher", "Idle", -1, -1},
                        {"student", "Idle", -1, -1},
                        {nullptr, "Idle", -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.human ? c.human : "(none)");
    PlayerScene s;
    Animator* anim = nullptr;
    s.Build({s.Record("L1"), s.Record("L2", LevelFunction::InsideCorridor)}, 2, [&](GamePlay& g) {
      // An object with an Animator is made even when the case has no human, so the isTalk mark has
      // something to read. Only its assignment to the level is left out, and the mark then has to
      // stay false.
      SceneObject& human = s.w.CreateObject(c.human ? c.human : "nobody");
      anim = human.AddComponent<Animator>();
      if (c.human) g.levels[1].lvlOtherHuman = &human;
    });
    s.Use(s.Spot("corner", c.clip));
    ExpectTimeline(s,
                   {{"isTalk", [&] { return anim->GetBool("isTalk"); }, c.talk},
                    {"level-up screen routine", [&] { return s.LevelUpStarted(); }, c.levelUpRoutine}},
                   400);
  }
}

TEST(Idle, OtherLevelFunctionsOnlyFreezeTheInput) {
  for (LevelFunction fun : {LevelFunction::Fight, LevelFunction::InsideClass, LevelFunction::GoToCanteen}) {
    SCOPED_TRACE(static_cast<int>(fun));
    PlayerScene s;
    s.Build({s.Record("L1"), s.Record("L2", fun)}, 2);
    // The mark compares with the state found here instead of assuming the class room starts
    // hidden, because the level function under test may decide that at start-up. A switch in
    // either direction would be caught.
    bool classRoomBefore = s.classRoom->activeSelf();
    s.Use(s.Spot("bench", "Idle"));
    EXPECT_TRUE(s.Frozen());
    ExpectTimeline(s,
                   {{"fade", [&] { return s.fadeInOut->activeSelf(); }, -1},
                    {"class room switched", [&] { return s.classRoom->activeSelf() != classRoomBefore; }, -1},
                    {"level-up", [&] { return s.LevelUpStarted(); }, -1}},
                   300);
  }
}

// --- taking a seat, painting ----------------------------------------------------------------

TEST(SitInClass, HidesThePlayerShowsTheClassAndWins) {
  // No button is pressed here: the zone starts the routine by its name when the player overlaps
  // it.
  PlayerScene s;
  SceneObject* classmates = nullptr;
  s.Build({s.Record("L1"), s.Record("L2")}, 2, [&](GamePlay& g) {
    classmates = &Hidden(s.w, "classmates");
    g.levels[1].lvlOtherHuman = classmates;
  });
  s.Zone("my sitclass seat").SetPosition(s.player->position());
  // The routine begins at some frame after the overlap, so the fade serves as frame zero. From
  // there the player is hidden after 0.5 s (30) and the screen routine starts 2.5 s later (180).
  ASSERT_GT(s.FramesUntil([&] { return s.fadeInOut->activeSelf(); }, 5), 0);
  ExpectTimeline(s,
                 {{"player hidden", [&] { return s.Hidden(); }, 30},
                  {"classmates", [&] { return classmates->activeSelf(); }, 30},
                  {"level-up camera", [&] { return s.levelUpCam->activeSelf(); }, 30},
                  {"level-up screen routine", [&] { return s.LevelUpStarted(); }, 180}},
                 300);
}

// Once seated (hidden) the player stays where it sat while the movement key is held, also when
// an input freeze from before ends while it sits, until the level-up screen.
TEST(SitInClass, TheHiddenPlayerDoesNotWalk) {
  // With frozenFirst the input is already frozen when the player reaches the zone, so that freeze
  // runs out on its own clock while the player sits. The key stays pressed through the whole test,
  // so any return of the movement input would show as a change of position.
  for (bool frozenFirst : {false, true}) {
    SCOPED_TRACE(frozenFirst ? "an input freeze ends while seated" : "walking in");
    PlayerScene s;
    s.Build({s.Record("L1"), s.Record("L2")}, 2);
    Input& keys = s.w.Get<Input>();
    keys.Press("right");
    if (frozenFirst) s.gp->JoyStickControl();
    const Vec3 start = s.player->position();
    s.Zone("my sitclass seat").SetPosition(start);
    ASSERT_GT(s.FramesUntil([&] { return s.Hidden(); }, 60), 0);
    const Vec3 seat = s.player->position();
    // Compares two truths: walking in, the player must have moved more than half a unit along x
    // before it was hidden; frozen first, it must not have. Without this check a key that never
    // worked would let the rest pass.
    EXPECT_EQ(seat.x > start.x + 0.5f, !frozenFirst) << "the key walks the player until it sits";
    ASSERT_GT(s.FramesUntil([&] { return s.LevelUpStarted(); }, 400), 0);
    // Plays one more second after the level-up screen starts, so that a freeze lifted by the
    // hand-over would be noticed as well.
    s.w.RunSeconds(1);
    EXPECT_LT(Distance(s.player->position(), seat), 1e-4f);
  }
}

TEST(Painting, ThreeTargetsNeedThreePaintingsAndEndInTheGameOverWindow) {
  PlayerScene s;
  std::vector<SceneObject*> targets, paintings;
  SceneObject* ending = nullptr;
  // The counter is static and outlives a scene, so it is set to 0 before the build; a count left
  // by another test would shift which picture and target come next.
  PlayerController::painting = 0;
  s.Build({s.Record("L1"), s.Record("L2")}, 2, [&](GamePlay& g) {
    for (int i = 0; i < 3; ++i) {
      targets.push_back(&Target(s.w, "spot" + std::to_string(i)));
      g.levels[1].levelData.lookAtObj.push_back(targets.back());
    }
    // One finished picture fewer than paintings: the last one shows none.
    for (int i = 0; i < 2; ++i) paintings.push_back(&Hidden(s.w, "picture" + std::to_string(i)));
    s.pc->paingObj = {paintings[0], paintings[1]};
    ending = &Hidden(s.w, "ending");
    g.levels[1].levelData.otherObj = ending;
  });
  ActionTrigger& easel = s.Spot("easel", "Painting");
  // Each painting raises the counter and lights the target with the new count: the first shows
  // picture 0 and target 1, the second picture 1 and target 2. Target 0 is therefore never lit by
  // a painting.
  s.Use(easel);
  ExpectTimeline(s,
                 {{"first picture", [&] { return paintings[0]->activeSelf(); }, 60},
                  {"target 1", [&] { return Lit(*targets[1]); }, 60},
                  {"target 2 not yet", [&] { return targets[2]->activeSelf(); }, -1}},
                 120);
  EXPECT_EQ(PlayerController::painting.get(), 1);

  // The player has not left the easel, so the handler still holds its trigger and the action can
  // be pressed again without Touch. The 120 frames recorded before it give the previous painting,
  // which acts at frame 60, time to finish.
  ASSERT_TRUE(s.handler->DoAction());
  ExpectTimeline(s,
                 {{"second picture", [&] { return paintings[1]->activeSelf(); }, 60},
                  {"target 2", [&] { return Lit(*targets[2]); }, 60}},
                 120);
  EXPECT_EQ(PlayerController::painting.get(), 2);
  // After two of three paintings the controls must still be shown; hiding them belongs to the
  // finishing scene.
  EXPECT_TRUE(s.winControls->activeSelf());

  // Counted from the press, the scene starts at 60, hides the player 1 s later at 120, shows the
  // camera at 270 and opens the window at 60 + 750 = 810. The 900 frames leave 90 more in which
  // target 0 must stay dark.
  ASSERT_TRUE(s.handler->DoAction());
  // The finishing scene starts with the third painting, 60 frames in; its game-over window
  // opens 12.5 s (750 frames) later.
  ExpectTimeline(s,
                 {{"controls hidden", [&] { return !s.winControls->activeSelf() && !s.winMain->activeSelf(); }, 60},
                  {"player hidden", [&] { return s.Hidden(); }, 120},
                  {"ending shown", [&] { return ending->activeSelf(); }, 120},
                  {"level-up camera", [&] { return s.levelUpCam->activeSelf(); }, 270},
                  {"game-over window", [&] { return s.winGameOver->activeSelf(); }, 810},
                  {"never target 0", [&] { return targets[0]->activeSelf(); }, -1}},
                 900);
  // The finishing scene puts the counter back to 0, so a later round starts again from the first
  // picture.
  EXPECT_EQ(PlayerController::painting.get(), 0);
  EXPECT_FALSE(s.LevelUpStarted()) << "the finishing scene does not win the level";
  EXPECT_EQ(s.levelUps, 0);
}

// --- side missions ----------------------------------------------------------------------------

struct Mission {
  // The objects of one side mission, built into a scene that is already running. The world owns
  // them; the pointers here are for the checks and stay usable as long as the scene keeps the
  // objects.
  vSideMissionItem* item = nullptr;
  ActionTrigger* spot = nullptr;
  SceneObject *missionObj = nullptr, *opponent = nullptr, *playerPos = nullptr, *playerPosTemp = nullptr,
              *oponentPos = nullptr, *camPos = nullptr;
  CharacterController* opponentHealth = nullptr;

  // The item on the parent of its start spot, as scenes place it.
  Mission(PlayerScene& s, vSideMissionItem::SideMissionType type) {
    World& w = s.w;
    SceneObject& root = w.CreateObject("race start");
    item = root.AddComponent<vSideMissionItem>();
    item->sideMissionType = type;
    missionObj = &Hidden(w, "mission");
    opponent = &w.CreateObject("bully sidemission");
    opponent->SetTag("Enemy");
    opponentHealth = opponent->AddComponent<CharacterController>();
    // Player and opponent get places 2 units apart on the x axis, turned by 90 and -90 degrees to
    // face each other, with the camera at x 21 between them. The place to return to, x -20, is far
    // from both, so no two placements can be mistaken for one another.
    playerPos = &w.CreateObject("playerPos");
    playerPos->SetPosition({20, 0, 0});
    playerPos->SetEulerAngles({0, 90, 0});
    playerPosTemp = &w.CreateObject("playerPosTemp");
    playerPosTemp->SetPosition({-20, 0, 0});
    oponentPos = &w.CreateObject("oponentPos");
    oponentPos->SetPosition({22, 0, 0});
    oponentPos->SetEulerAngles({0, -90, 0});
    camPos = &w.CreateObject("camPos");
    camPos->SetPosition({21, 5, -6});
    camPos->SetEulerAngles({30, 0, 0});
    item->missionObj = missionObj;
    item->oponent = opponent;
    item->playerPos = playerPos;
    item->playerPosTemp = playerPosTemp;
    item->oponentPos = oponentPos;
    item->camPos = camPos;
    // The spot is a child of the object that carries the item, because the player looks for the
    // item on the spot's parent.
    spot = &s.Spot("start spot", "SideMission", &root);
  }
};

TEST(SideMission, FightRevivesTheOpponentAndPlacesEveryone) {
  PlayerScene s;
  int cleared = 0;
  s.Build({s.Record("L1"), s.Record("L2")}, 2);
  Mission m(s, vSideMissionItem::SideMissionType::Fight);
  s.w.Frame();
  // The opponent has to be dead beforehand, or the check for a living one with 100 health would
  // not prove a revival.
  m.opponentHealth->TakeDamage(500);
  ASSERT_TRUE(m.opponentHealth->isDead);
  EnemySystemSlot::destroyAllEnemies = [&] { ++cleared; };
  // Any value but 0 would do: it makes the reset at the press visible. The counter is static, so
  // it is reached through the class.
  PlayerController::raceWayPointCount = 4;
  SceneObject* content = s.gp->levels[1].lvlObj.get();
  ASSERT_TRUE(content->activeSelf());

  s.Use(*m.spot);
  EXPECT_EQ(s.pc->vsidemissionitem.get(), m.item) << "the item on the spot's parent";
  EXPECT_TRUE(s.Frozen());
  // Read before a frame is played: the level content goes away at the press, whereas placing the
  // fighters waits 0.5 s, until frame 30.
  EXPECT_FALSE(content->activeSelf());
  EXPECT_EQ(PlayerController::raceWayPointCount.get(), 0);
  ExpectTimeline(
      s,
      {{"opponent alive with 100",
        [&] { return !m.opponentHealth->isDead && m.opponentHealth->currentHealth == 100; }, 30},
       {"fade", [&] { return s.fadeInOut->activeSelf(); }, 30},
       {"player placed",
        [&] {
          return Near(s.player->position(), m.playerPos->position()) &&
                 SameTurn(s.player->rotation(), m.playerPos->rotation());
        },
        30},
       {"opponent placed",
        [&] {
          return Near(m.opponent->position(), m.oponentPos->position()) &&
                 SameTurn(m.opponent->rotation(), m.oponentPos->rotation());
        },
        30},
       {"mission shown", [&] { return m.missionObj->activeSelf(); }, 30},
       {"camera placed",
        [&] {
          return Near(s.mainCam->position(), m.camPos->position()) &&
                 SameTurn(s.mainCam->rotation(), m.camPos->rotation());
        },
        30}},
      60);
  EXPECT_EQ(cleared, 1);

  // The opponent's death hands over to the end of the mission.
  ASSERT_TRUE(TypeOf<PlayerController>().Call(*s.pc, "EndSideMission"));
  // The recording counts anew from the EndSideMission call, so 120 is 2 s after it. The mission is
  // hidden and the player sent to playerPosTemp in the same frame.
  ExpectTimeline(s,
                 {{"mission hidden", [&] { return !m.missionObj->activeSelf(); }, 120},
                  {"player back", [&] { return Near(s.player->position(), m.playerPosTemp->position()); }, 120}},
                 200);
  EXPECT_FALSE(content->activeSelf()) << "the level content stays hidden after a fight";
}

TEST(SideMission, RaceAimsTheArrowAtTheFirstWaypointUntilItIsTouched) {
  PlayerScene s;
  s.Build({s.Record("L1"), s.Record("L2")}, 2);
  Mission m(s, vSideMissionItem::SideMissionType::Race);
  SceneObject& first = s.Zone("wp0", "RaceWayPoint");
  SceneObject& second = s.Zone("wp1", "RaceWayPoint");
  // Zone puts both waypoints at the same spot, so this one is moved away. Only the first is later
  // brought to the player, which is why the count must end at 1.
  second.SetPosition({30, 0, 30});
  m.item->playerWayPoints = {&first, &second};
  SceneObject& arrowObj = s.w.CreateObject("arrow");
  Arrow* arrow = arrowObj.AddComponent<Arrow>();
  // Killed before the race so that the later check can show a race leaves the opponent dead, where
  // a fight would revive it.
  m.opponentHealth->TakeDamage(500);
  s.w.RunFrames(2);
  ASSERT_EQ(Arrow::ins.ptr(), arrow);
  EXPECT_FALSE(arrowObj.activeSelf()) << "nothing to point at before the race";
  PlayerController::raceWayPointCount = 5;

  s.Use(*m.spot);
  EXPECT_EQ(PlayerController::raceWayPointCount.get(), 0);
  ExpectTimeline(s,
                 {{"arrow on the first waypoint",
                   [&] { return arrowObj.activeSelf() && arrow->lookAtObject.get() == &first; }, 30},
                  {"mission shown", [&] { return m.missionObj->activeSelf(); }, 30},
                  {"player placed", [&] { return Near(s.player->position(), m.playerPos->position()); }, 30}},
                 40);
  EXPECT_TRUE(m.opponentHealth->isDead) << "a race revives nobody";
  s.w.Frame();
  // The direction is taken from the arrow's own position, not the player's. A dot product above
  // 0.999 allows about 2.6 degrees.
  Vec3 to = (first.position() - arrowObj.position()).Normalized();
  EXPECT_GT(Dot(arrowObj.forward(), to), 0.999f) << "the arrow faces its waypoint";

  // The id is copied while the waypoint exists, because touching it destroys the object. After the
  // frames below, the reference first must not be used again; only the id can still be asked
  // about.
  ObjectId firstId = first.id();
  first.SetPosition(s.player->position());
  s.w.RunFrames(3);
  EXPECT_EQ(PlayerController::raceWayPointCount.get(), 1);
  EXPECT_FALSE(s.w.IsAlive(firstId));
  EXPECT_FALSE(arrowObj.activeSelf()) << "its waypoint gone, the arrow hides";
}

// Two items take part: the one on the spot's parent supplies the opponent, the places and the
// mission object, while the static ins supplies only the kind, fight or race.
TEST(SideMission, TheClassWideItemDecidesTheKindNotTheSpotsOwn) {
  using Type = vSideMissionItem::SideMissionType;
  struct Case {
    Type spotKind;
    Type classWideKind;
    bool revived;  ///< a fight revives the spot item's opponent; a race does not
  };
  // The two kinds differ in both cases, so the revival tells which item was asked. With a fight at
  // the spot and a race class-wide the opponent stays dead; with the kinds exchanged it lives
  // again.
  for (Case c : {Case{Type::Fight, Type::Race, false}, Case{Type::Race, Type::Fight, true}}) {
    SCOPED_TRACE(c.revived ? "fight decided class-wide" : "race decided class-wide");
    PlayerScene s;
    s.Build({s.Record("L1"), s.Record("L2")}, 2);
    Mission atSpot(s, c.spotKind);
    // The order of these two constructions matters: ins is expected to be the item made last, and
    // the assertion after the next frame confirms it before the test relies on it.
    Mission latest(s, c.classWideKind);  // created last: the class-wide item
    s.w.Frame();
    ASSERT_EQ(vSideMissionItem::ins.ptr(), latest.item);
    atSpot.opponentHealth->TakeDamage(500);
    s.Use(*atSpot.spot);
    // The mission's steps fall at frame 30, so 40 frames are enough to see them done.
    s.w.RunFrames(40);
    EXPECT_EQ(s.pc->vsidemissionitem.get(), atSpot.item);
    EXPECT_TRUE(atSpot.missionObj->activeSelf()) << "the spot's own item is the one played";
    EXPECT_EQ(!atSpot.opponentHealth->isDead, c.revived);
  }
}

// playerWayPoints stays empty, so there is no first waypoint to hand to the arrow. The rest of the
// mission must still be set up.
TEST(SideMission, RaceWithoutWaypointsLeavesTheArrowHidden) {
  PlayerScene s;
  s.Build({s.Record("L1"), s.Record("L2")}, 2);
  Mission m(s, vSideMissionItem::SideMissionType::Race);
  SceneObject& arrowObj = s.w.CreateObject("arrow");
  Arrow* arrow = arrowObj.AddComponent<Arrow>();
  s.w.RunFrames(2);
  s.Use(*m.spot);
  s.w.RunFrames(40);
  EXPECT_TRUE(m.missionObj->activeSelf());
  EXPECT_FALSE(arrowObj.activeSelf());
  EXPECT_FALSE(arrow->lookAtObject);
}

TEST(SideMission, SpotWithoutItsOwnItemPlacesNothing) {
  PlayerScene s;
  s.Build({s.Record("L1"), s.Record("L2")}, 2);
  // A complete mission exists elsewhere in the scene but is not the spot's parent. It must not be
  // used as a substitute: its opponent stays dead and its mission object hidden.
  Mission elsewhere(s, vSideMissionItem::SideMissionType::Fight);
  elsewhere.opponentHealth->TakeDamage(500);
  Vec3 before = s.player->position();
  s.Use(s.Spot("lonely spot", "SideMission"));
  s.w.RunFrames(60);
  EXPECT_FALSE(s.pc->vsidemissionitem);
  EXPECT_TRUE(Near(s.player->position(), before));
  EXPECT_FALSE(elsewhere.missionObj->activeSelf());
  EXPECT_TRUE(elsewhere.opponentHealth->isDead);
  ASSERT_TRUE(TypeOf<PlayerController>().Call(*s.pc, "EndSideMission"));
  // Ending a mission that never had an item must also leave the player in place. The 150 frames go
  // beyond the 120 after which a real mission moves the player back.
  s.w.RunFrames(150);
  EXPECT_TRUE(Near(s.player->position(), before));
}

// --- cut scene, hiding the player, no UI controller ----------------------------------------------

TEST(CutScene, ShowsItsCameraForThreeSecondsThenStartsPlay) {
  PlayerScene s;
  SceneObject* cutCam = nullptr;
  s.Build({s.Record("L1"), s.Record("L2")}, 2, [&](GamePlay& g) {
    cutCam = &Hidden(s.w, "cutSceneCam");
    g.levels[1].levelData.cutSceneCam = cutCam;
  });
  // Switched off by hand so that the last mark can detect the start of play, which switches the
  // controls on again.
  s.winControls->SetActive(false);
  ASSERT_TRUE(TypeOf<PlayerController>().Call(*s.pc, "iCutScene"));
  // The cameras change over during the call itself, before a frame is played; the way back comes
  // 180 frames, or 3 s, later.
  EXPECT_TRUE(cutCam->activeSelf());
  EXPECT_FALSE(s.mainCam->activeSelf());
  ExpectTimeline(s,
                 {{"cut camera off", [&] { return !cutCam->activeSelf(); }, 180},
                  {"main camera back", [&] { return s.mainCam->activeSelf(); }, 180},
                  {"play started again", [&] { return s.winControls->activeSelf(); }, 180}},
                 240);
}

// Hiding works by disabling renderers, on the player and on its child hair, and not by switching
// the player object off. That keeps the capsule registered, so zones go on reacting to a player
// nobody sees.
TEST(PlayerSkinnedHandler, HidesTheDrawnPartsOfTheActiveBodyOnly) {
  PlayerScene s;
  Renderer* spare = nullptr;
  s.Build({s.Record("L1")}, 1, [&](GamePlay&) {
    SceneObject& bag = s.w.CreateObject("spare hat", s.player);
    spare = bag.AddComponent<Renderer>();
    // The spare's renderer is itself enabled and only its object is off, so a search that included
    // inactive children would disable it and fail the check below.
    bag.SetActive(false);
  });
  auto* capsule = s.player->GetComponent<CharacterCollider>();
  s.pc->PlayerSkinnedHandler();
  EXPECT_FALSE(s.body->enabled());
  EXPECT_FALSE(s.hair->enabled());
  EXPECT_TRUE(spare->enabled()) << "parts under a switched-off object are left alone";
  EXPECT_TRUE(s.player->activeSelf());
  EXPECT_TRUE(capsule->registered()) << "the character still takes part in the physics";
  s.Touch(s.Zone("book", "homework"));
  EXPECT_EQ(PlayerController::homework.get(), 1) << "zones still work while unseen";
}

// Hiding takes the movement input away at once: not even the next frame walks.
TEST(PlayerSkinnedHandler, TheHiddenPlayerStandsFromTheNextFrameOn) {
  PlayerScene s;
  s.Build({s.Record("L1")}, 1);
  s.w.Get<Input>().Press("right");
  s.w.Frame();
  // Two positions one frame apart prove that the held key really moves the player; otherwise
  // standing still after the hiding would prove nothing.
  const Vec3 walking = s.player->position();
  s.w.Frame();
  ASSERT_GT(s.player->position().x, walking.x) << "the key walks the player";
  s.pc->PlayerSkinnedHandler();
  // Taken right after the hiding with no frame in between, so even a single further step of
  // walking would exceed the tolerance.
  const Vec3 hidden = s.player->position();
  s.w.RunFrames(3);
  EXPECT_LT(Distance(s.player->position(), hidden), 1e-6f);
}

// Without the UI controller there are no fades or windows to watch, so the checks look at the
// scene alone: the conversation's stage, the conversation and the hidden player.
TEST(NoUiController, ActivitiesStillRunTheirSceneSteps) {
  PlayerScene s;
  Levels l = s.Record("L1");
  l.levelData.levelUpOnFinishDialogue = true;
  l.levelData.startDialogues = DialoguesStart::onCompelete;
  l.levelData.totalEnemies = 1;
  s.Build({l}, 1, {}, /*withGui=*/false);
  // Switched off first, so that finding it active at the end shows the closing conversation turned
  // it on.
  s.dialougeObj->SetActive(false);
  s.Use(s.Spot("friend", "Talk"));
  // These 4 s are 240 frames, past frame 210 at which a talk with this flag starts the screen
  // routine when a UI controller is there.
  s.w.RunSeconds(4);
  EXPECT_TRUE(s.dialougeObj->activeSelf()) << "the closing conversation's stage";
  EXPECT_TRUE(s.conversation->activeSelf());
  EXPECT_TRUE(s.Hidden());
}

}  // namespace
}  // namespace recess
