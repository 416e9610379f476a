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

/// A half-line: `direction` has unit length.
struct Ray {
  Vec3 origin;
  Vec3 direction = Vec3::Forward();
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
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
  /// Parallel projection: `orthographicSize` is half the height of the view, in world units.
  bool orthographic = false;
  float orthographicSize = 5;

  void VisitFields(FieldVisitor& v) override {
    Field(v, "fieldOfView", fieldOfView);
    Field(v, "nearClip", nearClip);
    Field(v, "farClip", farClip);
    Field(v, "background", background);
    Field(v, "orthographic", orthographic);
    Field(v, "orthographicSize", orthographicSize);
  }

  /// The ray from this camera through a point of a screen of the given size (pixels, y up from
  /// the bottom edge), starting on the near plane.
  Ray ScreenPointToRay(Vec3 screenPos, int screenWidth, int screenHeight) const;
  /// Where a world point lands on a screen of the given size (pixels, y up); z is the depth in
  /// front of the camera (negative: behind it).
  Vec3 WorldToScreenPoint(Vec3 world, int screenWidth, int screenHeight) const;

  /// The camera to render through, or null.
  static Camera* Current(World& world);
};

/// Text standing in the world (a sign, a label in a demonstration scene), facing the way its
/// object faces. `characterSize` is the height of a line in world units.
class TextMesh : public ComponentOf<TextMesh> {
 public:
  static constexpr std::string_view kTypeName = "TextMesh";
  std::string text;
  float characterSize = 1;
  int fontSize = 24;  ///< pixel size of the drawn glyphs before scaling
  Color color = Color::White();

  void SetText(std::string t) { text = std::move(t); }
  void VisitFields(FieldVisitor& v) override {
    Field(v, "text", text);
    Field(v, "characterSize", characterSize);
    Field(v, "fontSize", fontSize);
    Field(v, "color", color);
  }
  static void DescribeOps(OpTable<TextMesh>& t) { t.Op("SetText", &TextMesh::SetText); }
};

void RegisterRenderComponents();

}  // namespace recess
