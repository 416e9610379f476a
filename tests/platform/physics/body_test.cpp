// Rigid bodies through the frame loop. Semi-implicit Euler under a constant acceleration a
// from rest gives, after n steps of dt: v = a·dt·n and x = a·dt²·n(n+1)/2.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene.h"

namespace recess::test {
namespace {

constexpr float kDt = 0.02f;
float SteppedDistance(float a, int n) { return a * kDt * kDt * float(n) * float(n + 1) / 2; }

/// Pushes its body with a constant force and torque on every step.
class Pusher : public ComponentOf<Pusher> {
 public:
  static constexpr std::string_view kTypeName = "Pusher";
  Vec3 force, torque;
  void FixedUpdate() override {
    // FixedUpdate runs after the step, so this feeds the next one.
    auto* rb = GetComponent<Rigidbody>();
    rb->AddForce(force);
    rb->AddTorque(torque);
  }
};

class Bodies : public ::testing::Test {
 protected:
  World w;
  PhysicsWorld& physics() { return PhysicsWorld::Of(w); }
  Rigidbody& Body(Vec3 pos = {}, bool gravity = false) {
    SceneObject& o = w.CreateObject("body");
    o.SetPosition(pos);
    auto* rb = o.AddComponent<Rigidbody>();
    rb->useGravity = gravity;
    rb->angularDrag = 0;
    return *rb;
  }
  /// Runs whole frames until `n` physics steps have been taken in all.
  void Steps(uint64_t n) {
    while (physics().stepCount() < n) w.Frame();
    ASSERT_EQ(physics().stepCount(), n);
  }
};

TEST_F(Bodies, ConstantForceAndTorqueMoveAndTurnAsIntegrated) {
  Rigidbody& rb = Body({1, 2, 3});
  rb.mass = 2;
  rb.gameObject().AddComponent<SphereCollider>()->radius = 0.5f;  // inertia 0.4·m·r² = 0.2
  auto* pusher = rb.gameObject().AddComponent<Pusher>();
  pusher->force = {4, 0, -2};   // a = (2, 0, -1)
  pusher->torque = {0, 0.1f, 0};  // α = 0.5 rad/s² about y
  rb.AddForce(pusher->force);   // so the very first step is pushed too
  rb.AddTorque(pusher->torque);
  EXPECT_FLOAT_EQ(rb.inertiaTensor().y, 0.2f);
  const int n = 50;
  Steps(n);
  Vec3 p = rb.gameObject().position();
  EXPECT_NEAR(p.x, 1 + SteppedDistance(2, n), 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-6f);
  EXPECT_NEAR(p.z, 3 - SteppedDistance(1, n), 1e-4f);
  EXPECT_NEAR(rb.velocity.x, 2 * kDt * n, 1e-4f);
  // The closed form of the continuous motion, ½·a·t², differs by the step's own error.
  const float t = kDt * n;
  EXPECT_NEAR(p.x - 1, 0.5f * 2 * t * t, 2 * t * kDt);

  const float angle = SteppedDistance(0.5f, n);  // radians about +y
  EXPECT_NEAR(rb.angularVelocity.y, 0.5f * kDt * n, 1e-5f);
  EXPECT_NEAR(Angle(Quat::Identity(), rb.gameObject().rotation()), angle * 180 / std::numbers::pi_v<float>, 1e-2f);
  Vec3 fwd = rb.gameObject().forward();
  EXPECT_NEAR(fwd.x, std::sin(angle), 1e-4f) << "turned about +y, the left-handed way";
  EXPECT_NEAR(fwd.z, std::cos(angle), 1e-4f);
}

TEST_F(Bodies, ForcesLastOneStepThenClear) {
  Rigidbody& rb = Body();
  rb.mass = 4;
  rb.AddForce({8, 0, 0});
  rb.AddForce({0, 0, 4});  // forces add up
  Steps(1);
  EXPECT_NEAR(rb.velocity.x, 2 * kDt, 1e-6f);
  EXPECT_NEAR(rb.velocity.z, 1 * kDt, 1e-6f);
  Vec3 v = rb.velocity;
  Steps(10);
  EXPECT_EQ(rb.velocity, v) << "no force left over: the body coasts";
  EXPECT_NEAR(rb.gameObject().position().x, 10 * (2 * kDt) * kDt, 1e-6f) << "ten steps at the one velocity";
}

TEST_F(Bodies, ForceModes) {
  struct Case {
    const char* name;
    ForceMode mode;
    float expectedVelocity;  ///< after one step, for 6 units on a 3 kg body
  };
  const Case cases[] = {
      {"force", ForceMode::Force, 6.0f / 3 * kDt},
      {"acceleration", ForceMode::Acceleration, 6.0f * kDt},
      {"impulse", ForceMode::Impulse, 6.0f / 3},
      {"velocity change", ForceMode::VelocityChange, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    auto* rb = world.CreateObject("b").AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0;
    rb->mass = 3;
    rb->SetInertiaTensor({3, 3, 3});
    rb->AddForce({0, 6, 0}, c.mode);
    rb->AddTorque({6, 0, 0}, c.mode);
    while (PhysicsWorld::Of(world).stepCount() < 1) world.Frame();
    EXPECT_NEAR(rb->velocity.y, c.expectedVelocity, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity.x, c.expectedVelocity, 1e-5f) << "inertia 3 plays the part of the mass";
  }
}

TEST_F(Bodies, GravityPullsDownWhenUsed) {
  Rigidbody& falling = Body({0, 10, 0}, true);
  Rigidbody& floating = Body({5, 10, 0}, false);
  const int n = 25;
  Steps(n);
  EXPECT_NEAR(falling.gameObject().position().y, 10 - SteppedDistance(9.81f, n), 1e-4f);
  EXPECT_NEAR(falling.velocity.y, -9.81f * kDt * n, 1e-4f);
  EXPECT_EQ(floating.gameObject().position(), (Vec3{5, 10, 0}));
  physics().gravity = {0, 0, 0};
  Vec3 v = falling.velocity;
  Steps(n + 5);
  EXPECT_EQ(falling.velocity, v) << "the world's gravity setting is the one applied";
}

TEST_F(Bodies, DragDampsEachStep) {
  Rigidbody& rb = Body();
  rb.drag = 2;
  rb.velocity = {10, 0, 0};
  Steps(20);
  EXPECT_NEAR(rb.velocity.x, 10 / std::pow(1 + 2 * kDt, 20.0f), 1e-4f);
}

TEST_F(Bodies, KinematicBodiesAreLeftToGameCode) {
  Rigidbody& rb = Body({0, 1, 0}, true);
  rb.isKinematic = true;
  rb.velocity = {1, 0, 0};
  rb.AddForce({100, 0, 0});
  Steps(10);
  EXPECT_EQ(rb.gameObject().position(), (Vec3{0, 1, 0}));
  rb.isKinematic = false;
  Steps(11);
  EXPECT_NEAR(rb.velocity.x, 1, 1e-6f) << "the force given while kinematic was dropped";
}

TEST_F(Bodies, TeleportsAndTimeScaleZero) {
  Rigidbody& rb = Body();
  rb.velocity = {1, 0, 0};
  Steps(5);
  rb.gameObject().SetPosition({-50, 0, 0});  // game code moves it: integration goes on from there
  Steps(6);
  EXPECT_NEAR(rb.gameObject().position().x, -50 + kDt, 1e-5f);
  w.time().SetTimeScale(0);
  w.RunFrames(20);
  EXPECT_NEAR(rb.gameObject().position().x, -50 + kDt, 1e-5f);
  EXPECT_EQ(physics().stepCount(), 6u);
}

TEST_F(Bodies, SwitchedOffBodiesStop) {
  Rigidbody& rb = Body();
  rb.velocity = {1, 0, 0};
  EXPECT_EQ(physics().bodyCount(), 1u);
  rb.SetEnabled(false);
  EXPECT_EQ(physics().bodyCount(), 0u);
  w.RunFrames(10);
  EXPECT_EQ(rb.gameObject().position(), Vec3{});
}

TEST_F(Bodies, ThrownStoneEntersATriggerZone) {
  Events log;
  SphereAt(w, log, "zone", {3, 0, 0}, 1, true);
  SceneObject& stone = SphereAt(w, log, "stone", {0, 0, 0}, 0.1f, false);
  auto* rb = stone.AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->velocity = {10, 0, 0};  // 0.2 m a step: the zone's edge at 1.9 m is crossed in step 10
  Steps(10);
  ASSERT_EQ(HeardBy(log, "zone").size(), 1u);
  EXPECT_EQ(HeardBy(log, "zone")[0].substr(0, 16), "zone enter stone");
  EXPECT_NE(HeardBy(log, "zone")[0].find("/10"), std::string::npos);
  log.clear();
  w.Destroy(&stone);  // picked up: the zone hears it leave
  Steps(11);  // frame 13 has no step and frees the stone; frame 14 steps
  EXPECT_EQ(HeardBy(log, "zone"), (Events{"zone exit stone @14/11"}));
}

}  // namespace
}  // namespace recess::test
