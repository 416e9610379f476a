#pragma once
// Matrices and low-poly meshes for the window front-end. Pure functions: no GL here, so they
// can be checked without a display.
//
// The engine is left-handed and y-up (+z forward); the view matrix keeps that, and the
// projection maps +z depth into GL's clip space, so nothing on screen is mirrored.

#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render.h"

namespace recess::window {

/// Column-major 4x4, as GL wants it: element (row r, column c) is m[c * 4 + r].
struct Mat4 {
  std::array<float, 16> m{};
  float& at(int r, int c) { return m[c * 4 + r]; }
  float at(int r, int c) const { return m[c * 4 + r]; }
  static Mat4 Identity();
};

/// Column-major 3x3 (for normals).
struct Mat3 {
  std::array<float, 9> m{};
  float at(int r, int c) const { return m[c * 3 + r]; }
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Vec4 Transform(const Mat4& m, Vec3 p, float w = 1);

/// Perspective with a vertical field of view in degrees; camera-space +z is in front.
Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
/// Parallel projection showing `halfHeight` world units above and below the centre.
Mat4 Orthographic(float halfHeight, float aspect, float nearClip, float farClip);
/// World to camera space for a camera at `position` turned by `rotation`.
Mat4 ViewFromPose(Vec3 position, Quat rotation);
/// Translation, then rotation, then scale (applied to a point in that reverse order).
Mat4 TranslateRotateScale(Vec3 position, Quat rotation, Vec3 scale);
/// Inverse transpose of rotation * scale; zero scale axes are treated as 1 so the matrix
/// stays finite (a flat plane still has a usable normal).
Mat3 NormalMatrix(Quat rotation, Vec3 scale);
/// Whether the world box from `low` to `high` lies wholly outside the picture `viewProj` makes
/// (all eight corners beyond one side of it); a box that may show, even in part, is not.
bool BoxOutsideView(const Mat4& viewProj, Vec3 low, Vec3 high);

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

/// Flat-shaded triangles (three vertices each, no index buffer): every face keeps its own
/// normal, which gives the low-poly look.
struct MeshData {
  std::vector<MeshVertex> vertices;
};

/// Unit meshes centred on the origin: a box of edge 1, a sphere of diameter 1, a plane of
/// 1 by 1 facing +y, a capsule of diameter 1 and total height `capsuleHeight` (at least 1).
MeshData BuildBox();
MeshData BuildSphere(int segments = 12, int rings = 8);
MeshData BuildPlane();
MeshData BuildCapsule(float capsuleHeight, int segments = 12, int capRings = 4);

/// The capsule height (in diameters) a renderer's mesh is built for: its height over its
/// diameter, rounded to quarters so similar capsules share a mesh.
float CapsuleMeshHeight(Vec3 size);
/// Scale that takes the unit mesh of `shape` to the renderer's `size`.
Vec3 MeshScale(MeshShape shape, Vec3 size);

/// The object's model matrix for a renderer: its transform, then the renderer's offset and
/// size in local units.
Mat4 RendererModel(Vec3 position, Quat rotation, Vec3 lossyScale, Vec3 offset, MeshShape shape, Vec3 size);

/// Where a fallback camera stands: behind and above a target facing `targetForward`.
struct Pose {
  Vec3 position;
  Quat rotation;
};
Pose ChaseView(Vec3 target, Vec3 targetForward);
/// Looking at `centre` from the south-west and above, far enough to see `radius` around it.
Pose OverviewView(Vec3 centre, float radius);

}  // namespace recess::window
