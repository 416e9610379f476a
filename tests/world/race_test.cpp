// The race's finish line: the first valid crossing decides, with the waypoint count taken
// against the side mission the player started; the win pays 50 once; the outcome shows after
// the fade.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/packages/ai.h"
#include "platform/packages/melee.h"
#include "platform/physics/physics.h"
#include "player/player_controller.h"
#include "tests/support/play_fixture.h"
#include "world/race_handler.h"
#include "world/side_mission_item.h"
#include "world/spawn_system.h"

namespace recess {
namespace {

using test::PlayScene;

// Far from the waypoints at z = 60, the rival at z = -60 and the start spot, so nobody is on the
// line until a test calls Cross.
constexpr Vec3 kFinishAt{40, 0, 0};

// The pointers refer to objects held by the world and are valid as long as the scene lives. `pc`
// and `txtSideMission` stay null when the scene is built without a player controller or UI.
struct RaceScene : PlayScene {
  PlayerController* pc = nullptr;
  Text* txtSideMission = nullptr;
  vSideMissionItem* item = nullptr;
  RaceHandler* finish = nullptr;
  SceneObject* track = nullptr;
  SceneObject* startSpot = nullptr;
  SceneObject* opponentRunner = nullptr;
  std::vector<SceneObject*> waypoints;
  Levels::LevelData* level = nullptr;

  /// A level with a race of `waypointCount` waypoints; the player has started it.
  explicit RaceScene(int waypointCount = 3, bool withGui = true, bool withPlayerController = true) {
    if (withGui) {
      AddGui();
      txtSideMission = Widget<Text>("txtSideMission", &gui->gameObject());
      gui->gamePlayUI.txtSideMission = txtSideMission;
    }
    // The starting sum behind the later checks: 150 means that one win was paid, 100 none, and 200
    // would mean that it was paid twice.
    GlobalHandler::SetSavedCash(w, 100);
    AddGamePlay({Level("L1"), Level("L2")}, 2, [&](GamePlay&) {
      player->AddComponent<CharacterCollider>();
      if (withPlayerController) pc = player->AddComponent<PlayerController>();
    });
    // The level must be in play before the race is built. EXPECT is used because gtest's fatal
    // assertions return from the function, which a constructor does not allow.
    EXPECT_GT(FramesUntil([&] { return Playing(); }, 400), 0);
    w.Frame();

    // Batching lets the item, the line and the waypoints get their slots and trigger sizes before
    // their components wake.
    w.BeginBatch();
    SceneObject& start = w.CreateObject("RaceStart");
    item = start.AddComponent<vSideMissionItem>();
    item->sideMissionType = vSideMissionItem::SideMissionType::Race;
    item->sideMissionPlayerWinMsg = "You won the race!\n+50";
    item->sideMissionOponentWinMsg = "Too slow.";
    item->rewardedCash = 500;  // kept with the item; the race always pays 50
    startSpot = &w.CreateObject("PlayerPos", &start);
    startSpot->SetPosition({-20, 0, 5});
    item->playerPos = startSpot;
    track = &w.CreateObject("RaceTrack");
    item->missionObj = track;
    // The finish line is one of the mission's objects, switched off with them at the end.
    SceneObject& line = w.CreateObject("Finish", track);
    line.SetPosition(kFinishAt);
    auto* box = line.AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 4, 8};
    finish = line.AddComponent<RaceHandler>();
    for (int i = 0; i < waypointCount; ++i) {
      SceneObject& wp = w.CreateObject("Waypoint" + std::to_string(i), track);
      wp.SetTag("RaceWayPoint");
      wp.SetPosition({10.0f * float(i + 1), 0, 60});
      wp.AddComponent<BoxCollider>()->isTrigger = true;
      waypoints.push_back(&wp);
      // The length of this list is what the player's counter has to reach. With `waypointCount` 0
      // the list is empty and the first crossing already counts.
      item->playerWayPoints.push_back(Ref<SceneObject>(&wp));
    }
    opponentRunner = &w.CreateObject("Rival");
    opponentRunner->SetTag("Enemy");
    opponentRunner->SetPosition({0, 0, -60});
    opponentRunner->AddComponent<CharacterCollider>();
    w.EndBatch();
    w.Frame();
    if (pc) pc->vsidemissionitem = item;
    // The counter is a static member and not part of this scene, so it is set to zero here instead
    // of relying on what an earlier race left in it.
    PlayerController::raceWayPointCount = 0;
    level = &gp->levels[1].levelData;
    SetShown(gp->levels[1].lvlObj, false);  // the side mission's start switched the level off
  }

