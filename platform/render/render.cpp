/*
 * Converts between screen pixels and world space for a camera, chooses the camera to render
 * through and registers the render components. Both conversions pass through view coordinates
 * running from -1 to 1, and widen x by the aspect ratio.
 */
#include "platform/render/render.h"

#include <cmath>

namespace recess {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}  // namespace

Ray Camera::ScreenPointToRay(Vec3 screenPos, int screenWidth, int screenHeight) const {
  // Sizes below 1 count as 1, so an empty window cannot cause a division by zero.
  float w = float(screenWidth < 1 ? 1 : screenWidth), h = float(screenHeight < 1 ? 1 : screenHeight);
  float nx = 2 * screenPos.x / w - 1, ny = 2 * screenPos.y / h - 1;  // -1..1 across the view
  float aspect = w / h;
  const SceneObject& o = gameObject();
  Quat rot = o.rotation();
  Ray r;
  if (orthographic) {
    Vec3 local{nx * orthographicSize * aspect, ny * orthographicSize, nearClip};
    r.origin = o.position() + rot * local;
    r.direction = rot * Vec3::Forward();
    return r;
  }
  float t = std::tan(fieldOfView * 0.5f * kDeg);
  Vec3 dir{nx * t * aspect, ny * t, 1};
  // dir has z = 1 until it is normalised, so scaling it by nearClip lands exactly on the near
  // plane.
  r.origin = o.position() + rot * (dir * nearClip);
  r.direction = (rot * dir).Normalized();
  return r;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int screenWidth, int screenHeight) const {
  float w = float(screenWidth < 1 ? 1 : screenWidth), h = float(screenHeight < 1 ? 1 : screenHeight);
  const SceneObject& o = gameObject();
  Vec3 local = o.rotation().Inverse() * (world - o.position());
  float aspect = w / h;
  float nx, ny;
  if (orthographic) {
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    nx = local.x / (size * aspect);
    ny = local.y / size;
  } else {
    float t = std::tan(fieldOfView * 0.5f * kDeg);
    // Points behind the camera keep their negative depth, so their x and y come out mirrored;
    // check the returned z before using them.
    float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
    nx = local.x / (z * t * aspect);
    ny = local.y / (z * t);
  }
  return {(nx + 1) * 0.5f * w, (ny + 1) * 0.5f * h, local.z};
}

Camera* Camera::Current(World& world) {
  Camera* first = nullptr;
  for (Camera* c : world.Live<Camera>()) {
    // A tagged camera wins at once; otherwise the first live one is kept as the fallback.
    if (c->gameObject().tag() == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

void RegisterRenderComponents() {
  Components().Register<Renderer>();
  Components().Register<Camera>();
  Components().Register<TextMesh>();
}

}  // namespace recess
