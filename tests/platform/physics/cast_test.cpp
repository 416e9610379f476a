// Ball casts against the static colliders: where the ball stops, what it passes, and that the
// level's geometry stays out of trigger detection.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/physics/physics.h"
#include "tests/platform/physics/scene.h"

namespace recess::test {
namespace {

struct Cast : ::testing::Test {
  World w;
  PhysicsWorld& physics = PhysicsWorld::Of(w);

  BoxCollider& Wall(const std::string& name, Vec3 at, Vec3 size, bool isStatic = true) {
    SceneObject& o = w.CreateObject(name);
    o.SetPosition(at);
    auto* c = o.AddComponent<BoxCollider>();
    c->size = size;
    c->isStatic = isStatic;
    // The shape is taken as the collider is switched on.
    o.SetActive(false);
    o.SetActive(true);
    return *c;
  }
  std::optional<float> Along(Vec3 from, Vec3 dir, float reach, float radius = 0.3f) {
    auto hit = physics.SphereCast(from, radius, dir.Normalized(), reach);
    if (!hit) return std::nullopt;
    return hit->distance;
  }
};

TEST_F(Cast, TheBallStopsWhereItFirstTouchesAStaticCollider) {
  Wall("near", {0, 1, 5}, {4, 2, 1});   // face at z 4.5
  Wall("far", {0, 1, 9}, {4, 2, 1});    // behind the near one
  Wall("high", {0, 6, 2}, {4, 1, 4});   // over the path
  struct Case {
    const char* name;
    Vec3 from, dir;
    float reach, radius;
    std::optional<float> want;
  };
  const Case cases[] = {
      {"straight at the near wall", {0, 1, 0}, {0, 0, 1}, 20, 0.3f, 4.2f},
      {"a ball of no size", {0, 1, 0}, {0, 0, 1}, 20, 0, 4.5f},
      {"stopping short of it", {0, 1, 0}, {0, 0, 1}, 4, 0.3f, std::nullopt},
      {"beside the walls", {3, 1, 0}, {0, 0, 1}, 20, 0.3f, std::nullopt},
      {"grazing a side, inside the ball's radius", {2.2f, 1, 0}, {0, 0, 1}, 20, 0.3f, 4.2f},
      {"up into the one overhead", {0, 1, 2}, {0, 1, 0}, 20, 0.3f, 4.2f},
      {"away from everything", {0, 1, 0}, {0, 0, -1}, 20, 0.3f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = Along(c.from, c.dir, c.reach, c.radius);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_NEAR(*got, *c.want, 1e-3f);
    }
  }
}

TEST_F(Cast, ItPassesThroughWhatHoldsItsStartAndIgnoresOtherColliders) {
  Wall("around", {0, 1, 0}, {2, 2, 2});
  Wall("moving body", {0, 1, 3}, {2, 2, 1}, false);  // not level geometry
  SceneObject& zone = w.CreateObject("zone");
  zone.SetPosition({0, 1, 5});
  zone.AddComponent<BoxCollider>()->isTrigger = true;
  Wall("beyond", {0, 1, 8}, {2, 2, 1});
  auto got = Along({0, 1, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(got);
  EXPECT_NEAR(*got, 7.2f, 1e-3f) << "only the static wall beyond stops it";
}

TEST_F(Cast, AStaticColliderSwitchedOffStopsNothingAndOneMovedCountsFromItsNextSwitchOn) {
  BoxCollider& wall = Wall("wall", {0, 1, 5}, {4, 2, 1});
  EXPECT_EQ(physics.staticCount(), 1u);
  wall.gameObject().SetActive(false);
  EXPECT_EQ(physics.staticCount(), 0u);
  EXPECT_FALSE(Along({0, 1, 0}, {0, 0, 1}, 20));
  wall.gameObject().SetPosition({0, 1, 10});
  wall.gameObject().SetActive(true);
  auto got = Along({0, 1, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(got);
  EXPECT_NEAR(*got, 9.2f, 1e-3f);
  w.Destroy(&wall.gameObject());
  w.Frame();
  EXPECT_EQ(physics.staticCount(), 0u);
  EXPECT_FALSE(Along({0, 1, 0}, {0, 0, 1}, 20));
}

TEST_F(Cast, ASphereColliderStopsTheBallAtTheSumOfTheRadii) {
  SceneObject& post = w.CreateObject("post");
  post.SetPosition({0, 1, 6});
  auto* s = post.AddComponent<SphereCollider>();
  s->radius = 0.5f;
  s->isStatic = true;
  post.SetActive(false);
  post.SetActive(true);
  auto got = Along({0, 1, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(got);
  EXPECT_NEAR(*got, 5.2f, 1e-3f);
  EXPECT_FALSE(Along({2, 1, 0}, {0, 0, 1}, 20));
}

// A wall that a trigger zone overlaps: neither hears of the other, while a body in the zone does.
TEST_F(Cast, StaticCollidersTakeNoPartInTriggerDetection) {
  Events events;
  SceneObject& zone = w.CreateObject("zone");
  zone.AddComponent<BoxCollider>()->isTrigger = true;
  auto* log = zone.AddComponent<TriggerLog>();
  log->out = &events;
  log->label = "zone";
  Wall("wall", {0.5f, 0, 0}, {1, 1, 1});
  SceneObject& body = w.CreateObject("body");
  body.SetPosition({-0.3f, 0, 0});
  body.AddComponent<SphereCollider>()->radius = 0.2f;
  w.Frame(0.02);
  w.Frame(0.02);
  ASSERT_FALSE(events.empty());
  for (const std::string& e : events) EXPECT_EQ(e.find("wall"), std::string::npos) << e;
  EXPECT_EQ(physics.overlapCount(), 1u);
}

// A standing body pushed sideways out of the level's geometry: walls stop it through their
// nearest side, kerbs are stepped onto, what hangs overhead is walked under.
TEST_F(Cast, ABodyIsPushedOutOfStaticCollidersThroughTheNearestSide) {
  Wall("wall", {0, 1, 5}, {4, 2, 1});          // x -2..2, y 0..2, z 4.5..5.5
  Wall("kerb", {0, 0.1f, 12}, {4, 0.2f, 4});    // top 0.2 m: a step
  Wall("beam", {0, 6, 20}, {4, 1, 4});          // bottom 5.5 m: over the head
  BoxCollider& turned = Wall("turned", {20, 1, 0}, {4, 2, 1});
  turned.gameObject().SetRotation(Quat::Euler({0, 90, 0}));  // now long along z, thin along x
  turned.gameObject().SetActive(false);
  turned.gameObject().SetActive(true);
  BoxCollider& ramp = Wall("ramp", {40, 1, 0}, {4, 2, 4});
  ramp.gameObject().SetRotation(Quat::Euler({30, 0, 0}));
  ramp.gameObject().SetActive(false);
  ramp.gameObject().SetActive(true);
  SceneObject& pillar = w.CreateObject("pillar");
  pillar.SetPosition({0, 1, 30});
  auto* cap = pillar.AddComponent<CapsuleCollider>();
  cap->radius = 0.5f;
  cap->isStatic = true;
  pillar.SetActive(false);
  pillar.SetActive(true);
  Wall("cornerA", {10, 1, 5}, {4, 2, 1});       // an L: x 8..12 at z 4.5..5.5,
  Wall("cornerB", {12.5f, 1, 3}, {1, 2, 5});    // and x 12..13 at z 0.5..5.5
  struct Case {
    const char* name;
    Vec3 feet, want;
  };
  const Case cases[] = {
      {"clear of the wall", {0, 0, 4.0f}, {0, 0, 4.0f}},
      {"into its near face", {0, 0, 4.4f}, {0, 0, 4.2f}},
      {"past its middle: out of the far face", {0, 0, 5.4f}, {0, 0, 5.8f}},
      {"near its end: out of the end", {1.9f, 0, 4.9f}, {2.3f, 0, 4.9f}},
      {"standing on a kerb", {0, 0.2f, 12}, {0, 0.2f, 12}},
      {"under a beam", {0, 0, 20}, {0, 0, 20}},
      {"a wall turned a quarter: out along its own thin side", {20.4f, 0, 1}, {20.8f, 0, 1}},
      {"a tilted box is not a wall", {40, 0, 0}, {40, 0, 0}},
      {"round a pillar", {0.6f, 0, 30}, {0.8f, 0, 30}},
      {"into the inside of a corner", {11.9f, 0, 4.3f}, {11.7f, 0, 4.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 got = physics.PushOutOfStatics(c.feet, 0.3f, 1.8f);
    EXPECT_NEAR(got.x, c.want.x, 1e-4f);
    EXPECT_NEAR(got.y, c.want.y, 1e-4f);
    EXPECT_NEAR(got.z, c.want.z, 1e-4f);
  }
}

}  // namespace
}  // namespace recess::test