  void Touch(SceneObject& wp) {
    // The waypoint is brought to the player, not the other way round, so collecting one never
    // takes the player near the finish line. The two frames let the physics report the contact.
    wp.SetPosition(player->position());
    w.RunFrames(2);
  }
  /// Moves `who` onto the finish line and plays until the physics has seen it.
  void Cross(SceneObject& who) {
    who.SetPosition(kFinishAt);
    w.RunFrames(2);
  }
  // Steps off the line so that a following Cross is a new contact; a runner who just stays on the
  // trigger causes no second enter.
  void Leave(SceneObject& who) {
    who.SetPosition({0, 0, -30});
    w.RunFrames(2);
  }
  int Cash() { return GlobalHandler::SavedCash(w); }
  std::string Message() const { return txtSideMission ? txtSideMission->text : ""; }
  bool WindowOpen() const { return winSideMission && winSideMission->activeSelf(); }
};

TEST(Race, CrossingBeforeEveryWaypointDoesNothingAndTheOpponentCanStillWin) {
  RaceScene s(3);
  s.Touch(*s.waypoints[0]);
  s.Touch(*s.waypoints[1]);
  ASSERT_EQ(PlayerController::raceWayPointCount.get(), 2);
  s.Cross(*s.player);
  // The outcome window takes about one second to appear, so two seconds without it show that the
  // early crossing started nothing.
  s.w.RunSeconds(2);
  EXPECT_FALSE(s.finish->finished());
  EXPECT_EQ(s.Cash(), 100);
  EXPECT_FALSE(s.WindowOpen());
  EXPECT_TRUE(s.track->activeSelf());

  // The player is still standing on the line from the refused crossing. That attempt must not have
  // used up the race, or the rival could not win here.
  s.Cross(*s.opponentRunner);
  s.w.RunSeconds(2);
  EXPECT_TRUE(s.WindowOpen());
  EXPECT_EQ(s.Message(), "Too slow.");
  EXPECT_EQ(s.Cash(), 100) << "the opponent's win pays nothing";
}

TEST(Race, TheThirdWaypointThenTheLineWinsAndPaysExactlyFiftyOnce) {
  RaceScene s(3);
  for (SceneObject* wp : s.waypoints) s.Touch(*wp);
  ASSERT_EQ(PlayerController::raceWayPointCount.get(), 3);
  s.Cross(*s.player);
  EXPECT_TRUE(s.finish->finished());
  // Checked right after the crossing, before the fade has run: the money is paid when the line is
  // crossed, not when the window opens.
  EXPECT_EQ(s.Cash(), 150) << "50, whatever the item's rewardedCash";
  EXPECT_EQ(s.txtCash->text, "150");
  s.w.RunSeconds(2);
  EXPECT_EQ(s.Message(), "You won the race!\n+50");
  EXPECT_FALSE(s.track->activeSelf()) << "the mission's objects are switched off";
  EXPECT_TRUE(s.gp->levels[1].lvlObj->activeSelf()) << "the level's objects are back";
  EXPECT_FALSE(s.fadeInOut->activeSelf()) << "the fade ended although the line went with the track";

  // Later crossings, by either runner, change nothing.
  s.track->SetActive(true);
  s.Leave(*s.player);
  s.Cross(*s.player);
  s.Cross(*s.opponentRunner);
  s.w.RunSeconds(2);
  EXPECT_EQ(s.Cash(), 150);
  EXPECT_EQ(s.Message(), "You won the race!\n+50");
}

TEST(Race, TheOpponentFirstShowsItsTextAndALaterValidPlayerCrossingIsIgnored) {
  RaceScene s(1);
  s.Cross(*s.opponentRunner);
  // The waypoint is collected after the rival's win, so the player's crossing is valid in itself,
  // with one of one. The text and the cash must still be those of the rival's win.
  s.Touch(*s.waypoints[0]);
  s.Cross(*s.player);
  s.w.RunSeconds(2);
  EXPECT_EQ(s.Message(), "Too slow.");
  EXPECT_EQ(s.Cash(), 100);
}

TEST(Race, WithoutWaypointsTheFirstCrossingCounts) {
  RaceScene s(0);
  s.Cross(*s.player);
  EXPECT_EQ(s.Cash(), 150);
}

TEST(Race, BothInTheSameStepTheFirstEventHandledWinsAndTwoPlayerCollidersPayOnce) {
  RaceScene s(0);
  // A second collider on the player (a hand), also tagged "Player".
  SceneObject& hand = s.w.CreateObject("Hand", s.player);
  hand.SetTag("Player");
  hand.AddComponent<SphereCollider>()->radius = 0.3f;
  s.w.Frame();
  // The rival is moved first on purpose: the result depends on the order in which the colliders
  // were made, not on the order of these two lines.
  s.opponentRunner->SetPosition(kFinishAt);
  s.player->SetPosition(kFinishAt);
  s.w.RunFrames(2);
  s.w.RunSeconds(2);
  // The player's capsule was made before the opponent's, so its event comes first.
  EXPECT_EQ(s.Message(), "You won the race!\n+50");
  EXPECT_EQ(s.Cash(), 150);
}

TEST(Race, TheFadeThenThePlayerMovedHalfASecondLaterThenTheWindowHalfASecondAfter) {
  RaceScene s(0);
  s.player->SetPosition(kFinishAt);
  // Polls frame by frame instead of calling Cross, so that the timing below starts at the very
  // frame of the crossing.
  int crossed = s.FramesUntil([&] { return s.finish->finished(); }, 5);
  ASSERT_GT(crossed, 0);
  EXPECT_TRUE(s.fadeInOut->activeSelf());
  Quat facing = s.player->rotation();
  // Half a second is 30 frames. The count below starts again from the move, so the window opens
  // about 60 frames after the crossing.
  int moved = s.FramesUntil([&] { return Distance(s.player->position(), s.startSpot->position()) < 1e-4f; }, 100);
  EXPECT_NEAR(moved, 30, 1);
  EXPECT_EQ(s.player->rotation(), facing) << "position only";
  int shown = s.FramesUntil([&] { return s.WindowOpen(); }, 100);
  EXPECT_NEAR(shown, 30, 1);
  EXPECT_EQ(s.Message(), "You won the race!\n+50");
}

TEST(Race, OnlyAPlayerWinTopsTheStreetEnemiesUp) {
  for (bool playerWins : {true, false}) {
    SCOPED_TRACE(playerWins);
    RaceScene s(0);
    // The street's bullies, far from the track; the mission's start cleared them.
    SceneObject& bully = s.w.CreateTemplate("bully");
    bully.SetTag("Bully");
    bully.AddComponent<CharacterController>();
    bully.AddComponent<MeleeInput>();
    bully.AddComponent<NavAgent>();
    bully.AddComponent<CharacterCollider>();
    bully.AddComponent<AIController>();
    s.w.BeginBatch();
    SceneObject& street = s.w.CreateObject("Street");
    // With its radius of 40 the street's sphere spans z from 460 to 540, well clear of the runners
    // and the track.
    street.SetPosition({0, 0, 500});
    street.AddComponent<SphereCollider>()->isTrigger = true;
    street.GetComponent<SphereCollider>()->radius = 40;
    auto* spawn = street.AddComponent<SpawnSystem>();
    spawn->SpawnerTag = "Bully";
    spawn->enemyPrefab = {&bully};
    spawn->maxEnemies = 3;
    spawn->useTerrain = false;
    s.w.EndBatch();
    s.w.RunSeconds(3);
    ASSERT_EQ(s.w.FindAllWithTag("Bully").size(), 3u);
    // The street is filled to three and then emptied, so any bully found at the end must come from
    // the top-up that follows a win.
    spawn->DestroyAllEnemies();
    s.w.RunFrames(2);
    ASSERT_EQ(s.w.FindAllWithTag("Bully").size(), 0u);

    s.Cross(playerWins ? *s.player : *s.opponentRunner);
    // The loser crosses too. In the second run the player therefore reaches the line after the
    // rival, and even that must not bring the bullies back.
    s.Cross(playerWins ? *s.opponentRunner : *s.player);
    s.w.RunSeconds(3);
    EXPECT_EQ(s.w.FindAllWithTag("Bully").size(), playerWins ? 3u : 0u);
  }
}

TEST(Race, APlayerWhoStartedNoMissionDoesNotFinish) {
  RaceScene s(0);
  // Without a started mission there is no waypoint list to compare with. The crossing must be
  // refused, although a count of zero would satisfy this race's empty list.
  s.pc->vsidemissionitem.reset();
  s.Cross(*s.player);
  s.w.RunSeconds(2);
  EXPECT_FALSE(s.finish->finished());
  EXPECT_EQ(s.Cash(), 100);
}

TEST(Race, TheCashSaturatesAtTheLimit) {
  RaceScene s(0);
  // Adding 50 here would pass INT_MAX by 40, and signed overflow is undefined in C++. The sum has
  // to stop at the limit.
  GlobalHandler::SetSavedCash(s.w, INT_MAX - 10);
  s.Cross(*s.player);
  EXPECT_EQ(s.Cash(), INT_MAX);
}

TEST(Race, MissingSlotsAreSkipped) {
  {
    RaceScene s(0, /*withGui=*/true, /*withPlayerController=*/false);
    s.Cross(*s.player);
    s.w.RunSeconds(2);
    EXPECT_FALSE(s.finish->finished()) << "nothing counts the waypoints";
    EXPECT_EQ(s.w.log().Count("RaceHandler: RaceTrack/Finish: no player controller counts the race waypoints"), 1u);
    // The player's refused crossing has logged its message but left the race open, so the rival's
    // crossing still decides it.
    s.Cross(*s.opponentRunner);
    EXPECT_TRUE(s.finish->finished()) << "the opponent can still win";
  }
  {
    RaceScene s(0, /*withGui=*/false);
    s.Cross(*s.player);
    s.w.RunSeconds(2);
    EXPECT_EQ(s.Cash(), 150) << "no UI controller: paid all the same";
    EXPECT_FALSE(s.track->activeSelf());
  }
}

}  // namespace
}  // namespace recess
