#include "behaviours/arrow.h"

#include "world/side_mission_item.h"

namespace recess {

void Arrow::VisitFields(FieldVisitor& v) { Field(v, "pointObjectsUsing", pointObjectsUsing); }

void Arrow::Start() {
  ins = Ref<Arrow>(this);
  index = 0;
}

void Arrow::SetTarget(int nextWayPoint) {
  lookAtObject.reset();
  vSideMissionItem* item = vSideMissionItem::ins.ptr();
  if (!item) return;
  // A count past the list (a race without waypoints) leaves no target: the arrow hides.
  if (nextWayPoint < 0 || static_cast<size_t>(nextWayPoint) >= item->playerWayPoints.size()) return;
  lookAtObject = item->playerWayPoints[static_cast<size_t>(nextWayPoint)];
  // The arrow hid itself while it had nothing to point at; a new target brings it back.
  if (lookAtObject) gameObject().SetActive(true);
}

void Arrow::DisableArrow() { gameObject().SetActive(false); }

void Arrow::Update() {
  SceneObject* target = lookAtObject.get();
  if (!target) {
    DisableArrow();
    return;
  }
  Vec3 to = target->position() - gameObject().position();
  if (to.Length() > 1e-6f) gameObject().SetRotation(Quat::LookRotation(to));
}

}  // namespace recess
