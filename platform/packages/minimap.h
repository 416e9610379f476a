#pragma once
// Minimap: markers the map shows, and the controller that keeps the map centred on a target.
// The front-end draws the markers around `centre()`.

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class MapMarker : public ComponentOf<MapMarker> {
 public:
  static constexpr std::string_view kTypeName = "MapMarker";
  bool isActive = true;
  std::string icon;
  Color color = Color::White();

  void SetMarkerActive(bool on) { isActive = on; }
  void VisitFields(FieldVisitor& v) override {
    Field(v, "isActive", isActive);
    Field(v, "icon", icon);
    Field(v, "color", color);
  }
  static void DescribeOps(OpTable<MapMarker>& t) { t.Op("SetMarkerActive", &MapMarker::SetMarkerActive); }
};

class MapController : public ComponentOf<MapController> {
 public:
  static constexpr std::string_view kTypeName = "MapController";
  /// What the map follows while it is active; unset, destroyed or hidden: the centre stays.
  Ref<SceneObject> target;
  float zoom = 1;

  /// The followed object this frame, or null when there is none.
  SceneObject* followed() const { return followed_.get(); }
  /// World position the map is centred on; stays put while nothing is followed.
  Vec3 centre() const { return centre_; }
  /// Markers the map shows: active flag set, on active objects (a scan, for the front-end).
  std::vector<MapMarker*> VisibleMarkers() const;

  void Start() override { Follow(); }
  // Late, so the centre sees this frame's movement.
  void LateUpdate() override { Follow(); }
  void VisitFields(FieldVisitor& v) override {
    Field(v, "target", target);
    Field(v, "zoom", zoom);
  }

 private:
  void Follow();
  Ref<SceneObject> followed_;
  Vec3 centre_{};
};

void RegisterMinimapComponents();

}  // namespace recess
