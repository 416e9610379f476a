/*
 * Turns device input into attacks and keeps a character facing its locked opponent. The input
 * record is filled at most once per frame, by whichever component polls first, and holds an attack
 * press until the manager consumes it. An attack gathers the opponents in reach and inside the
 * arc, then damages them through their HealthController. Lock-on picks its opponents from the same
 * tag table and turns the character in the late update, after the motor's own turn.
 */
#include "platform/packages/melee.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/packages/character.h"

namespace recess {

// --- MeleeInput ------------------------------------------------------------------------

void MeleeInput::VisitFields(FieldVisitor& v) {
  Field(v, "horizontal", horizontal);
  Field(v, "vertical", vertical);
  Field(v, "useHorizontal", useHorizontal);
  Field(v, "useVertical", useVertical);
  Field(v, "sprint", sprint);
}

bool MeleeInput::playerControlled() const { return gameObject().tag() == "Player"; }

void MeleeInput::Poll() {
  uint64_t frame = world().time().frameCount();
  if (polledFrame_ == frame) return;
  polledFrame_ = frame;
  // Other characters stop here, so the axes and sprint their controller set are left untouched.
  if (!playerControlled()) return;

  const Input& in = world().Get<Input>();
  float h = in.KeyAxis("left", "right") + in.KeyAxis("a", "d");
  float v = in.KeyAxis("down", "up") + in.KeyAxis("s", "w");
  if (Joystick* joy = Joystick::ins.ptr(); joy && joy->isActiveAndEnabled()) {
    h += joy->horizontal();
    v += joy->vertical();
  }
  // Keys and joystick add up and may pass 1 together, hence the clamp; opposite pushes cancel.
  horizontal = std::clamp(h, -1.0f, 1.0f);
  vertical = std::clamp(v, -1.0f, 1.0f);
  // Only ever set here, never cleared, so a press survives later polls until ConsumeAttack takes
  // it.
  if (in.GetKeyDown("space")) attack = true;
  // The key only clears a sprint it started, so a sprint button keeps working alongside.
  if (in.GetKey("shift")) {
    sprint = true;
    sprintHeldByKey_ = true;
  } else if (sprintHeldByKey_) {
    sprint = false;
    sprintHeldByKey_ = false;
  }
}

bool MeleeInput::ConsumeAttack() {
  Poll();
  bool a = attack;
  attack = false;
  return a;
}

// --- MeleeManager ----------------------------------------------------------------------

void MeleeManager::VisitFields(FieldVisitor& v) {
  Field(v, "rightHandWeapon", rightHandWeapon);
  Field(v, "damage", damage);
  Field(v, "reach", reach);
  Field(v, "attackCooldown", attackCooldown);
  Field(v, "attackAngle", attackAngle);
  Field(v, "attackTrigger", attackTrigger);
}

namespace {
std::vector<std::string_view> OpponentTagsOf(const std::string& tag) {
  // A tag outside these three yields an empty list, so such a character can swing but hits nobody
  // and finds no lock target.
  if (tag == "Enemy") return {"Player", "CompanionAI"};
  if (tag == "Player" || tag == "CompanionAI") return {"Enemy"};
  return {};
}

Vec3 Flat(Vec3 v) {
  v.y = 0;
  return v;
}
}  // namespace

std::vector<std::string_view> MeleeManager::OpponentTags() const { return OpponentTagsOf(gameObject().tag()); }

bool MeleeManager::CanAttack() const {
  if (auto* hc = GetComponent<HealthController>(); hc && hc->isDead) return false;
  // The small slack keeps rounding in the clock from refusing an attack exactly one cooldown after
  // the last.
  return world().time().time() - lastAttack_ >= static_cast<double>(attackCooldown) - 1e-9;
}

void MeleeManager::Update() {
  auto* in = GetComponent<MeleeInput>();
  // A press during the cooldown is dropped, not queued.
  if (in && in->ConsumeAttack()) PerformAttack();
}

int MeleeManager::PerformAttack() {
  if (!CanAttack()) return 0;
  // Recorded before any callback runs, so with a positive cooldown an `onAttack` handler that
  // attacks again is turned down. A swing that hits nobody costs the cooldown too.
  lastAttack_ = world().time().time();
  ++attacks_;
  if (auto* anim = GetComponent<Animator>(); anim && !attackTrigger.empty()) anim->SetTrigger(attackTrigger);

  SceneObject& self = gameObject();
  Vec3 origin = self.position();
  Vec3 facing = self.forward();
  facing.y = 0;
  facing = facing.Normalized();
  // Comparing cosines avoids an arc cosine per target. At 60 degrees the limit is 0.5, so someone
  // 1 m ahead and 1 m aside (0.71) is hit. The clamp matters because cosine rises again past 180
  // degrees, which would narrow the arc.
  const float minCos = std::cos(std::clamp(attackAngle, 0.0f, 180.0f) * 3.14159265f / 180.0f);

  std::vector<HealthController*> hits;
  for (std::string_view tag : OpponentTags()) {
    for (SceneObject* o : world().FindAllWithTag(tag)) {
      if (o == &self) continue;
      auto* hc = o->GetComponent<HealthController>();
      if (!hc || hc->isDead || !hc->isActiveAndEnabled()) continue;
      Vec3 d = o->position() - origin;
      d.y = 0;
      float dist = d.Length();
      if (dist > reach) continue;
      // Someone standing on top of the attacker counts as in front.
      if (dist > 1e-3f && Dot(d / dist, facing) < minCos) continue;
      if (std::find(hits.begin(), hits.end(), hc) != hits.end()) continue;
      hits.push_back(hc);
    }
  }
  SoundPlayer::EffectAt("Whoosh", origin);
  if (!hits.empty()) SoundPlayer::EffectAt("Hit", hits.front()->gameObject().position());
  // Damage waits until the search is over, because a death runs game handlers that may change the
  // scene being searched.
  for (HealthController* hc : hits) hc->TakeDamage(damage);
  if (onAttack) onAttack(*this, hits);
  return static_cast<int>(hits.size());
}

// --- LockOnTarget --------------------------------------------------------------------

void LockOnTarget::VisitFields(FieldVisitor& v) {
  Field(v, "key", key);
  Field(v, "range", range);
}

// Serves both to choose a target and to keep it, so a lock is never taken on someone the next late
// update would drop for an unchanged state.
bool LockOnTarget::Holds(const SceneObject& o) const {
  if (!o.activeInHierarchy()) return false;
  auto* hc = o.GetComponent<HealthController>();
  if (!hc || hc->isDead) return false;
  return Flat(o.position() - gameObject().position()).Length() <= range;
}

SceneObject* LockOnTarget::Nearest() const {
  SceneObject* best = nullptr;
  float bestDist = 0;
  for (std::string_view tag : OpponentTagsOf(gameObject().tag())) {
    for (SceneObject* o : world().FindAllWithTag(tag)) {
      if (o == &gameObject() || !Holds(*o)) continue;
      float d = Flat(o->position() - gameObject().position()).Length();
      // The strict comparison keeps the first one found when two are equally near.
      if (!best || d < bestDist) best = o, bestDist = d;
    }
  }
  return best;
}

void LockOnTarget::Toggle() {
  // With no opponent in range, Nearest gives null and the character simply stays unlocked.
  if (locked()) target_.reset();
  else target_ = Nearest();
}

void LockOnTarget::Update() {
  if (!key.empty() && world().Get<Input>().GetKeyDown(key)) Toggle();
}

void LockOnTarget::LateUpdate() {
  SceneObject* t = target_.get();
  if (!t) return;
  if (!Holds(*t)) {
    target_.reset();
    return;
  }
  Vec3 to = Flat(t->position() - gameObject().position());
  // Overrides the rotation the motor set in Update. When both stand on nearly the same spot there
  // is no direction to face, so the rotation is left alone.
  if (to.Length() > 1e-4f) gameObject().SetRotation(Quat::LookRotation(to));
}

}  // namespace recess
