/*
 * Eases the object towards a current target and picks the next one on arrival. Start takes the
 * first entries; Update advances both indices together, then moves and turns. Only reaching a
 * point changes the orientation target, so a turn may still be unfinished then.
 */
#include "behaviours/move.h"

namespace recess {

void Move::Start() {
  indexp = 0;
  indexo = 0;
  if (!points.empty()) targetPos = points[0];
  if (!orients.empty()) targetOr = orients[0];
}

void Move::Update() {
  // Without points there is nowhere to go; without orientations the mover keeps its turn.
  if (points.empty()) {
    noPoints_.Write(world().log(), "Move: " + gameObject().path() + ": no points, the object stays");
    return;
  }
  if (orients.empty())
    noOrients_.Write(world().log(), "Move: " + gameObject().path() + ": no orients, the object does not turn");
  SceneObject& self = gameObject();
  currentPosiition = self.position();
  if (V3Equal(currentPosiition, targetPos)) {
    // With three points and two orients the index pairs run (0,0), (1,1), (2,0), (0,1).
    indexp = indexp + 1 < static_cast<int>(points.size()) ? indexp + 1 : 0;
    targetPos = points[static_cast<size_t>(indexp)];
    if (!orients.empty()) {
      indexo = indexo + 1 < static_cast<int>(orients.size()) ? indexo + 1 : 0;
      targetOr = orients[static_cast<size_t>(indexo)];
    }
  }
  self.SetPosition(Lerp(currentPosiition, targetPos, kFactor));
  if (!orients.empty()) self.SetRotation(Nlerp(self.rotation(), Quat::Euler(targetOr), kFactor));
}

}  // namespace recess
