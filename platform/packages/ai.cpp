/*
 * Steers a character by writing to its MeleeInput, as a player's controls would, rather than
 * moving it directly. Each Update picks the nearest living opponent in sight and then attacks,
 * chases or, with nobody to hunt, patrols the waypoints. Death overrides all of these and clears
 * the input. Distances and directions ignore height.
 */
#include "platform/packages/ai.h"

#include <algorithm>
#include <vector>

#include "platform/packages/character.h"
#include "platform/packages/melee.h"

namespace recess {

namespace {

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

void SetAxes(MeleeInput& in, Vec3 dir, float amount, bool sprint) {
  in.horizontal = dir.x * amount;
  in.vertical = dir.z * amount;
  in.sprint = sprint;
}

}  // namespace

void AIController::VisitFields(FieldVisitor& v) {
  Field(v, "waypointArea", waypointArea);
  Field(v, "patrolSpeed", patrolSpeed);
  Field(v, "sightRange", sightRange);
  Field(v, "attackReach", attackReach);
  Field(v, "waypointTolerance", waypointTolerance);
}

SceneObject* AIController::FindTarget() const {
  // The same sides the melee manager hits; an enemy hunts the player (and companions).
  auto* mm = GetComponent<MeleeManager>();
  std::vector<std::string_view> tags;
  if (mm) tags = mm->OpponentTags();
  else if (gameObject().tag() != "Player") tags = {"Player"};
  SceneObject* best = nullptr;
  // Starting at sightRange makes it the cut-off, inclusive. With a range of 10 and opponents at
  // 12, 7 and 7, the first is rejected and the later of the two at 7 wins the tie.
  float bestDist = sightRange;
  Vec3 here = gameObject().position();
  for (std::string_view tag : tags) {
    for (SceneObject* o : world().FindAllWithTag(tag)) {
      if (o == &gameObject()) continue;
      if (auto* hc = o->GetComponent<HealthController>(); hc && hc->isDead) continue;
      float d = Flat(o->position() - here).Length();
      if (d <= bestDist) {
        best = o;
        bestDist = d;
      }
    }
  }
  return best;
}

void AIController::Update() {
  auto* in = GetComponent<MeleeInput>();
  if (!in) return;
  auto* hc = GetComponent<HealthController>();
  if (hc && hc->isDead) {
    state_ = AIState::Dead;
    target_.reset();
    // Input persists until overwritten, so movement and a pending attack are cleared here to keep
    // a dead character from acting on old commands.
    SetAxes(*in, {}, 0, false);
    in->attack = false;
    return;
  }

  SceneObject* t = FindTarget();
  target_ = Ref<SceneObject>(t);
  if (!t) {
    Patrol();
    return;
  }
  Vec3 to = Flat(t->position() - gameObject().position());
  Vec3 dir = to.Normalized();
  if (to.Length() <= attackReach) {
    state_ = AIState::Attack;
    SetAxes(*in, {}, 0, false);
    // Standing exactly on the target leaves no direction to face, so the current rotation is kept.
    if (dir.SqrLength() > 0) gameObject().SetRotation(Quat::LookRotation(dir));
    in->Attack();  // the melee manager's cooldown paces the blows
    return;
  }
  state_ = AIState::Chase;
  SetAxes(*in, dir, 1, true);
}

// Relies on Update having found a MeleeInput, since it is used here without a check. Inactive
// children of the area are skipped.
void AIController::Patrol() {
  auto* in = GetComponent<MeleeInput>();
  std::vector<SceneObject*> points;
  if (SceneObject* area = waypointArea.get())
    for (SceneObject* c : area->children())
      if (c->activeInHierarchy()) points.push_back(c);
  if (points.empty()) {
    state_ = AIState::Idle;
    SetAxes(*in, {}, 0, false);
    return;
  }
  state_ = AIState::Patrol;
  // The list is rebuilt on each call and may have shrunk since the index was stored.
  if (waypoint_ >= points.size()) waypoint_ = 0;
  Vec3 to = Flat(points[waypoint_]->position() - gameObject().position());
  if (to.Length() <= waypointTolerance) {
    waypoint_ = (waypoint_ + 1) % points.size();
    to = Flat(points[waypoint_]->position() - gameObject().position());
  }
  // Axis length scales the motor's walk speed, which gives the patrol pace.
  float walk = 1;
  if (auto* cc = GetComponent<CharacterController>(); cc && cc->walkSpeed > 0) walk = cc->walkSpeed;
  // With patrolSpeed 1.5 and walkSpeed 3 the axis length is 0.5. The clamp means a patrol can't
  // outpace normal walking.
  float amount = std::clamp(patrolSpeed / walk, 0.0f, 1.0f);
  // Slow down on arrival instead of stepping past the waypoint.
  float frameStep = walk * amount * world().time().deltaTime();
  // With walk 3, amount 0.5 and a 0.1 s frame the step is 0.15. If 0.05 remains, amount shrinks to
  // a third and the step lands on the point.
  if (frameStep > to.Length() && frameStep > 0) amount *= to.Length() / frameStep;
  SetAxes(*in, to.Normalized(), amount, false);
}

}  // namespace recess
