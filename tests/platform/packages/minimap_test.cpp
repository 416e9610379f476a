/*
 * Checks which object a MapController centres on and which markers it lists. The centre is read
 * after a frame has run: it copies the position of an active target, and keeps its last value when
 * the target is hidden or destroyed. Marker visibility is tested apart from following and needs no
 * target.
 */
#include <gtest/gtest.h>

#include "platform/packages/minimap.h"

namespace recess::test {
namespace {

struct MinimapTest : ::testing::Test {
  World w;
  SceneObject& player = w.CreateObject("hero");
  SceneObject& bus = w.CreateObject("bus");
  MapController* map = nullptr;
  void SetUp() override {
    player.SetTag("Player");
    player.SetPosition({3, 0, 4});
    bus.SetPosition({-10, 0, 0});
    map = w.CreateObject("map").AddComponent<MapController>();
  }
};

TEST_F(MinimapTest, WithoutATargetTheCentreStaysPut) {
  // The tag alone makes nothing followed: who the map centres on is the game's choice.
  w.Frame();
  EXPECT_EQ(map->followed(), nullptr);
  EXPECT_EQ(map->centre(), (Vec3{0, 0, 0}));
}

TEST_F(MinimapTest, FollowsItsTargetAndKeepsTheLastCentreWhenItGoes) {
  map->target = &player;
  w.Frame();
  EXPECT_EQ(map->followed(), &player);
  EXPECT_EQ(map->centre(), (Vec3{3, 0, 4}));
  player.SetPosition({5, 0, 6});
  w.Frame();
  EXPECT_EQ(map->centre(), (Vec3{5, 0, 6})) << "follows movement";
  w.Destroy(&player);
  w.RunFrames(2);
  EXPECT_EQ(map->followed(), nullptr);
  EXPECT_EQ(map->centre(), (Vec3{5, 0, 6}));
}

TEST_F(MinimapTest, HiddenTargetIsNotFollowedAndTheCentreStays) {
  map->target = &bus;
  w.Frame();
  bus.SetActive(false);
  // Moved while hidden, so a map that still followed it would jump to 50. The jump is expected
  // only once it is shown again.
  bus.SetPosition({50, 0, 50});
  w.Frame();
  EXPECT_EQ(map->followed(), nullptr);
  EXPECT_EQ(map->centre(), (Vec3{-10, 0, 0}));
  bus.SetActive(true);
  w.Frame();
  EXPECT_EQ(map->centre(), (Vec3{50, 0, 50})) << "shown again, followed again";
}

TEST_F(MinimapTest, VisibleMarkersHonourTheActiveFlag) {
  auto* m1 = player.AddComponent<MapMarker>();
  auto* m2 = bus.AddComponent<MapMarker>();
  auto& hidden = w.CreateObject("hidden");
  hidden.AddComponent<MapMarker>();
  hidden.SetActive(false);
  // Switches m2 off by method name through the type's registry. The third marker is left out for
  // another reason: its object is inactive.
  ASSERT_TRUE(TypeOf<MapMarker>().Call(*m2, "SetMarkerActive", OpArg{false}));
  EXPECT_EQ(map->VisibleMarkers(), (std::vector<MapMarker*>{m1}));
}

}  // namespace
}  // namespace recess::test
