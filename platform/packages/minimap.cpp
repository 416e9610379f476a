/*
 * Keeps the map centred on its target and gathers the markers to draw.
 */
#include "platform/packages/minimap.h"

namespace recess {

void MapController::Follow() {
  SceneObject* t = target.get();
  // A hidden target is treated as none but stays in target, so following resumes when it is shown
  // again.
  if (t && !t->activeInHierarchy()) t = nullptr;
  followed_ = Ref<SceneObject>(t);
  if (t) centre_ = t->position();
}

std::vector<MapMarker*> MapController::VisibleMarkers() const {
  std::vector<MapMarker*> out;
  for (MapMarker* m : world().Live<MapMarker>())
    if (m->isActive) out.push_back(m);
  return out;
}

void RegisterMinimapComponents() {
  Components().Register<MapMarker>();
  Components().Register<MapController>();
}

}  // namespace recess
