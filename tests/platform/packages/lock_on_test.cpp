// Lock-on: the key toggles it, the locked character faces its opponent after moving, and the
// lock lets go of an opponent that dies or walks out of range.

#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"

namespace recess::test {
namespace {

// A player at the origin with a lock range of 6 and a melee reach of 2. The tests place opponents
// around it and read the lock and the facing.
struct LockOn : ::testing::Test {
  World w;
  SceneObject& player = w.CreateObject("player");
  LockOnTarget* lock = nullptr;
  MeleeInput* input = nullptr;

  SceneObject& Enemy(const std::string& name, Vec3 at, const std::string& tag = "Enemy") {
    SceneObject& o = w.CreateObject(name);
    o.SetTag(tag);
    o.SetPosition(at);
    o.AddComponent<CharacterController>();
    return o;
  }
  void SetUp() override {
    w.log().SetEcho(false);
    player.SetTag("Player");
    player.AddComponent<CharacterController>();
    input = player.AddComponent<MeleeInput>();
    player.AddComponent<MeleeManager>()->reach = 2;
    lock = player.AddComponent<LockOnTarget>();
    lock->range = 6;
  }
  // Press and release each get a frame, so a second TapKey() counts as a new press and toggles the
  // lock back.
  void TapKey() {
    w.Get<Input>().Press("l");
    w.Frame();
    w.Get<Input>().Release("l");
    w.Frame();
  }
  Vec3 Facing() const { return player.forward(); }
};

TEST_F(LockOn, TheKeyLocksOntoTheNearestLivingOpponentInRange) {
  Enemy("far", {0, 0, -5});
  // Wins at distance 3 over "far" at 5. The two closer ones, both at 1, are ruled out by tag and
  // by death, and the last one lies just over 7 away, beyond the range of 6.
  SceneObject& near = Enemy("near", {3, 0, 0});
  Enemy("friend", {1, 0, 0}, "CompanionAI");
  SceneObject& dead = Enemy("dead", {0, 0, 1});
  dead.GetComponent<CharacterController>()->isDead = true;
  Enemy("out of range", {-0.5f, 0, 7});
  w.Frame();
  TapKey();
  ASSERT_EQ(lock->target(), &near);
  EXPECT_GT(Facing().x, 0.99f);
  TapKey();
  EXPECT_FALSE(lock->locked());
}

TEST_F(LockOn, TheLockedCharacterFacesItsTargetWhileWalkingAndItsAttackLands) {
  SceneObject& e = Enemy("bully", {-1.5f, 0, 0});
  w.Frame();
  TapKey();
  ASSERT_TRUE(lock->locked());
  // The target is on the -x side, so without the lock the walk would leave the player facing +z.
  w.Get<Input>().Press("up");  // walking away along +z
  w.RunFrames(10);
  w.Get<Input>().Release("up");
  Vec3 to = e.position() - player.position();
  // Height is dropped so that only the heading on the ground is compared.
  to.y = 0;
  EXPECT_GT(Dot(Facing(), to.Normalized()), 0.999f);
  // The enemy started 1.5 away and the reach is 2, so the attack can land as long as the walk
  // covered less than about 1.3.
  w.Get<Input>().Press("space");
  w.Frame();
  w.Get<Input>().Release("space");
  w.Frame();
  EXPECT_LT(e.GetComponent<CharacterController>()->currentHealth, 100);
}

TEST_F(LockOn, LetsGoOfATargetThatDiesOrLeavesTheRange) {
  for (const char* how : {"dies", "leaves", "switched off"}) {
    SCOPED_TRACE(how);
    SceneObject& e = Enemy(how, {0, 0, 3});
    w.Frame();
    lock->Toggle();
    ASSERT_EQ(lock->target(), &e);
    if (std::string(how) == "dies") e.GetComponent<CharacterController>()->isDead = true;
    else if (std::string(how) == "leaves") e.SetPosition({0, 0, 9});
    else e.SetActive(false);
    // Turned to +x while the enemy is on the +z side: a lock still held would turn the player
    // back, so the facing below proves the release.
    player.SetEulerAngles({0, 90, 0});
    w.Frame();
    EXPECT_FALSE(lock->locked());
    EXPECT_GT(Facing().x, 0.99f);  // no longer turned toward it
    // Removed so that the next round's enemy is the sole candidate. The frame after it lets the
    // destruction take effect.
    w.Destroy(&e);
    w.Frame();
  }
}

TEST_F(LockOn, NothingInRangeLocksNothing) {
  Enemy("far", {0, 0, 20});
  w.Frame();
  TapKey();
  EXPECT_FALSE(lock->locked());
}

}  // namespace
}  // namespace recess::test
