// The death handler through the frame loop: the kill count and the level-up at its target,
// removals, the side-mission fight, the player's and the companion's deaths, and the cash drop.

#include <gtest/gtest.h>

#include "platform/packages/minimap.h"
#include "platform/physics/physics.h"
#include "platform/storage/stores.h"
#include "player/player_controller.h"
#include "tests/support/play_fixture.h"
#include "world/death_handler.h"
#include "world/enemy_cash.h"

namespace recess {
namespace {

using test::PlayScene;

// Every wait below is counted in frames, so the timings hold only while one world frame advances
// the clock by 1/60 s.
constexpr int kFps = 60;

/// A level scene with the UI controller; level `level` of three, whose kill target is `target`.
struct Fight {
  PlayScene s;

  // The saved coins are set before the UI and the level controller exist, so both start from a
  // balance of 1000. All three levels get the same target, so the choice of level changes only
  // what follows a win. The closing frame lets the scene start before a test adds enemies.
  explicit Fight(int target, int level = 2, bool gui = true) {
    Currency(s.w).Set("coins", 1000);
    if (gui) s.AddGui();
    std::vector<Levels> levels;
    for (int i = 1; i <= 3; ++i) {
      levels.push_back(s.Level("L" + std::to_string(i)));
      levels.back().levelData.totalEnemies = target;
    }
    s.AddGamePlay(levels, level);
    s.w.Frame();
  }

  // The returned reference belongs to the scene object and dangles once the body is removed. Tests
  // that outlast the removal keep the object's id instead.
  DeathHandler& Enemy(const std::string& name, Vec3 at = {}) {
    SceneObject& o = s.w.CreateObject(name);
    o.SetTag("Enemy");
    o.SetPosition(at);
    auto* d = o.AddComponent<DeathHandler>();
    o.AddComponent<MeleeInput>();
    return *d;
  }

