// The picture and the presses agree: a world point is drawn where the camera's own screen
// mapping (the one presses and rays use) says it is, for parallel and perspective cameras.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/window/draw_scene.h"
#include "platform/core/world.h"
#include "platform/render/render.h"

namespace recess::window {
namespace {

struct Case {
  const char* name;
  bool orthographic;
  float size;  ///< orthographic half height, or field of view
  Vec3 position;
  Vec3 euler;
};

const Case kCases[] = {
    {"parallel board", true, 5, {0, 0, -10}, {0, 0, 0}},
    {"parallel, turned and small", true, 2.5f, {3, 4, -6}, {20, -30, 0}},
    {"perspective", false, 60, {0, 3, -6}, {15, 0, 0}},
    {"narrow perspective, turned", false, 35, {-4, 2, 5}, {5, 140, 0}},
};

TEST(ViewProjection, DrawsEachPointWhereTheCameraMapsIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    World world;
    SceneObject& o = world.CreateObject("Main Camera");
    o.SetTag("MainCamera");
    o.SetPosition(c.position);
    o.SetRotation(Quat::Euler(c.euler.x, c.euler.y, c.euler.z));
    auto* cam = o.AddComponent<Camera>();
    cam->orthographic = c.orthographic;
    if (c.orthographic) cam->orthographicSize = c.size;
    else cam->fieldOfView = c.size;
    ViewSetup view = ChooseView(world);
    ASSERT_TRUE(view.fromCamera);
    EXPECT_EQ(view.orthographic, c.orthographic);
    const int w = 1280, h = 720;
    Mat4 m = ViewProjection(view, w, h);
    for (Vec3 offset : {Vec3{0, 0, 8}, Vec3{2, 1, 12}, Vec3{-3, -1.5f, 6}, Vec3{1, 2, 30}}) {
      Vec3 p = o.position() + o.rotation() * offset;  // in front of the camera
      Vec4 clip = Transform(m, p);
      ASSERT_GT(clip.w, 0);
      float sx = (clip.x / clip.w + 1) * 0.5f * w, sy = (clip.y / clip.w + 1) * 0.5f * h;
      Vec3 expected = cam->WorldToScreenPoint(p, w, h);
      EXPECT_NEAR(sx, expected.x, 0.05f) << offset.x << " " << offset.y << " " << offset.z;
      EXPECT_NEAR(sy, expected.y, 0.05f) << offset.x << " " << offset.y << " " << offset.z;
      EXPECT_LT(std::fabs(clip.z / clip.w), 1) << "between the clip planes";
    }
  }
}

}  // namespace
}  // namespace recess::window
