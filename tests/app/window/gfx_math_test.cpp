// Matrices and meshes of the window front-end, checked without a display.

#include <gtest/gtest.h>

#include <cmath>

#include "app/window/gfx_math.h"

namespace recess::window {
namespace {

Vec3 Project(const Mat4& m, Vec3 p) {
  Vec4 c = Transform(m, p);
  return {c.x / c.w, c.y / c.w, c.z / c.w};
}

TEST(WindowMath, PerspectiveMapsNearAndFarToTheDepthRange) {
  Mat4 p = Perspective(60, 16.0f / 9.0f, 0.5f, 100);
  EXPECT_NEAR(Project(p, {0, 0, 0.5f}).z, -1, 1e-5);
  EXPECT_NEAR(Project(p, {0, 0, 100}).z, 1, 1e-4);
  // A point on the top edge of a 60 degree view lands on the top of the screen.
  float top = std::tan(30 * 3.14159265f / 180) * 10;
  EXPECT_NEAR(Project(p, {0, top, 10}).y, 1, 1e-4);
  EXPECT_NEAR(Project(p, {top * 16 / 9, 0, 10}).x, 1, 1e-4);
  // Right stays right: no mirroring between the engine's left-handed space and the screen.
  EXPECT_GT(Project(p, {1, 0, 10}).x, 0);
  EXPECT_GT(Transform(p, {0, 0, 10}).w, 0);
}

TEST(WindowMath, PerspectiveSurvivesNonsense) {
  Mat4 p = Perspective(0, 0, 0, 0);
  for (float v : p.m) EXPECT_TRUE(std::isfinite(v));
}

TEST(WindowMath, ViewPutsWhatTheCameraFacesInFront) {
  Vec3 eye{2, 3, -8};
  Vec3 target{0, 0.5f, 0};
  Mat4 v = ViewFromPose(eye, Quat::LookRotation(target - eye));
  Vec4 t = Transform(v, target);
  EXPECT_NEAR(t.x, 0, 1e-4);
  EXPECT_NEAR(t.y, 0, 1e-4);
  EXPECT_NEAR(t.z, Distance(eye, target), 1e-4);
  Vec4 e = Transform(v, eye);
  EXPECT_NEAR(e.x, 0, 1e-5);
  EXPECT_NEAR(e.z, 0, 1e-5);
}

TEST(WindowMath, ViewKeepsTheCameraRightOnScreenRight) {
  // A camera turned 90 degrees to face +x sees -z on its right.
  Mat4 v = ViewFromPose({0, 0, 0}, Quat::Euler(0, 90, 0));
  EXPECT_GT(Transform(v, {5, 0, 0}).z, 4.9f);
  EXPECT_GT(Transform(v, {0, 0, -1}).x, 0.9f);
}

TEST(WindowMath, ModelAppliesOffsetAndSizeInsideTheObjectsScale) {
  Mat4 m = RendererModel({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 2, 2}, {0, 0, 1}, MeshShape::Box, {1, 3, 1});
  // The box's top centre: local (0, 0.5 * 3, 0) plus the offset (0, 0, 1), scaled by 2, turned.
  Vec4 top = Transform(m, {0, 0.5f, 0});
  EXPECT_NEAR(top.x, 12, 1e-4);
  EXPECT_NEAR(top.y, 3, 1e-4);
  EXPECT_NEAR(top.z, 0, 1e-4);
}

// Boxes round a camera at the origin looking along +z: only one wholly past one side of the
// picture is left out; one that straddles a side, or holds the camera, still shows.
TEST(WindowMath, BoxOutsideViewLeavesOutOnlyWhatCannotShow) {
  const Mat4 viewProj = Perspective(60, 16.0f / 9.0f, 0.5f, 100) * ViewFromPose({0, 0, 0}, Quat::Identity());
  struct Case {
    const char* what;
    Vec3 low, high;
    bool outside;
  } cases[] = {
      {"ahead", {-1, -1, 9}, {1, 1, 11}, false},
      {"behind", {-1, -1, -11}, {1, 1, -9}, true},
      {"far to the left", {-60, -1, 9}, {-50, 1, 11}, true},
      {"far to the right", {50, -1, 9}, {60, 1, 11}, true},
      {"high above", {-1, 50, 9}, {1, 60, 11}, true},
      {"deep below", {-1, -60, 9}, {1, -50, 11}, true},
      {"past the far plane", {-1, -1, 150}, {1, 1, 160}, true},
      {"straddling the left edge", {-60, -1, 9}, {0, 1, 11}, false},
      {"round the camera", {-5, -5, -5}, {5, 5, 5}, false},
      {"across the far plane", {-1, -1, 90}, {1, 1, 110}, false},
      // Left of the picture at one end, right of it at the other: no one side holds it all.
      {"a long wall across the view", {-200, -1, 9}, {200, 1, 11}, false},
      // Every corner beyond some side, but not all beyond the same one: it fills the view.
      {"a big board across the view", {-60, -60, 9}, {60, 60, 11}, false},
      {"above and to the right", {-1, -1, 9}, {60, 60, 11}, false},
      {"below and past the far plane", {-1, -200, 90}, {1, -1, 150}, false},
      {"from behind the camera to past the far plane", {-1, -1, -10}, {1, 1, 150}, false},
      // The left edge is 1.03 m out per metre ahead: at 11 m ahead it is 11.3 m to the left.
      {"just past the left edge", {-30, -1, 9}, {-11.5f, 1, 11}, true},
      {"just inside the left edge", {-30, -1, 9}, {-11, 1, 11}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxOutsideView(viewProj, c.low, c.high), c.outside) << c.what;
}

TEST(WindowMath, NormalMatrixUndoesNonUniformScale) {
  // A box squashed in y keeps its slanted faces' normals perpendicular to them.
  Vec3 scale{1, 0.25f, 1};
  Mat3 n = NormalMatrix(Quat::Identity(), scale);
  Vec3 normal{1, 1, 0};
  Vec3 out{n.at(0, 0) * normal.x + n.at(0, 1) * normal.y, n.at(1, 0) * normal.x + n.at(1, 1) * normal.y, 0};
  Vec3 surface{1, -1, 0};  // along the face before scaling
  Vec3 scaledSurface = Scale(surface, scale);
  EXPECT_NEAR(Dot(out, scaledSurface), 0, 1e-5);
  // A flat plane's zero height does not turn into infinities.
  Mat3 flat = NormalMatrix(Quat::Identity(), {3, 0, 3});
  for (float v : flat.m) EXPECT_TRUE(std::isfinite(v));
}

void ExpectClosedOutwardMesh(const MeshData& mesh, Vec3 half) {
  ASSERT_FALSE(mesh.vertices.empty());
  ASSERT_EQ(mesh.vertices.size() % 3, 0u);
  for (size_t i = 0; i < mesh.vertices.size(); i += 3) {
    const MeshVertex& a = mesh.vertices[i];
    EXPECT_NEAR(a.normal.Length(), 1, 1e-5) << "vertex " << i;
    // All three corners of a face share its normal: flat shading.
    EXPECT_EQ(a.normal, mesh.vertices[i + 1].normal);
    EXPECT_EQ(a.normal, mesh.vertices[i + 2].normal);
    Vec3 centroid = (a.position + mesh.vertices[i + 1].position + mesh.vertices[i + 2].position) / 3.0f;
    EXPECT_GT(Dot(a.normal, centroid), 0) << "face " << i / 3 << " points inwards";
    // The winding agrees with the normal.
    Vec3 n = Cross(mesh.vertices[i + 1].position - a.position, mesh.vertices[i + 2].position - a.position);
    EXPECT_GT(Dot(n, a.normal), 0) << "face " << i / 3;
  }
  for (const MeshVertex& v : mesh.vertices) {
    EXPECT_LE(std::fabs(v.position.x), half.x + 1e-5f);
    EXPECT_LE(std::fabs(v.position.y), half.y + 1e-5f);
    EXPECT_LE(std::fabs(v.position.z), half.z + 1e-5f);
  }
}

TEST(WindowMesh, BoxHasSixFacesOfTwoTriangles) {
  MeshData box = BuildBox();
  EXPECT_EQ(box.vertices.size(), 36u);
  ExpectClosedOutwardMesh(box, {0.5f, 0.5f, 0.5f});
  int up = 0;
  for (const MeshVertex& v : box.vertices) up += v.normal == Vec3{0, 1, 0};
  EXPECT_EQ(up, 6);
}

TEST(WindowMesh, SphereDropsOnlyThePoleSlivers) {
  MeshData sphere = BuildSphere(12, 8);
  // Two triangles per quad, less one per quad at each pole.
  EXPECT_EQ(sphere.vertices.size(), size_t(12 * (8 * 2 - 2) * 3));
  ExpectClosedOutwardMesh(sphere, {0.5f, 0.5f, 0.5f});
  for (const MeshVertex& v : sphere.vertices) EXPECT_NEAR(v.position.Length(), 0.5f, 1e-5);
}

TEST(WindowMesh, CapsuleReachesItsHeightAndStaysRound) {
  MeshData capsule = BuildCapsule(2, 12, 4);
  EXPECT_EQ(capsule.vertices.size(), size_t(12 * (4 * 4) * 3));
  ExpectClosedOutwardMesh(capsule, {0.5f, 1, 0.5f});
  float top = -1, bottom = 1;
  for (const MeshVertex& v : capsule.vertices) {
    top = std::max(top, v.position.y);
    bottom = std::min(bottom, v.position.y);
  }
  EXPECT_NEAR(top, 1, 1e-5);
  EXPECT_NEAR(bottom, -1, 1e-5);
  // A capsule no taller than wide is a sphere: no straight part.
  EXPECT_EQ(BuildCapsule(1, 12, 4).vertices.size(), size_t(12 * (4 * 4 - 2) * 3));
}

TEST(WindowMesh, PlaneFacesUp) {
  MeshData plane = BuildPlane();
  ASSERT_EQ(plane.vertices.size(), 6u);
  for (const MeshVertex& v : plane.vertices) {
    EXPECT_EQ(v.normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(v.position.y, 0);
  }
}

TEST(WindowMesh, CapsuleSizesShareMeshesByQuarterHeights) {
  EXPECT_EQ(CapsuleMeshHeight({1, 2, 1}), 2);
  EXPECT_EQ(CapsuleMeshHeight({0.5f, 1.1f, 0.5f}), 2.25f);
  EXPECT_EQ(CapsuleMeshHeight({2, 1, 2}), 1);  // never shorter than wide
  EXPECT_EQ(CapsuleMeshHeight({0, 0, 0}), 1);
  // The mesh scale takes the unit mesh back to the authored size.
  Vec3 s = MeshScale(MeshShape::Capsule, {0.5f, 1.1f, 0.5f});
  EXPECT_NEAR(s.y * CapsuleMeshHeight({0.5f, 1.1f, 0.5f}), 1.1f, 1e-5);
  EXPECT_EQ(MeshScale(MeshShape::Plane, {4, 0, 6}), (Vec3{4, 1, 6}));
}

TEST(WindowMath, FallbackViewsLookAtTheirTarget) {
  Pose chase = ChaseView({5, 0, 5}, {1, 0, 0});
  EXPECT_LT(chase.position.x, 5);  // behind a player facing +x
  EXPECT_GT(chase.position.y, 0);
  Vec3 ahead = chase.rotation * Vec3::Forward();
  Vec3 toTarget = (Vec3{5, 1, 5} - chase.position).Normalized();
  EXPECT_GT(Dot(ahead, toTarget), 0.999f);

  Pose over = OverviewView({1, 2, 3}, 4);
  Vec3 look = over.rotation * Vec3::Forward();
  EXPECT_GT(Dot(look, (Vec3{1, 2, 3} - over.position).Normalized()), 0.999f);
  EXPECT_GT(Distance(over.position, {1, 2, 3}), 8);
}

}  // namespace
}  // namespace recess::window
