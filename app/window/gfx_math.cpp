/*
 * Computes the matrices that place, view and project objects, and the vertex lists of the unit
 * shapes, with no state kept between calls. A point passes right to left through projection * view
 * * model: RendererModel takes it from mesh to world, ViewFromPose to camera space, and
 * Perspective or Orthographic to clip space, where BoxOutsideView tests. The shape builders send
 * their quads through AddFace, which settles winding and normals. MeshScale divides by
 * CapsuleMeshHeight, so a capsule mesh must be built with that same height to end up the right
 * size.
 */
#include "app/window/gfx_math.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace recess::window {

Mat4 Mat4::Identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i) r.at(i, i) = 1;
  return r;
}

// The product applies `b` to a point first, then `a`, so operand order matters.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

// With w = 0 the translation column drops out, which suits directions. The result is not divided
// by w.
Vec4 Transform(const Mat4& m, Vec3 p, float w) {
  float in[4] = {p.x, p.y, p.z, w};
  float out[4] = {};
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 4; ++k) out[row] += m.at(row, k) * in[k];
  return {out[0], out[1], out[2], out[3]};
}

bool BoxOutsideView(const Mat4& viewProj, Vec3 low, Vec3 high) {
  // How many corners lie beyond each side of the clip volume; a side all eight are beyond hides it.
  int beyond[6] = {};
  for (int k = 0; k < 8; ++k) {
    // The bits of k pick the corner: k = 5 takes high x, low y, high z. Staying in clip space
    // without dividing by w keeps the tests meaningful for corners behind the camera, where w is
    // negative.
    const Vec4 c = Transform(viewProj, {k & 1 ? high.x : low.x, k & 2 ? high.y : low.y, k & 4 ? high.z : low.z});
    beyond[0] += c.x < -c.w;
    beyond[1] += c.x > c.w;
    beyond[2] += c.y < -c.w;
    beyond[3] += c.y > c.w;
    beyond[4] += c.z < -c.w;
    beyond[5] += c.z > c.w;
  }
  // Corners beyond different sides don't add up, so a box cutting past a corner of the view may be
  // kept although it is hidden.
  return std::find(std::begin(beyond), std::end(beyond), 8) != std::end(beyond);
}

Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  // Guard against authored nonsense rather than dividing by zero.
  if (!(fovYDegrees > 1 && fovYDegrees < 179)) fovYDegrees = 60;
  // Written as a negated comparison so that NaN also takes the fallback.
  if (!(aspect > 0)) aspect = 1;
  if (!(nearClip > 0)) nearClip = 0.01f;
  // Must follow the near clip correction: near 0 and far 0 become 0.01 and 1000.01.
  if (!(farClip > nearClip)) farClip = nearClip + 1000;
  // Dividing by 360 rather than 180 gives half the angle in radians; 60 degrees yields tan 30 and
  // f of about 1.73.
  float f = 1.0f / std::tan(fovYDegrees * std::numbers::pi_v<float> / 360.0f);
  Mat4 r;
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  // Together with the next term this sends z = near to -near and z = far to +far, which become -1
  // and 1 after the division by w = z.
  r.at(2, 2) = (farClip + nearClip) / (farClip - nearClip);
  r.at(2, 3) = -2 * farClip * nearClip / (farClip - nearClip);
  r.at(3, 2) = 1;  // w = depth in front of the camera
  return r;
}

Mat4 Orthographic(float halfHeight, float aspect, float nearClip, float farClip) {
  // Keeps the divisions below finite for zero, negative or NaN heights.
  if (!(halfHeight > 1e-6f)) halfHeight = 1e-6f;  // the camera's own screen mapping clamps the same way
  if (!(aspect > 0)) aspect = 1;
  if (!(farClip > nearClip)) farClip = nearClip + 1000;
  Mat4 r;
  r.at(0, 0) = 1 / (halfHeight * aspect);
  r.at(1, 1) = 1 / halfHeight;
  // Depth maps linearly, near to -1 and far to 1. Near may be zero or negative here, since nothing
  // divides by depth.
  r.at(2, 2) = 2 / (farClip - nearClip);
  r.at(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
  r.at(3, 3) = 1;
  return r;
}

namespace {
// Columns are the rotated axes.
Mat4 RotationMatrix(Quat q) {
  Mat4 r = Mat4::Identity();
  Vec3 axes[3] = {q * Vec3::Right(), q * Vec3::Up(), q * Vec3::Forward()};
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = axes[c].x;
    r.at(1, c) = axes[c].y;
    r.at(2, c) = axes[c].z;
  }
  return r;
}
}  // namespace

