/*
 * Checks the character controller by running small worlds for a set time and comparing health,
 * stamina and position with hand-worked numbers. Each test builds its own World, adds a
 * controller, usually with an input component beside it through MakeCharacter, sets public fields,
 * then advances frames so the engine applies them. The "Player" and "Enemy" tags matter: the first
 * takes its movement from keys and the joystick and has its health handlers run per frame, while
 * the second keeps the axis values a test writes and has them run per physics step. Many
 * expectations lean on the controller's defaults, such as 100 health, walk speed 2 and run speed
 * 5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "platform/packages/character.h"
#include "platform/input/input.h"
#include "platform/packages/melee.h"
#include "platform/physics/collider.h"

namespace recess::test {
namespace {

// A character built in code: controller plus input, tagged as asked.
struct Character {
  // Borrowed pointers: the World passed to MakeCharacter holds the object and its components, so a
  // Character must not be used after that World is gone.
  SceneObject* obj;
  CharacterController* cc;
  MeleeInput* in;
};

Character MakeCharacter(World& w, const std::string& name, const std::string& tag) {
  SceneObject& o = w.CreateObject(name);
  o.SetTag(tag);
  auto* cc = o.AddComponent<CharacterController>();
  auto* in = o.AddComponent<MeleeInput>();
  return {&o, cc, in};
}

// --- health step order ------------------------------------------------------------------

// The game's death handler as a game would write it: an extension of the controller.
class DyingPlayer : public SubclassOf<DyingPlayer, CharacterController> {
 public:
  // Type().name reports this string, not the base controller's name;
  // ExtendedTypeKeepsOperationsAndName relies on it.
  static constexpr std::string_view kTypeName = "DyingPlayer";
  // Must be set before the first health step, because OnHealthStep writes through it without a
  // null check.
  std::vector<std::string>* log = nullptr;
  int deaths = 0;

 protected:
  void OnHealthStep() override {
    // The cast drops the fraction, so the log compares whole points of health.
    log->push_back("handler:" + std::to_string(static_cast<int>(currentHealth)));
    if (currentHealth <= 0 && !isDead) ++deaths;
  }
};

TEST(HealthStep, GameHandlerRunsOncePerStepBeforeRecovery) {
  struct Case {
    const char* tag;
    bool everyFrame;
  };
  // The same 0.04 s frame is run for both tags: the player's handlers are called once for the
  // frame, the enemy's once for each of its two physics steps.
  for (const Case& c : {Case{"Player", true}, Case{"Enemy", false}}) {
    SCOPED_TRACE(c.tag);
    World w;
    std::vector<std::string> log;
    SceneObject& o = w.CreateObject("c");
    o.SetTag(c.tag);
    auto* hc = o.AddComponent<DyingPlayer>();
    hc->log = &log;
    hc->maxHealth = 100;
    hc->currentHealth = 50;
    hc->healthRecovery = 50;  // one point per 0.02 s step
    hc->AddHealthStepHandler([&](HealthController& h) {
      log.push_back("callback:" + std::to_string(static_cast<int>(h.currentHealth)));
    });
    w.Frame();  // Start: physics steps reach a component from the next frame on
    // The starting frame may already have recovered some health and logged a step, so both are
    // reset to make the measured frame begin at exactly 50.
    hc->currentHealth = 50;
    log.clear();
    w.Frame(0.04);  // two physics steps, one frame
    // Each handler sees the health from before this step's recovery.
    std::vector<std::string> want = c.everyFrame
        ? std::vector<std::string>{"handler:50", "callback:50"}
        : std::vector<std::string>{"handler:50", "callback:50", "handler:51", "callback:51"};
    EXPECT_EQ(log, want);
    // Recovery does not depend on how often the handlers ran: two steps of 50 * 0.02 = 1 point
    // give 52 for both tags.
    EXPECT_FLOAT_EQ(hc->currentHealth, 52);
  }
}

TEST(HealthStep, ExtendedTypeKeepsOperationsAndName) {
  World w;
  auto* hc = w.CreateObject("c").AddComponent<DyingPlayer>();
  std::vector<std::string> log;
  hc->log = &log;
  EXPECT_EQ(hc->Type().name, "DyingPlayer");
  // DyingPlayer declares no operations of its own, so this call succeeds only if the lookup
  // reaches those of the controller it extends.
  EXPECT_TRUE(hc->Type().Call(*hc, "TakeDamage", 30.0f));
  EXPECT_FLOAT_EQ(hc->currentHealth, 70);
}

TEST(Health, RecoveryWaitsItsDelayThenRisesAtItsRate) {
  // Damage at t = 0 down to 40; delay 1 s, then 10 points a second, capped at 100.
  struct Case {
    double at;
    float health;
  };
  // Times must ascend, since t runs on from case to case. At 1.5 s recovery has run for 0.5 s,
  // giving 40 + 5 = 45; at 7.0 s, 40 + 60 just reaches the cap, and 9.0 s shows it holds.
  const Case cases[] = {{0.5, 40}, {1.0, 40}, {1.5, 45}, {3.0, 60}, {7.0, 100}, {9.0, 100}};
  for (const char* tag : {"Player", "Enemy"}) {
    SCOPED_TRACE(tag);
    World w;
    auto ch = MakeCharacter(w, "c", tag);
    ch.cc->maxHealth = 100;
    ch.cc->currentHealth = 100;
    ch.cc->healthRecovery = 10;
    ch.cc->healthRecoveryDelay = 1;
    w.Frame(0.02);  // started
    ch.cc->TakeDamage(60);
    double t = 0;
    for (const Case& c : cases) {
      // The small margin absorbs rounding in the summed 0.02 steps; without it a sum a hair under
      // the target would run one frame too many, and that frame's 0.2 points exceed the 0.05
      // tolerance.
      while (t < c.at - 1e-9) {
        w.Frame(0.02);
        t += 0.02;
      }
      EXPECT_NEAR(ch.cc->currentHealth, c.health, 0.05f) << "at " << c.at;
    }
  }
}

TEST(Health, DamageRestartsTheDelay) {
  World w;
  auto ch = MakeCharacter(w, "c", "Enemy");
  ch.cc->healthRecovery = 10;
  ch.cc->healthRecoveryDelay = 1;
  ch.cc->TakeDamage(50);
  w.RunSeconds(0.9);
  ch.cc->TakeDamage(10);
  // Now 1.8 s after the first hit but 0.9 s after the second: a delay counted from the first would
  // already have let health rise.
  w.RunSeconds(0.9);
  EXPECT_FLOAT_EQ(ch.cc->currentHealth, 40) << "the second hit restarted the wait";
  w.RunSeconds(0.6);
  EXPECT_GT(ch.cc->currentHealth, 40);
}

TEST(Health, DeathIsSetOnceAndStopsRecovery) {
  World w;
  auto ch = MakeCharacter(w, "c", "Player");
  ch.cc->healthRecovery = 100;
  int deaths = 0;
  ch.cc->onDead = [&](HealthController&) { ++deaths; };
  ch.cc->TakeDamage(60);
  EXPECT_FALSE(ch.cc->isDead);
  ch.cc->TakeDamage(60);
  EXPECT_TRUE(ch.cc->isDead);
  EXPECT_FLOAT_EQ(ch.cc->currentHealth, 0);
  // Neither another hit nor healing may touch a dead character, and two seconds at 100 points a
  // second would refill it if recovery still ran.
  ch.cc->TakeDamage(10);
  ch.cc->Heal(50);
  w.RunSeconds(2);
  EXPECT_EQ(deaths, 1);
  EXPECT_FLOAT_EQ(ch.cc->currentHealth, 0) << "no recovery or healing while dead";

  // Health written straight to zero is noticed by the next step.
  auto other = MakeCharacter(w, "d", "Enemy");
  other.cc->onDead = [&](HealthController&) { ++deaths; };
  w.Frame();
  other.cc->currentHealth = 0;
  w.Frame();
  EXPECT_TRUE(other.cc->isDead);
  // The counter is shared by both characters, so 2 also shows that the first one's death was not
  // reported again.
  EXPECT_EQ(deaths, 2);
}

// --- motor ------------------------------------------------------------------------------

TEST(Motor, AnAxisWithItsUseFlagOffDoesNotMove) {
  struct Case {
    bool useH, useV;
    Vec3 want;  // after one second at walk speed 2 with both axes pushed
  };
  // A diagonal push is held to walk speed overall, so each axis gets 2 / sqrt(2), about 1.41,
  // rather than 2.
  const float d = 2 / std::sqrt(2.0f);
  const Case cases[] = {
      {true, true, {d, 0, d}},
      {false, true, {0, 0, 2}},
      {true, false, {2, 0, 0}},
      {false, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "useHorizontal " << c.useH << " useVertical " << c.useV);
    World w;
    auto ch = MakeCharacter(w, "ai", "Enemy");
    ch.in->horizontal = 1;
    ch.in->vertical = 1;
    ch.in->useHorizontal = c.useH;
    ch.in->useVertical = c.useV;
    w.RunSeconds(1);
    Vec3 p = ch.obj->position();
    EXPECT_NEAR(p.x, c.want.x, 0.05f);
    EXPECT_NEAR(p.z, c.want.z, 0.05f);
  }
}

TEST(Motor, AWallStopsTheBodyAndItSlidesAlongIt) {
  struct Case {
    const char* what;
    float horizontal, vertical;
    Vec3 want;  // after three seconds at walk speed 2
  };
  const float d = 2 / std::sqrt(2.0f);
  // The wall's near face is at 3 - 0.5 = 2.5, and a body radius of 0.3 stops the centre at 2.2.
  // Sliding keeps only the sideways part of the speed, about 1.41 * 3 = 4.24 along x.
  const Case cases[] = {
      {"straight at it: stops a body's radius before its face", 0, 1, {0, 0, 2.2f}},
      {"at an angle: slides along it at the speed along it", 1, 1, {3 * d, 0, 2.2f}},
      {"away from it", 0, -1, {0, 0, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    SceneObject& wall = w.CreateObject("wall");
    wall.SetPosition({0, 1, 3});
    auto* box = wall.AddComponent<BoxCollider>();
    box->size = {40, 2, 1};
    box->isStatic = true;
    wall.SetActive(false);  // the shape is taken as the collider is switched on
    wall.SetActive(true);
    auto ch = MakeCharacter(w, "ai", "Enemy");
    ch.in->useHorizontal = ch.in->useVertical = true;
    ch.in->horizontal = c.horizontal;
    ch.in->vertical = c.vertical;
    w.RunSeconds(3);
    const Vec3 p = ch.obj->position();
    EXPECT_NEAR(p.x, c.want.x, 0.05f);
    EXPECT_NEAR(p.z, c.want.z, 0.05f);
  }
}

TEST(Motor, RunsWhenSprintingWithStaminaUnlessWalkByDefault) {
  struct Case {
    const char* what;
    bool sprint, walkByDefault;
    float stamina;
    float distance;  // in one second
    bool running;
  };
  const Case cases[] = {
      {"walk", false, false, 100, 2, false},
      {"run", true, false, 100, 5, true},
      {"walk by default", true, true, 100, 2, false},
      {"no stamina", true, false, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    auto ch = MakeCharacter(w, "c", "Enemy");
    ch.cc->walkByDefault = c.walkByDefault;
    // Keeps the empty case empty; otherwise stamina could come back during the second and allow
    // running.
    ch.cc->staminaRecovery = 0;
    ch.cc->currentStamina = c.stamina;
    ch.in->vertical = 1;
    ch.in->sprint = c.sprint;
    w.RunSeconds(1);
    EXPECT_NEAR(ch.obj->position().z, c.distance, 0.1f);
    EXPECT_EQ(ch.cc->isRunning(), c.running);
  }
}

TEST(Motor, StaminaIsSpentRunningAndRecoveredOtherwise) {
  World w;
  auto ch = MakeCharacter(w, "c", "Enemy");
  ch.cc->maxStamina = 100;
  ch.cc->currentStamina = 100;
  ch.cc->staminaCost = 20;
  ch.cc->staminaRecovery = 10;
  ch.in->vertical = 1;
  ch.in->sprint = true;
  w.RunSeconds(2);
  // Two seconds at a cost of 20 take 100 to 60; two more at a recovery of 10 bring it to 80.
  EXPECT_NEAR(ch.cc->currentStamina, 60, 0.5f);
  ch.in->sprint = false;  // walking recovers too
  w.RunSeconds(2);
  EXPECT_NEAR(ch.cc->currentStamina, 80, 0.5f);
  // Running until empty drops back to walking.
  ch.in->sprint = true;
  // 80 points last four seconds at 20 a second, so the final second is spent with sprint held and
  // nothing left.
  w.RunSeconds(5);
  EXPECT_FLOAT_EQ(ch.cc->currentStamina, 0);
  float z = ch.obj->position().z;
  w.Frame();
  EXPECT_FALSE(ch.cc->isRunning());
  // A running frame covers 5 / 60, about 0.083; a walking one 2 / 60, about 0.033, which is well
  // under the limit.
  EXPECT_LT(ch.obj->position().z - z, 5.0f / 60 - 0.01f);
}

TEST(Motor, FacesTheMovementDirectionAndStopsWhenDead) {
  World w;
  auto ch = MakeCharacter(w, "c", "Enemy");
  // With a turn speed of zero the character faces its push within a single frame instead of
  // turning gradually.
  ch.cc->turnSpeed = 0;
  ch.in->horizontal = 1;
  w.Frame();
  Vec3 f = ch.obj->forward();
  EXPECT_NEAR(f.x, 1, 1e-4f);
  EXPECT_NEAR(f.z, 0, 1e-4f);
  ch.cc->TakeDamage(1000);
  Vec3 p = ch.obj->position();
  w.RunFrames(10);
  // The push is still set, so only death can be what holds the body in place; the comparison is
  // exact.
  EXPECT_EQ(ch.obj->position(), p);
}

TEST(Motor, PlayerIsDrivenByKeys) {
  World w;
  auto ch = MakeCharacter(w, "player", "Player");
  Input& in = w.Get<Input>();
  in.Press("w");
  in.Press("shift");
  w.RunSeconds(1);
  EXPECT_NEAR(ch.obj->position().z, 5, 0.2f);
  in.Release("w");
  in.Release("shift");
  in.Press("left");
  w.RunSeconds(1);
  EXPECT_NEAR(ch.obj->position().x, -2, 0.1f);
  // The player's sprint flag follows the key, so it has dropped again since shift was released.
  EXPECT_FALSE(ch.in->sprint);
  in.Release("left");

  // The on-screen joystick pushed halfway right: half walk speed.
  auto* joy = w.CreateObject("joystick").AddComponent<Joystick>();
  joy->followPointer = false;
  joy->SetAxesFromPosition({50, 0, 0});
  Vec3 before = ch.obj->position();
  w.RunSeconds(1);
  // Walk speed 2 at half push covers 1 in a second; the left key was released first so that it
  // does not pull against the joystick.
  EXPECT_NEAR(ch.obj->position().x - before.x, 1, 0.1f);
}

TEST(Registration, EveryPackageTypeIsLoadableByName) {
  RegisterPackageComponents();
  for (const char* name : {"HealthController", "CharacterController", "MeleeInput", "MeleeManager", "AIController",
                           "ActionTrigger", "ActionHandler", "DelayedEvents", "ObjectRotator", "CashPickup",
                           "OnScreenButton"}) {
    SCOPED_TRACE(name);
    const ComponentType* t = Components().Find(name);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->make);
    // Building one and asking its name catches a factory registered under another type's name.
    EXPECT_EQ(t->make()->Type().name, name);
  }
  // The controller answers the health operations it inherits.
  World w;
  auto* cc = w.CreateObject("c").AddComponent<CharacterController>();
  EXPECT_TRUE(cc->Type().Call(*cc, "TakeDamage", 25.0f));
  EXPECT_FLOAT_EQ(cc->currentHealth, 75);
}

}  // namespace
}  // namespace recess::test