  int Count() { return s.gp->currentEnemies; }
  // Either screen counts as a win, because which one appears depends on the level: level 2 shows
  // the level-up, level 3 the rating prompt.
  bool WonScreen() { return s.winLevelUp->activeSelf() || s.winRate->activeSelf(); }
  // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
  // one: 3.9 s gives 234 frames.
  void Seconds(double t) { s.w.RunFrames(static_cast<int>(t * kFps + 0.5)); }
};

TEST(DeathHandler, BulliesCountTheRestGoAfterFourSeconds) {
  Fight f(5);
  DeathHandler& bully = f.Enemy("Big bully");
  DeathHandler& other = f.Enemy("Bully");  // the count goes by the lower-case name
  bully.TakeDamage(500);
  other.TakeDamage(500);
  f.s.w.RunFrames(2);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_TRUE(bully.deathHandled());
  EXPECT_TRUE(other.deathHandled());
  ObjectId otherId = other.gameObject().id();
  // With the two frames already run this makes 236, just short of the 240 at which the body goes;
  // the next 0.2 s brings it to 248.
  f.Seconds(3.9);
  EXPECT_TRUE(f.s.w.IsAlive(otherId));
  f.Seconds(0.2);
  EXPECT_FALSE(f.s.w.IsAlive(otherId)) << "removed 4 s after its death";
  f.Seconds(10);
  EXPECT_TRUE(bully.gameObject().activeInHierarchy()) << "a bully's body stays";
  EXPECT_EQ(f.Count(), 1);
}

TEST(DeathHandler, TheKillThatReachesTheTargetWinsAndPaysOnce) {
  Fight f(2);
  DeathHandler& a = f.Enemy("bully_1");
  DeathHandler& b = f.Enemy("bully_2");
  DeathHandler& extra = f.Enemy("thug");
  a.TakeDamage(500);
  // Eight seconds is well past the 4 s a win takes to show, so a missing screen means no win was
  // started, not that it is still pending.
  f.Seconds(8);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_FALSE(f.WonScreen()) << "one short of the target";
  b.TakeDamage(500);
  f.s.w.Frame();
  EXPECT_EQ(f.Count(), 2);
  f.Seconds(3.9);
  EXPECT_FALSE(f.WonScreen());
  f.Seconds(0.3);  // 1.5 s then 2.5 s
  ASSERT_TRUE(f.s.winLevelUp->activeSelf());
  const int paid = GlobalHandler::SavedCash(f.s.w);
  // The reward varies within a range, so the test bounds it: 159 to 258 on top of the starting
  // 1000.
  EXPECT_GE(paid, 1000 + 159);
  EXPECT_LE(paid, 1000 + 258);
  const std::string shown = f.s.txtLevelUp->text;

  // A later death while the count still equals the target reaches the level-up again.
  f.s.winLevelUp->SetActive(false);
  // The name holds no "bully", so this death leaves the count at 2, still equal to the target.
  extra.TakeDamage(500);
  f.Seconds(5);
  EXPECT_EQ(f.Count(), 2);
  EXPECT_TRUE(f.s.winLevelUp->activeSelf()) << "the screen shows again";
  EXPECT_EQ(GlobalHandler::SavedCash(f.s.w), paid) << "but the reward is not paid twice";
  EXPECT_EQ(f.s.txtLevelUp->text, shown);
}

TEST(DeathHandler, ATargetOfZeroIsWonByAnyDeathEvenAfterTheBodyIsGone) {
  // Level 3 asks for a rating first: its prompt comes 5.5 s after the death.
  Fight f(0, 3);
  // A thug adds nothing to the count, so it stays at 0, which already equals the target when the
  // death is handled.
  DeathHandler& e = f.Enemy("thug");
  ObjectId id = e.gameObject().id();
  e.TakeDamage(500);
  f.Seconds(4.2);
  EXPECT_FALSE(f.s.w.IsAlive(id)) << "removed at 4 s";
  EXPECT_FALSE(f.s.winRate->activeSelf());
  f.Seconds(1.5);
  EXPECT_TRUE(f.s.winRate->activeSelf()) << "the UI controller owns the level-up, so it outlives the body";
  EXPECT_EQ(f.Count(), 0);
}

TEST(DeathHandler, RunsOnceAcrossARevive) {
  Fight f(5);
  DeathHandler& e = f.Enemy("bully");
  e.TakeDamage(500);
  f.s.w.RunFrames(2);
  ASSERT_EQ(f.Count(), 1);
  // The side-mission fight revives its opponent this way.
  e.isDead = false;
  e.currentHealth = 100;
  // Frames run while the enemy is alive again, giving the handler the chance to notice the revive
  // before the second death.
  f.s.w.RunFrames(2);
  e.TakeDamage(500);
  f.Seconds(1);
  EXPECT_TRUE(e.isDead);
  EXPECT_EQ(f.Count(), 1) << "handled once only";
}

TEST(DeathHandler, HidesTheMapMarker) {
  Fight f(5);
  DeathHandler& e = f.Enemy("bully");
  auto* marker = e.gameObject().AddComponent<MapMarker>();
  f.s.w.Frame();
  // The marker has to be on first, or the check after the death would prove nothing.
  ASSERT_TRUE(marker->isActive);
  e.TakeDamage(500);
  f.s.w.RunFrames(2);
  EXPECT_FALSE(marker->isActive);
}

TEST(DeathHandler, WithoutTheUiOnlyTheFlagIsSet) {
  // With a target of 1 this single bully would win the level if it were counted, so a count of 0
  // shows the death went no further than the flag.
  Fight f(1, 2, false);
  DeathHandler& e = f.Enemy("bully");
  e.TakeDamage(500);
  f.Seconds(6);
  EXPECT_TRUE(e.deathHandled());
  EXPECT_EQ(f.Count(), 0);
}

TEST(DeathHandler, WithoutALevelControllerNothingBreaks) {
  PlayScene s;
  s.AddGui();
  // The name takes the death into the side-mission branch as well, which finds no player and logs
  // that.
  SceneObject& o = s.w.CreateObject("bully sidemission");
  o.SetTag("Enemy");
  auto* e = o.AddComponent<DeathHandler>();
  s.w.Frame();
  e->TakeDamage(500);
  // 400 frames are about 6.7 s, longer than the slowest win path of 5.5 s.
  s.w.RunFrames(400);
  EXPECT_TRUE(e->deathHandled());
  EXPECT_FALSE(s.winLevelUp->activeSelf());
  EXPECT_TRUE(s.w.log().Contains("no player to end the side mission"));
}

TEST(DeathHandler, PlayerAndCompanionDeathsFailTheLevelEachForItsCause) {
  struct Case {
    const char* tag;
    bool removed;
    FailCause cause;
  };
  for (Case c : {Case{"Player", false, FailCause::PlayerBeaten}, Case{"CompanionAI", true, FailCause::FriendBeaten}}) {
    SCOPED_TRACE(c.tag);
    Fight f(3);
    SceneObject& o = f.s.w.CreateObject("someone");
    o.SetTag(c.tag);
    auto* d = o.AddComponent<DeathHandler>();
    const ObjectId id = o.id();
    f.s.w.Frame();
    d->TakeDamage(500);
    f.Seconds(4.8);
    EXPECT_TRUE(f.s.winLevelFail->activeSelf());
    EXPECT_EQ(f.s.gui->failCause(), c.cause);
    EXPECT_TRUE(f.s.w.IsAlive(id));
    f.Seconds(0.3);
    // The companion's body goes between 4.8 and 5.1 s after the death, while the player's stays.
    EXPECT_EQ(!f.s.w.IsAlive(id), c.removed);
    EXPECT_EQ(GlobalHandler::SavedCash(f.s.w), 1000);
  }
}

// The fail screen follows the fixed 1.5 s of ILevelFail by the death's own wait: 1 s for the
// player, 0.5 s for the companion.
TEST(DeathHandler, TheCompanionsFailWaitsHalfASecondThePlayersOne) {
  struct Case {
    const char* tag;
    double seconds;
  };
  for (Case c : {Case{"Player", 2.5}, Case{"CompanionAI", 2.0}}) {
    SCOPED_TRACE(c.tag);
    Fight f(3);
    SceneObject& o = f.s.w.CreateObject("someone");
    o.SetTag(c.tag);
    auto* d = o.AddComponent<DeathHandler>();
    f.s.w.Frame();
    d->TakeDamage(500);
    const int frames = f.s.FramesUntil([&] { return f.s.winLevelFail->activeSelf(); }, 400);
    // The expected counts are 150 and 120 frames. A tolerance of 2 absorbs frame-order differences
    // yet cannot confuse the two cases.
    EXPECT_NEAR(frames, c.seconds * kFps, 2);
  }
}

TEST(DeathHandler, ASideMissionBullyIsCountedAndEndsTheMission) {
  Fight f(5);
  SceneObject& playerObj = f.s.w.CreateObject("hero");
  playerObj.SetTag("Player");
  auto* pc = playerObj.AddComponent<PlayerController>();
  SceneObject& item = f.s.w.CreateObject("Mission");
  auto* mission = item.AddComponent<vSideMissionItem>();
  SceneObject& missionObj = f.s.w.CreateObject("missionObj");
  SceneObject& back = f.s.w.CreateObject("playerPosTemp");
  back.SetPosition({7, 0, 7});
  mission->missionObj = &missionObj;
  mission->playerPosTemp = &back;
  pc->vsidemissionitem = mission;
  f.s.w.Frame();

  // The name matches both rules: "bully" raises the count and "sidemission" ends the mission.
  DeathHandler& opponent = f.Enemy("bully sidemission");
  opponent.TakeDamage(500);
  f.s.w.RunFrames(2);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_TRUE(missionObj.activeSelf());
  f.Seconds(2.1);
  EXPECT_FALSE(missionObj.activeSelf()) << "EndSideMission ran 2 s after the death";
  // The player is moved to playerPosTemp, set away from the origin so that the move can be seen.
  EXPECT_EQ(playerObj.position(), back.position());
}

// --- the cash drop ----------------------------------------------------------------------

TEST(CashDrop, APickUpAppearsAUnitAboveTheEnemyOneSecondAfterItsDeath) {
  struct Case {
    const char* name;
    bool moves;
  };
  for (Case c : {Case{"standing", false}, Case{"still sliding", true}}) {
    SCOPED_TRACE(c.name);
    Fight f(5);
    // A template must stay out of component searches, or the check for no pick-up before the first
    // second would find this one.
    SceneObject& pickup = f.s.w.CreateTemplate("Cash");
    pickup.AddComponent<vCashItem>()->value = 10;
    DeathHandler& e = f.Enemy("bully", {2, 0, 5});
    auto* drop = e.gameObject().AddComponent<EnemyCashHandler>();
    drop->cashPrefab = &pickup;
    drop->priceValue = 999;
    e.TakeDamage(500);
    f.s.w.Frame();
    // The enemy moves after its death but before the drop, so the expected {3, 1, 6} proves the
    // position is read when the pick-up appears, not at the death.
    if (c.moves) e.gameObject().SetPosition({3, 0, 6});
    // One frame plus 57 makes 58, just under the 60 of one second; the next 6 frames pass it.
    f.Seconds(0.95);
    EXPECT_EQ(f.s.w.FindComponent<vCashItem>(), nullptr);
    f.Seconds(0.1);
    auto* cash = f.s.w.FindComponent<vCashItem>();
    ASSERT_NE(cash, nullptr);
    const Vec3 want = c.moves ? Vec3{3, 1, 6} : Vec3{2, 1, 5};
    EXPECT_EQ(cash->gameObject().position(), want);
    f.Seconds(3);
    EXPECT_EQ(f.s.w.FindComponents<vCashItem>().size(), 1u) << "one pick-up per death";
  }
}

TEST(CashDrop, AnEnemyWithoutATemplateDropsNothing) {
  Fight f(5);
  DeathHandler& e = f.Enemy("bully");
  e.gameObject().AddComponent<EnemyCashHandler>();
  e.TakeDamage(500);
  // Two seconds go past the moment a drop would have appeared.
  f.Seconds(2);
  EXPECT_TRUE(f.s.w.log().Contains("no cashPrefab"));
  EXPECT_EQ(f.s.w.FindComponent<vCashItem>(), nullptr);
}

}  // namespace
}  // namespace recess
