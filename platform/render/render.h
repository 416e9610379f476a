#pragma once
// What the front-end draws: simple shapes with colours, seen through the active camera.
// Headless runs keep the same components; nothing is drawn.

#include <array>
#include <string>

#include "platform/core/world.h"

namespace recess {

enum class MeshShape { Box, Sphere, Capsule, Plane };
template <>
struct EnumNames<MeshShape> {
  static constexpr std::array<std::string_view, 4> names{"Box", "Sphere", "Capsule", "Plane"};
};

/// A coloured shape drawn at its object's transform. `size` is the shape's extent in local
/// units before the object's scale (a box's edges, a sphere's diameter, a capsule's
/// diameter-height-diameter, a plane's width-0-depth).
class Renderer : public ComponentOf<Renderer> {
 public:
  static constexpr std::string_view kTypeName = "Renderer";
  MeshShape shape = MeshShape::Box;
  Vec3 size = Vec3::One();
  Vec3 offset{};
  Color color = Color::White();

  void VisitFields(FieldVisitor& v) override {
    Field(v, "shape", shape);
    Field(v, "size", size);
    Field(v, "offset", offset);
    Field(v, "color", color);
  }
};

/// A camera. The front-end renders through the first enabled camera on an active object
/// (preferring one tagged "MainCamera" when several are live).
class Camera : public ComponentOf<Camera> {
 public:
  static constexpr std::string_view kTypeName = "Camera";
  float fieldOfView = 60;  ///< vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500;
  Color background{0.55f, 0.75f, 0.95f, 1};

  void VisitFields(FieldVisitor& v) override {
    Field(v, "fieldOfView", fieldOfView);
    Field(v, "nearClip", nearClip);
    Field(v, "farClip", farClip);
    Field(v, "background", background);
  }

  /// The camera to render through, or null.
  static Camera* Current(World& world);
};

void RegisterRenderComponents();

}  // namespace recess
