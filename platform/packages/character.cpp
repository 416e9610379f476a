/*
 * Runs a character's health and movement. A health step runs the game's hooks first, then the
 * death check, then the delayed recovery; damage restarts the recovery delay and checks for death
 * at once. It is driven from either the frame update or the physics update, never both. The motor
 * runs its health step before it moves, so a death found there already stops that frame's
 * movement. Movement reads the input record, settles stamina and speed, lets the physics world
 * push the body out of walls, then feeds the distance covered to the footsteps.
 */
#include "platform/packages/character.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/packages/actions.h"
#include "platform/packages/ai.h"
#include "platform/packages/camera.h"
#include "platform/packages/melee.h"
#include "platform/physics/physics_world.h"

namespace recess {

// --- HealthController ------------------------------------------------------------------

void HealthController::VisitFields(FieldVisitor& v) {
  Field(v, "currentHealth", currentHealth);
  Field(v, "maxHealth", maxHealth);
  Field(v, "healthRecovery", healthRecovery);
  Field(v, "healthRecoveryDelay", healthRecoveryDelay);
  Field(v, "healthStep", healthStep);
  Field(v, "isDead", isDead);
}

void HealthController::Awake() {
  // An authored character may start above its maximum; the maximum wins.
  currentHealth = std::min(currentHealth, static_cast<float>(maxHealth));
}

// Update and FixedUpdate both ask this and take opposite answers, so a step is never run twice.
// Auto depends on the object's tag at the moment of the call.
bool HealthController::steppedEveryFrame() const {
  switch (healthStep) {
    case HealthStepTiming::EveryFrame: return true;
    case HealthStepTiming::PhysicsStep: return false;
    case HealthStepTiming::Auto: break;
  }
  return gameObject().tag() == "Player";
}

void HealthController::Update() {
  if (steppedEveryFrame()) HealthStep(world().time().deltaTime());
}

void HealthController::FixedUpdate() {
  if (!steppedEveryFrame()) HealthStep(world().time().fixedDeltaTime());
}

void HealthController::TakeDamage(float amount) {
  // Written as a negated test so that a NaN amount is refused along with zero and negative ones.
  if (isDead || !(amount > 0)) return;
  currentHealth = std::max(0.0f, currentHealth - amount);
  sinceDamage_ = 0;
  CheckDeath();
}

void HealthController::Heal(float amount) {
  if (isDead || !(amount > 0)) return;
  currentHealth = std::min(static_cast<float>(maxHealth), currentHealth + amount);
}

void HealthController::CheckDeath() {
  if (isDead || currentHealth > 0) return;
  currentHealth = 0;
  // Set before the sound and the callbacks, so a handler that deals damage or checks for death
  // again returns early and death is reported once.
  isDead = true;
  SoundPlayer::EffectAt("Fall", gameObject().position());
  OnDeath();
  if (onDead) onDead(*this);
}

void HealthController::HealthStep(float dt) {
  OnHealthStep();
  // Indexed: a handler may add another one.
  for (size_t i = 0; i < stepHandlers_.size(); ++i) {
    // Copied before the call, since a handler that adds another may make the vector reallocate and
    // destroy the function being run.
    StepHandler fn = stepHandlers_[i];
    fn(*this);
  }
  CheckDeath();  // health may have been set directly
  float before = sinceDamage_;
  sinceDamage_ += dt;
  if (isDead || healthRecovery <= 0 || currentHealth >= static_cast<float>(maxHealth)) return;
  // Only the part of this step that lies past the delay counts, so the rise does not depend
  // on where the step boundaries fall.
  float recovering = before >= healthRecoveryDelay ? dt : sinceDamage_ - healthRecoveryDelay;
  // With a delay of 3 s, a step of 0.2 s starting at 2.9 s ends at 3.1 s and recovers for 0.1 s
  // only; at 10 points per second that adds 1 point.
  if (recovering <= 0) return;
  currentHealth = std::min(static_cast<float>(maxHealth), currentHealth + healthRecovery * recovering);
}

// --- CharacterController ---------------------------------------------------------------

void CharacterController::VisitFields(FieldVisitor& v) {
  HealthController::VisitFields(v);
  Field(v, "currentStamina", currentStamina);
  Field(v, "maxStamina", maxStamina);
  Field(v, "staminaCost", staminaCost);
  Field(v, "staminaRecovery", staminaRecovery);
  Field(v, "walkByDefault", walkByDefault);
  Field(v, "walkSpeed", walkSpeed);
  Field(v, "runSpeed", runSpeed);
  Field(v, "turnSpeed", turnSpeed);
}

void CharacterController::Awake() {
  HealthController::Awake();
  currentStamina = std::clamp(currentStamina, 0.0f, maxStamina);
}

void CharacterController::Update() {
  float dt = world().time().deltaTime();
  // This override replaces the base Update, so it must run the every-frame health step itself; the
  // physics-step case still comes through the inherited FixedUpdate.
  if (steppedEveryFrame()) HealthStep(dt);
  Move(dt);
}

void CharacterController::Move(float dt) {
  if (!input_) input_ = Ref<MeleeInput>(GetComponent<MeleeInput>());
  MeleeInput* in = input_.get();
  Vec3 dir{};
  bool sprint = false;
  if (in && !isDead) {
    // Polling here makes the axes current even if the input component updates later in the frame.
    // A dead character skips this, so its direction stays zero and it stands still.
    in->Poll();
    if (in->useHorizontal) dir.x = std::clamp(in->horizontal, -1.0f, 1.0f);
    if (in->useVertical) dir.z = std::clamp(in->vertical, -1.0f, 1.0f);
    sprint = in->sprint;
  }
  // Capped at 1 so that a diagonal push is no faster than a straight one, while a partial push
  // stays slower: axes 0.3 and 0.4 give 0.5, which at walk speed 2 is 1 m/s.
  float amount = std::min(1.0f, dir.Length());
  moving_ = amount > 1e-3f;
  running_ = moving_ && sprint && !walkByDefault && currentStamina > 0;

  if (running_) currentStamina = std::max(0.0f, currentStamina - staminaCost * dt);
  else currentStamina = std::min(maxStamina, currentStamina + staminaRecovery * dt);

  if (!moving_) {
    velocity_ = {};
    return;
  }
  Vec3 heading = dir.Normalized();
  velocity_ = heading * ((running_ ? runSpeed : walkSpeed) * amount);
  // Walls, lockers and buildings stop a body; it slides along them.
  const Vec3 from = gameObject().position(), aim = from + velocity_ * dt;
  const Vec3 to = PhysicsWorld::Of(world()).PushOutOfStatics(aim, kBodyRadius, kBodyHeight);
  gameObject().SetPosition(to);
  // An unhindered step counts its intended length; one changed by a wall counts only the ground
  // really covered, so pushing against a wall does not sound like walking.
  Step(to == aim ? velocity_.Length() * dt : Vec3{to.x - from.x, 0, to.z - from.z}.Length());

  Quat want = Quat::LookRotation(heading);
  Quat now = gameObject().rotation();
  gameObject().SetRotation(turnSpeed > 0 ? RotateTowards(now, want, turnSpeed * dt) : want);
}

// Only the player and the companion step audibly: a crowd of enemies would bury every other
// sound (their attacks and falls still sound).
void CharacterController::Step(float metres) {
  const std::string& tag = gameObject().tag();
  if (tag != "Player" && tag != "CompanionAI") return;
  walked_ += metres;
  if (walked_ < kStepLength) return;
  // The remainder is kept so the stride stays even: 0.40 m plus 0.08 m passes 0.45 m and leaves
  // 0.03 m toward the next footstep.
  walked_ -= kStepLength;
  std::string_view surface = SoundSurface::At(world(), gameObject().position());
  SoundPlayer::EffectAt(surface == "grass" ? "StepGrass" : surface == "asphalt" ? "StepAsphalt" : "StepFloor",
                        gameObject().position());
}

void RegisterPackageComponents() {
  Components().Register<HealthController>();
  Components().Register<CharacterController>();
  Components().Register<MeleeInput>();
  Components().Register<MeleeManager>();
  Components().Register<LockOnTarget>();
  Components().Register<AIController>();
  Components().Register<ActionTrigger>();
  Components().Register<ActionHandler>();
  Components().Register<DelayedEvents>();
  Components().Register<ObjectRotator>();
  Components().Register<CashPickup>();
  Components().Register<OnScreenButton>();
  Components().Register<ThirdPersonCamera>();
}

}  // namespace recess
