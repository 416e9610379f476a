// Normalised linear interpolation of rotations, and object paths for log lines.

#include <gtest/gtest.h>

#include "platform/core/world.h"

namespace recess {
namespace {

TEST(Nlerp, EndsMatchAndEveryStepIsAUnitRotationTheShortWayRound) {
  Quat a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 100, 0);
  EXPECT_LT(Angle(Nlerp(a, b, 0), a), 0.1f);
  EXPECT_LT(Angle(Nlerp(a, b, 1), b), 0.1f);
  EXPECT_LT(Angle(Nlerp(a, b, 0.5f), Quat::Euler(0, 55, 0)), 0.1f) << "halfway between the ends";
  Quat q = Nlerp(a, b, 0.3f);
  EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-5f);
  // The same rotation written with the opposite sign still takes the short way.
  Quat negB{-b.w, -b.x, -b.y, -b.z};
  EXPECT_LT(Angle(Nlerp(a, negB, 0.5f), Quat::Euler(0, 55, 0)), 0.1f);
  // Out-of-range factors are clamped.
  EXPECT_LT(Angle(Nlerp(a, b, 2), b), 0.1f);
  EXPECT_LT(Angle(Nlerp(a, b, -1), a), 0.1f);
}

TEST(Nlerp, RepeatedSmallStepsConverge) {
  Quat q = Quat::Identity(), target = Quat::Euler(0, -90, 0);
  for (int i = 0; i < 600; ++i) q = Nlerp(q, target, 2.0f / 60);
  EXPECT_LT(Angle(q, target), 0.1f);
}

TEST(ObjectPath, NamesFromTheRootDown) {
  World w;
  SceneObject& a = w.CreateObject("School");
  SceneObject& b = w.CreateObject("Hall", &a);
  SceneObject& c = w.CreateObject("Door", &b);
  EXPECT_EQ(c.path(), "School/Hall/Door");
  EXPECT_EQ(a.path(), "School");
}

TEST(LogOnce, WritesTheFirstLineOnly) {
  World w;
  w.log().SetEcho(false);
  LogOnce once;
  once.Write(w.log(), "no target");
  once.Write(w.log(), "no target");
  EXPECT_EQ(w.log().Count("no target"), 1u);
  EXPECT_TRUE(once.done());
}

}  // namespace
}  // namespace recess
