// The race guide arrow through the frame loop: which waypoint numbers it aims at, and when it
// hides.

#include <gtest/gtest.h>

#include <limits>

#include "behaviours/arrow.h"
#include "platform/core/world.h"
#include "world/side_mission_item.h"

namespace recess {
namespace {

struct ArrowScene {
  World w;
  SceneObject* waypoints[2] = {};
  SceneObject* arrowObj = nullptr;
  Arrow* arrow = nullptr;

  explicit ArrowScene(bool withMission = true) {
    w.log().SetEcho(false);
    if (withMission) {
      auto* item = w.CreateObject("race").AddComponent<vSideMissionItem>();
      const Vec3 at[2] = {{10, 0, 0}, {0, 0, -10}};
      for (int i = 0; i < 2; ++i) {
        waypoints[i] = &w.CreateObject("wp" + std::to_string(i));
        waypoints[i]->SetPosition(at[i]);
        item->playerWayPoints.emplace_back(waypoints[i]);
      }
    }
    arrowObj = &w.CreateObject("Arrow");
    arrow = arrowObj->AddComponent<Arrow>();
    w.Frame();
  }

  /// Where the arrow points, as a unit vector in the ground plane.
  Vec3 Facing() const { return arrowObj->forward(); }
};

TEST(Arrow, AimsOnlyAtAWaypointOfTheRaceAndHidesOtherwise) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  struct Case {
    int next;
    bool shown;
    Vec3 facing;
  };
  const Case cases[] = {{0, true, {1, 0, 0}},   {1, true, {0, 0, -1}}, {2, false, {}},   {3, false, {}},
                        {-1, false, {}},         {kMin, false, {}},     {kMax, false, {}}, {kMax - 1, false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    ArrowScene s;
    ASSERT_EQ(Arrow::ins.ptr(), s.arrow);
    s.arrow->SetTarget(c.next);
    s.w.Frame();
    EXPECT_EQ(s.arrowObj->activeSelf(), c.shown);
    if (c.shown) {
      EXPECT_LT(Distance(s.Facing(), c.facing), 1e-3f);
    }
    // A later number that names a waypoint brings a hidden arrow back.
    s.arrow->SetTarget(1);
    s.w.Frame();
    EXPECT_TRUE(s.arrowObj->activeSelf());
    EXPECT_LT(Distance(s.Facing(), Vec3{0, 0, -1}), 1e-3f);
    // And the same number again forgets that waypoint: shown only when it names one itself.
    s.arrow->SetTarget(c.next);
    s.w.Frame();
    EXPECT_EQ(s.arrowObj->activeSelf(), c.shown);
  }
}

TEST(Arrow, HidesOnceItsWaypointIsTouchedAndWithoutARace) {
  ArrowScene s;
  s.arrow->SetTarget(0);
  s.w.Frame();
  ASSERT_TRUE(s.arrowObj->activeSelf());
  s.w.Destroy(s.waypoints[0]);  // the player touched it
  s.w.RunFrames(2);
  EXPECT_FALSE(s.arrowObj->activeSelf());

  ArrowScene none(false);
  none.arrow->SetTarget(0);
  none.w.Frame();
  EXPECT_FALSE(none.arrowObj->activeSelf());
}

}  // namespace
}  // namespace recess
