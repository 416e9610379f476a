// Rays from the camera through screen points, and back: what clicking into the world uses.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/render.h"

namespace recess {
namespace {

// Compares by distance, because directions and origins come out of trigonometry and are not exact.
bool Near(Vec3 a, Vec3 b, float eps = 1e-3f) { return Distance(a, b) < eps; }

TEST(ScreenRay, PerspectiveRaysStartOnTheNearPlaneAndSpreadByTheFieldOfView) {
  World w;
  SceneObject& o = w.CreateObject("Cam");
  o.SetPosition({1, 2, 3});
  auto* cam = o.AddComponent<Camera>();
  cam->fieldOfView = 90;
  cam->nearClip = 0.5f;
  Ray centre = cam->ScreenPointToRay({640, 360, 0}, 1280, 720);
  // The ray begins at the near plane, 0.5 ahead of the camera: z = 3 + 0.5.
  EXPECT_TRUE(Near(centre.origin, {1, 2, 3.5f}));
  EXPECT_TRUE(Near(centre.direction, {0, 0, 1}));
  // The top edge is half the field of view (45 degrees) above the view axis.
  Ray top = cam->ScreenPointToRay({640, 720, 0}, 1280, 720);
  EXPECT_TRUE(Near(top.direction, Vec3{0, 1, 1}.Normalized()));
  // The right edge spreads by the aspect ratio as well.
  Ray right = cam->ScreenPointToRay({1280, 360, 0}, 1280, 720);
  EXPECT_TRUE(Near(right.direction, Vec3{1280.0f / 720.0f, 0, 1}.Normalized()));
  EXPECT_NEAR(right.direction.Length(), 1, 1e-5f);
}

TEST(ScreenRay, TurnsWithTheCameraAndRoundTripsThroughTheScreen) {
  World w;
  SceneObject& o = w.CreateObject("Cam");
  o.SetPosition({0, 5, 0});
  o.SetEulerAngles({30, 90, 0});
  auto* cam = o.AddComponent<Camera>();
  Ray centre = cam->ScreenPointToRay({400, 300, 0}, 800, 600);
  EXPECT_TRUE(Near(centre.direction, o.forward()));
  // Two points near opposite corners and the centre, so a flipped or swapped axis would show.
  for (Vec3 p : {Vec3{10, 20, 0}, Vec3{790, 580, 0}, Vec3{400, 300, 0}}) {
    Ray r = cam->ScreenPointToRay(p, 800, 600);
    // Any point along the ray must project back to the same pixel; 25 is just a distance well past
    // the near plane.
    Vec3 back = cam->WorldToScreenPoint(r.GetPoint(25), 800, 600);
    EXPECT_NEAR(back.x, p.x, 0.05f);
    EXPECT_NEAR(back.y, p.y, 0.05f);
    EXPECT_GT(back.z, 0) << "in front of the camera";
  }
}

TEST(ScreenRay, OrthographicRaysAreParallelAndSpanTheViewSize) {
  World w;
  SceneObject& o = w.CreateObject("Cam");
  o.SetPosition({0, 0, -10});
  auto* cam = o.AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  cam->nearClip = 0.3f;
  Ray corner = cam->ScreenPointToRay({0, 0, 0}, 200, 100);
  // The size is half the view's height, so a 200×100 screen spans ±5 up and ±10 across. The near
  // plane puts z at -10 + 0.3 = -9.7.
  EXPECT_TRUE(Near(corner.origin, {-10, -5, -9.7f}));
  EXPECT_TRUE(Near(corner.direction, {0, 0, 1}));
  Ray other = cam->ScreenPointToRay({150, 75, 0}, 200, 100);
  // Three quarters across and up is half of each half span: 0.5·10 = 5 and 0.5·5 = 2.5.
  EXPECT_TRUE(Near(other.origin, {5, 2.5f, -9.7f}));
  EXPECT_TRUE(Near(other.direction, corner.direction));
}

TEST(ScreenRay, AnEmptyScreenStillGivesAUsableRay) {
  World w;
  auto* cam = w.CreateObject("Cam").AddComponent<Camera>();
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    // A zero width and a negative height would spoil a plain division for the aspect ratio or the
    // screen fraction, so both projections are tried.
    Ray r = cam->ScreenPointToRay({0, 0, 0}, 0, -5);  // a minimised window
    EXPECT_TRUE(std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.direction.x));
    // Also catches a NaN in the components not tested above, since the length would then be NaN
    // and fail.
    EXPECT_NEAR(r.direction.Length(), 1, 1e-5f);
  }
}

TEST(TextMesh, TakesItsTextByName) {
  World w;
  auto* t = w.CreateObject("Label").AddComponent<TextMesh>();
  // The call finds the method by its name at run time and returns true when it was handled.
  EXPECT_TRUE(t->Type().Call(*t, "SetText", std::string("[2] Sparks")));
  EXPECT_EQ(t->text, "[2] Sparks");
}

}  // namespace
}  // namespace recess