Mat4 ViewFromPose(Vec3 position, Quat rotation) {
  // Normalized first, as RotationMatrix expects a unit quaternion to give unscaled axes.
  Quat inv = rotation.Normalized().Inverse();
  Mat4 r = RotationMatrix(inv);
  // The inverse of "rotate, then move" is "move back, then rotate back", so the negated position
  // is turned too. An unrotated camera at z = -10 gets t.z = 10: the world origin lies 10 ahead.
  Vec3 t = inv * (-position);
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 TranslateRotateScale(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 r = RotationMatrix(rotation.Normalized());
  float s[3] = {scale.x, scale.y, scale.z};
  // Scaling whole columns stretches along the object's own axes, before rotation.
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) r.at(row, c) *= s[c];
  r.at(0, 3) = position.x;
  r.at(1, 3) = position.y;
  r.at(2, 3) = position.z;
  return r;
}

Mat3 NormalMatrix(Quat rotation, Vec3 scale) {
  // Dividing by the scale keeps normals perpendicular to stretched surfaces. The resulting vectors
  // are generally not unit length.
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1 / v : 1.0f; };
  Quat q = rotation.Normalized();
  Vec3 axes[3] = {q * Vec3::Right() * inv(scale.x), q * Vec3::Up() * inv(scale.y),
                  q * Vec3::Forward() * inv(scale.z)};
  Mat3 r;
  for (int c = 0; c < 3; ++c) {
    r.m[c * 3 + 0] = axes[c].x;
    r.m[c * 3 + 1] = axes[c].y;
    r.m[c * 3 + 2] = axes[c].z;
  }
  return r;
}

namespace {

// Adds a triangle facing away from `inside`, with its face normal.
void AddFace(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
  Vec3 n = Cross(b - a, c - a);
  // The cross product's length is twice the area, so this drops slivers before Normalized would
  // have to handle a near-zero vector.
  if (n.SqrLength() < 1e-12f) return;  // degenerate (at a pole)
  Vec3 centroid = (a + b + c) / 3.0f;
  // Callers may pass corners in either winding; swapping b and c keeps the vertex order in step
  // with the flipped normal. `inside` must lie off the face's plane, or the sign says nothing.
  if (Dot(n, centroid - inside) < 0) {
    std::swap(b, c);
    n = -n;
  }
  n = n.Normalized();
  mesh.vertices.push_back({a, n});
  mesh.vertices.push_back({b, n});
  mesh.vertices.push_back({c, n});
}

// Corners must run around the edge, since the split is along a to c. Where two neighbouring
// corners meet at a pole, one triangle vanishes and the other remains.
void AddQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
  AddFace(mesh, a, b, c, inside);
  AddFace(mesh, a, c, d, inside);
}

// Polar runs from +y (0) to -y (pi); azimuth turns from +x towards +z.
Vec3 OnSphere(float radius, float polar, float azimuth) {
  return {radius * std::sin(polar) * std::cos(azimuth), radius * std::cos(polar),
          radius * std::sin(polar) * std::sin(azimuth)};
}

}  // namespace

MeshData BuildBox() {
  MeshData mesh;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      // The face's two in-plane axes.
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      auto corner = [&](float su, float sv) {
        float p[3];
        p[axis] = sign * h;
        p[u] = su * h;
        p[v] = sv * h;
        return Vec3{p[0], p[1], p[2]};
      };
      AddQuad(mesh, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), Vec3{});
    }
  return mesh;
}

// The default 12 by 8 gives 96 quads, less one triangle for each of the 24 touching a pole: 168
// triangles, 504 vertices.
MeshData BuildSphere(int segments, int rings) {
  MeshData mesh;
  const float pi = std::numbers::pi_v<float>;
  for (int r = 0; r < rings; ++r) {
    float p0 = pi * r / rings, p1 = pi * (r + 1) / rings;
    for (int s = 0; s < segments; ++s) {
      float a0 = 2 * pi * s / segments, a1 = 2 * pi * (s + 1) / segments;
      AddQuad(mesh, OnSphere(0.5f, p0, a0), OnSphere(0.5f, p0, a1), OnSphere(0.5f, p1, a1), OnSphere(0.5f, p1, a0),
              Vec3{});
    }
  }
  return mesh;
}

MeshData BuildPlane() {
  MeshData mesh;
  // The origin lies in the plane itself and could not decide a side; a point below makes the face
  // turn to +y.
  Vec3 below{0, -1, 0};
  AddQuad(mesh, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, below);
  return mesh;
}

