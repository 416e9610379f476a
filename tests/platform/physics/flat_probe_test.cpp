// Point probes against the flat (x-y) colliders.

#include <gtest/gtest.h>

#include "platform/physics/physics2d.h"

namespace recess {
namespace {

SceneObject& Box(World& w, const char* name, Vec3 at, Vec3 size) {
  SceneObject& o = w.CreateObject(name);
  o.SetPosition(at);
  o.AddComponent<BoxCollider2D>()->size = size;
  return o;
}

// Gives an empty string for a miss, so one string comparison covers both hits and misses.
const char* HitName(World& w, Vec3 p) {
  RaycastHit2D hit = Physics2D::Of(w).OverlapPoint(p);
  return hit ? hit.collider->gameObject().name().c_str() : "";
}

TEST(FlatProbe, BoxesAndCirclesFollowPositionRotationScaleAndOffset) {
  World w;
  SceneObject& box = Box(w, "box", {10, 0, 0}, {2, 1, 0});
  SceneObject& circle = w.CreateObject("circle");
  circle.SetPosition({0, 10, 0});
  auto* c = circle.AddComponent<CircleCollider2D>();
  c->radius = 1;
  // Puts the circle's centre at (1, 10), so along y = 10 it spans x from 0 to 2: 1.9 is inside and
  // -0.1 is outside.
  c->offset = {1, 0, 0};
  struct Case {
    Vec3 p;
    const char* hit;
  };
  // The box covers x from 9 to 11 and y from -0.5 to 0.5. The probe at z = 99 still hits, as depth
  // plays no part in the overlap.
  const Case cases[] = {{{10.9f, 0.4f, 0}, "box"}, {{11.1f, 0, 0}, ""},      {{10, 0.6f, 0}, ""},
                        {{10, 0, 99}, "box"},       {{1.9f, 10, 0}, "circle"}, {{-0.1f, 10, 0}, ""}};
  for (const Case& k : cases) EXPECT_STREQ(HitName(w, k.p), k.hit) << k.p.x << "," << k.p.y;

  box.SetEulerAngles({0, 0, 90});  // now 1 wide and 2 high
  EXPECT_STREQ(HitName(w, {10, 0.9f, 0}), "box");
  EXPECT_STREQ(HitName(w, {10.9f, 0, 0}), "");
  // The turned box is now 3 wide and 6 high, reaching x = 11.5 and y = 3, so the probe falls just
  // inside its corner.
  box.SetLocalScale({3, 3, 1});
  EXPECT_STREQ(HitName(w, {11.4f, 2.9f, 0}), "box");
  box.SetLocalScale({0, 3, 1});  // flattened: holds nothing
  EXPECT_STREQ(HitName(w, {10, 0, 0}), "");
}

TEST(FlatProbe, TheNearestToTheCameraWinsThenTheFirstEnabled) {
  World w;
  // Lies behind the others at z = 5, as a smaller z is nearer. It is found only where no nearer
  // box covers the point.
  SceneObject& bg = Box(w, "BG", {0, 0, 5}, {100, 100, 0});
  SceneObject& first = Box(w, "first", {0, 0, 0}, {2, 2, 0});
  Box(w, "second", {0, 0, 0}, {2, 2, 0});
  EXPECT_STREQ(HitName(w, {0, 0, 0}), "first");
  EXPECT_STREQ(HitName(w, {30, 0, 0}), "BG");
  first.SetActive(false);
  EXPECT_STREQ(HitName(w, {0, 0, 0}), "second");
  first.SetActive(true);  // enabled again, after "second"
  EXPECT_STREQ(HitName(w, {0, 0, 0}), "second");
  // At z = -1 it is in front of both boxes at 0, so depth outranks the order of enabling.
  bg.SetPosition({0, 0, -1});
  EXPECT_STREQ(HitName(w, {0, 0, 0}), "BG");
  w.Destroy(&bg);
  // Lets the destruction finish, which leaves two colliders to count.
  w.Frame();
  EXPECT_STREQ(HitName(w, {0, 0, 0}), "second");
  EXPECT_EQ(Physics2D::Of(w).colliderCount(), 2u);
  EXPECT_EQ(Physics2D::Of(w).OverlapPoint({0, 0, 0}).point, (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace recess
