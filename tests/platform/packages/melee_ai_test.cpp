/*
 * Checks melee hits and the enemy AI with fighters that each carry a CharacterController, a
 * MeleeInput and a MeleeManager. An attack comes from the space key or from MeleeInput::Attack(),
 * and its effect is read from the opponents' health after the next frame. The AI tests add an
 * AIController to an enemy, let simulated time run, and read its state, position and attack count.
 * Tags decide the sides: a Player hits an Enemy but not a CompanionAI.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "platform/packages/ai.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"

namespace recess::test {
namespace {

// Plain pointers to one object and its components. The World made them, so a Fighter must not be
// used after its World is gone.
struct Fighter {
  SceneObject* obj;
  CharacterController* cc;
  MeleeInput* in;
  MeleeManager* mm;
};

Fighter MakeFighter(World& w, const std::string& name, const std::string& tag, Vec3 at) {
  SceneObject& o = w.CreateObject(name);
  o.SetTag(tag);
  o.SetPosition(at);
  auto* cc = o.AddComponent<CharacterController>();
  auto* in = o.AddComponent<MeleeInput>();
  auto* mm = o.AddComponent<MeleeManager>();
  return {&o, cc, in, mm};
}

// --- melee ------------------------------------------------------------------------------

struct MeleeFixture : ::testing::Test {
  // Must stay declared before player, whose initializer creates its object in this World.
  World w;
  // The player faces +z (the default facing); enemies around it.
  Fighter player = MakeFighter(w, "player", "Player", {0, 0, 0});
  void SetUp() override {
    player.mm->damage = 10;
    player.mm->reach = 2;
    player.mm->attackCooldown = 0.5f;
    w.Frame();
  }
};

TEST_F(MeleeFixture, AttackHitsOpponentsInReachAndInFrontOnly) {
  struct Target {
    const char* name;
    const char* tag;
    Vec3 at;
    bool hit;
  };
  // With reach 2, "slightly aside" is about 1.58 away and is hit, while 2.5 is too far. The last
  // two are only 1 away, so they are spared for their direction and their tag, not for distance.
  const Target targets[] = {
      {"in reach", "Enemy", {0, 0, 1.5f}, true},
      {"slightly aside", "Enemy", {0.5f, 0, 1.5f}, true},
      {"out of reach", "Enemy", {0, 0, 2.5f}, false},
      {"behind", "Enemy", {0, 0, -1}, false},
      {"same side", "CompanionAI", {0, 0, 1}, false},
  };
  std::vector<Fighter> made;
  for (const Target& t : targets) made.push_back(MakeFighter(w, t.name, t.tag, t.at));
  w.Frame();
  w.Get<Input>().Press("space");
  w.Frame();
  // made has the same order as targets, so index i pairs a fighter with its expectation. One hit
  // takes 10 from 100.
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(targets[i].name);
    EXPECT_FLOAT_EQ(made[i].cc->currentHealth, targets[i].hit ? 90 : 100);
  }
  // Two enemies were hit, yet the count is 1: it counts attacks, not hits.
  EXPECT_EQ(player.mm->attackCount(), 1);
}

TEST_F(MeleeFixture, EachAttackHitsOnceAndCooldownDropsPresses) {
  Fighter enemy = MakeFighter(w, "enemy", "Enemy", {0, 0, 1});
  Input& in = w.Get<Input>();
  in.Press("space");
  w.Frame();
  in.Release("space");
  w.RunFrames(3);  // holding or releasing does not hit again
  EXPECT_FLOAT_EQ(enemy.cc->currentHealth, 90);
  in.Press("space");  // inside the cooldown: dropped
  w.Frame();
  in.Release("space");
  w.Frame();
  EXPECT_FLOAT_EQ(enemy.cc->currentHealth, 90);
  // Waits out the 0.5 s cooldown, so the next press is accepted and health goes from 90 to 80.
  w.RunSeconds(0.5);
  in.Press("space");
  w.Frame();
  EXPECT_FLOAT_EQ(enemy.cc->currentHealth, 80);
  // Three presses were made, and the dropped one is not counted.
  EXPECT_EQ(player.mm->attackCount(), 2);
}

TEST_F(MeleeFixture, EnemyHitsPlayerAndDeadFightersNeitherHitNorAreHit) {
  Fighter enemy = MakeFighter(w, "enemy", "Enemy", {0, 0, 1});
  // Turned to face the player at the origin, since an attack reaches only what is in front.
  enemy.obj->SetRotation(Quat::LookRotation({0, 0, -1}));
  w.Frame();
  enemy.in->Attack();
  w.Frame();
  EXPECT_FLOAT_EQ(player.cc->currentHealth, 90);

  // Far more than the 100 health, which stops at 0 and does not go negative.
  enemy.cc->TakeDamage(1000);
  player.in->Attack();
  w.Frame();
  // The player's attack did take place, so the unchanged health below is not due to a missing
  // attack.
  EXPECT_EQ(player.mm->attackCount(), 1);
  EXPECT_FLOAT_EQ(enemy.cc->currentHealth, 0);
  w.RunSeconds(1);
  enemy.in->Attack();
  w.Frame();
  EXPECT_FLOAT_EQ(player.cc->currentHealth, 90) << "a dead enemy does not attack";
}

// --- AI ---------------------------------------------------------------------------------

struct AIFixture : ::testing::Test {
  World w;
  Fighter enemy = MakeFighter(w, "enemy", "Enemy", {0, 0, 0});
  // Declared after enemy because its initializer uses enemy.obj.
  AIController* ai = enemy.obj->AddComponent<AIController>();
  void SetUp() override {
    ai->sightRange = 5;
    ai->attackReach = 1;
    // Longer than attackReach, so an enemy that stops 1 away can still land its hits.
    enemy.mm->reach = 1.5f;
  }
};

TEST(AI, ChasesThePlayerOnlyInsideSightRange) {
  struct Case {
    float playerZ;
    bool chases;
  };
  // With a sight range of 5, a player at 4 is seen and one at 8 is not. Each case builds its own
  // World, so nothing carries over.
  for (const Case& c : {Case{4, true}, Case{8, false}}) {
    SCOPED_TRACE(c.playerZ);
    World w;
    Fighter e = MakeFighter(w, "enemy", "Enemy", {0, 0, 0});
    auto* brain = e.obj->AddComponent<AIController>();
    brain->sightRange = 5;
    Fighter p = MakeFighter(w, "player", "Player", {0, 0, c.playerZ});
    w.RunSeconds(0.5);
    EXPECT_EQ(brain->state() == AIState::Chase, c.chases);
    EXPECT_EQ(brain->target() == p.obj, c.chases);
    if (c.chases) EXPECT_GT(e.obj->position().z, 1.0f) << "ran toward the player";
    else EXPECT_EQ(e.obj->position(), Vec3{}) << "no waypoints: stays put";
  }
}

TEST_F(AIFixture, AttacksInReachAndStopsWhenDead) {
  Fighter player = MakeFighter(w, "player", "Player", {0, 0, 3});
  enemy.mm->attackCooldown = 1;
  w.RunSeconds(2);
  EXPECT_EQ(ai->state(), AIState::Attack);
  // The enemy starts 3 away and closes in to attackReach, which is 1. The extra 0.01 allows for
  // rounding.
  EXPECT_LE(Distance(enemy.obj->position(), player.obj->position()), 1.01f);
  EXPECT_LT(player.cc->currentHealth, 100);
  EXPECT_GE(enemy.mm->attackCount(), 1);

  enemy.cc->TakeDamage(1000);
  // Health and position are noted after the death, so two more seconds must change neither.
  float health = player.cc->currentHealth;
  Vec3 at = enemy.obj->position();
  w.RunSeconds(2);
  EXPECT_EQ(ai->state(), AIState::Dead);
  EXPECT_FLOAT_EQ(player.cc->currentHealth, health);
  EXPECT_EQ(enemy.obj->position(), at);
}

TEST_F(AIFixture, PatrolsTheWaypointsInOrderAtPatrolSpeed) {
  SceneObject& area = w.CreateObject("area");
  // Waypoints are the children of the area: a is index 0 and b is index 1.
  SceneObject& a = w.CreateObject("a", &area);
  a.SetPosition({2, 0, 0});
  SceneObject& b = w.CreateObject("b", &area);
  b.SetPosition({2, 0, 2});
  ai->waypointArea = Ref<SceneObject>(&area);
  ai->patrolSpeed = 1;
  // The first waypoint lies straight along +x, so one second at speed 1 should bring the enemy to
  // about x = 1.
  w.RunSeconds(1);
  EXPECT_EQ(ai->state(), AIState::Patrol);
  EXPECT_NEAR(enemy.obj->position().x, 1, 0.1f) << "patrol pace, not walk speed";
  // Where it stands each time it moves on to the next waypoint.
  std::vector<std::pair<size_t, Vec3>> switches;
  size_t index = ai->waypointIndex();
  // Stops at the second switch, or after 360 frames, so a stuck patrol fails the size check below
  // and does not loop forever.
  for (int i = 0; i < 60 * 6 && switches.size() < 2; ++i) {
    w.Frame();
    if (ai->waypointIndex() != index) {
      index = ai->waypointIndex();
      // Stores the new index with the position at the switch, so the entry for index 1 should lie
      // near a, the waypoint just reached.
      switches.emplace_back(index, enemy.obj->position());
    }
  }
  ASSERT_EQ(switches.size(), 2u);
  EXPECT_EQ(switches[0].first, 1u);
  EXPECT_LE(Distance(switches[0].second, a.position()), ai->waypointTolerance + 0.05f);
  EXPECT_EQ(switches[1].first, 0u) << "back to the first after the last";
  EXPECT_LE(Distance(switches[1].second, b.position()), ai->waypointTolerance + 0.05f);
}

}  // namespace
}  // namespace recess::test