MeshData BuildCapsule(float capsuleHeight, int segments, int capRings) {
  MeshData mesh;
  const float pi = std::numbers::pi_v<float>;
  const float radius = 0.5f;
  // Heights under 1 count as 1, giving half = 0 and a plain sphere; height 2 gives 0.5.
  float half = std::max(capsuleHeight, 1.0f) / 2 - radius;  // half the straight part
  for (int s = 0; s < segments; ++s) {
    float a0 = 2 * pi * s / segments, a1 = 2 * pi * (s + 1) / segments;
    // Caps: polar angle 0..pi/2 on top, pi/2..pi underneath.
    for (int r = 0; r < capRings; ++r) {
      float p0 = (pi / 2) * r / capRings, p1 = (pi / 2) * (r + 1) / capRings;
      Vec3 top{0, half, 0};
      Vec3 up = OnSphere(radius, p0, a0), ua = OnSphere(radius, p0, a1), ub = OnSphere(radius, p1, a1),
           uc = OnSphere(radius, p1, a0);
      AddQuad(mesh, up + top, ua + top, ub + top, uc + top, top);
      Vec3 bottom{0, -half, 0};
      // Mirrors the top ring's angles, so both caps meet the side at the equator.
      float q0 = pi - p0, q1 = pi - p1;
      AddQuad(mesh, OnSphere(radius, q0, a0) + bottom, OnSphere(radius, q0, a1) + bottom,
              OnSphere(radius, q1, a1) + bottom, OnSphere(radius, q1, a0) + bottom, bottom);
    }
    if (half > 1e-4f) {
      Vec3 e0 = OnSphere(radius, pi / 2, a0), e1 = OnSphere(radius, pi / 2, a1);
      Vec3 up{0, half, 0};
      // The side quad faces away from the axis at its own height.
      AddQuad(mesh, e0 - up, e1 - up, e1 + up, e0 + up, Vec3{});
    }
  }
  return mesh;
}

float CapsuleMeshHeight(Vec3 size) {
  float d = std::max(std::fabs(size.x), std::fabs(size.z));
  if (d < 1e-6f) return 1;
  float h = std::fabs(size.y) / d;
  // Size (1, 2.3, 1) gives 2.3, times 4 is 9.2, rounded to 9, so 2.25.
  h = std::round(h * 4) / 4;
  return std::clamp(h, 1.0f, 16.0f);
}

Vec3 MeshScale(MeshShape shape, Vec3 size) {
  switch (shape) {
    case MeshShape::Plane:
      return {size.x, 1, size.z};  // a plane has no thickness to scale
    case MeshShape::Capsule:
      // Makes up for the rounding: 2.3 / 2.25 stretches the mesh back to a height of exactly 2.3,
      // at the cost of slightly distorted caps.
      return {size.x, size.y / CapsuleMeshHeight(size), size.z};
    case MeshShape::Box:
    case MeshShape::Sphere:
      break;
  }
  return size;
}

Mat4 RendererModel(Vec3 position, Quat rotation, Vec3 lossyScale, Vec3 offset, MeshShape shape, Vec3 size) {
  Mat4 object = TranslateRotateScale(position, rotation, lossyScale);
  Mat4 local = TranslateRotateScale(offset, Quat::Identity(), MeshScale(shape, size));
  // The offset is turned and scaled with the object: an offset of 1 under a scale of 2 lands 2
  // units away.
  return object * local;
}

Pose ChaseView(Vec3 target, Vec3 targetForward) {
  Vec3 flat{targetForward.x, 0, targetForward.z};
  // A target facing straight up or down has no horizontal heading, so world forward stands in.
  flat = flat.SqrLength() > 1e-6f ? flat.Normalized() : Vec3::Forward();
  Vec3 eye = target - flat * 6.0f + Vec3{0, 3, 0};
  Vec3 look = target + Vec3{0, 1, 0};
  return {eye, Quat::LookRotation(look - eye)};
}

Pose OverviewView(Vec3 centre, float radius) {
  // Radius 5 gives a distance of 12; the floor keeps the eye at least 4 away, so the look
  // direction never collapses to zero.
  float d = std::max(radius, 1.0f) * 2.0f + 2.0f;
  Vec3 eye = centre + Vec3{-0.5f, 0.6f, -0.7f}.Normalized() * d;
  return {eye, Quat::LookRotation(centre - eye)};
}

}  // namespace recess::window
