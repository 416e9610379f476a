#pragma once
// Melee: the input record a character acts on (the player's fed from the devices, an AI's
// set by its controller) and the manager that turns an attack press into hits.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class HealthController;

/// What a character wants this frame. For the object tagged "Player" the axes, sprint and
/// attack are read from the on-screen Joystick, the gamepad's left stick and the keys (arrows
/// or WASD, "shift" to sprint, "space" to attack) once per frame, the push turned from the
/// play camera's view (ThirdPersonCamera) into the world's axes; anyone else sets them directly.
class MeleeInput : public ComponentOf<MeleeInput> {
 public:
  static constexpr std::string_view kTypeName = "MeleeInput";

  float horizontal = 0;  ///< -1..1, world x
  float vertical = 0;    ///< -1..1, world z
  bool useHorizontal = true;
  bool useVertical = true;
  bool sprint = false;
  /// An attack press, kept until the MeleeManager takes it.
  bool attack = false;

  bool playerControlled() const;
  /// Reads the devices for the player, once per frame; the motor and the manager call it so
  /// their own update order does not matter.
  void Poll();
  void Attack() { attack = true; }
  void SetSprint(bool on) { sprint = on; }
  /// Takes the pending attack press, if any.
  bool ConsumeAttack();

  void Update() override { Poll(); }
  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<MeleeInput>& t) {
    t.Op("Attack", &MeleeInput::Attack).Op("SetSprint", &MeleeInput::SetSprint);
  }

 private:
  uint64_t polledFrame_ = 0;
  bool sprintHeldByKey_ = false;
};

/// Attacks with the right-hand weapon: on an attack press (and the cooldown over) it damages,
/// once, every living character of the other side within `reach` and inside `attackAngle`
/// degrees of the facing. Sides: "Player" and "CompanionAI" against "Enemy".
class MeleeManager : public ComponentOf<MeleeManager> {
 public:
  static constexpr std::string_view kTypeName = "MeleeManager";

  Ref<SceneObject> rightHandWeapon;
  float damage = 10;
  float reach = 1.5f;           ///< metres from the character
  float attackCooldown = 0.5f;  ///< seconds between attacks
  float attackAngle = 60;       ///< half-angle of the arc in front that is hit
  std::string attackTrigger = "Attack";  ///< Animator trigger set on each attack

  /// Called after each attack with the characters it hit (possibly none).
  std::function<void(MeleeManager&, const std::vector<HealthController*>&)> onAttack;

  bool CanAttack() const;
  /// Attacks now unless cooling down or dead; returns how many characters were hit.
  int PerformAttack();
  int attackCount() const { return attacks_; }
  /// The tags this character attacks.
  std::vector<std::string_view> OpponentTags() const;

  void Update() override;
  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<MeleeManager>& t) { t.Op("Attack", &MeleeManager::AttackOp); }

 private:
  void AttackOp() { PerformAttack(); }
  double lastAttack_ = -1e9;
  int attacks_ = 0;
};

/// Lock-on for the player: `key` toggles it (the on-screen Lock button taps that key). While
/// locked the character faces the nearest living opponent within `range` after its motor has
/// turned it, so its attacks land; the lock lets go when that opponent dies, leaves the range
/// or is switched off, and a new lock picks the nearest again.
class LockOnTarget : public ComponentOf<LockOnTarget> {
 public:
  static constexpr std::string_view kTypeName = "LockOnTarget";
  std::string key = "l";
  float range = 8;  ///< metres, on the ground plane

  bool locked() const { return target_.get() != nullptr; }
  SceneObject* target() const { return target_.get(); }
  /// Locks onto the nearest opponent in range, or lets go when locked.
  void Toggle();

  void Update() override;
  void LateUpdate() override;
  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<LockOnTarget>& t) { t.Op("Toggle", &LockOnTarget::Toggle); }

 private:
  SceneObject* Nearest() const;
  bool Holds(const SceneObject& o) const;
  Ref<SceneObject> target_;
};

}  // namespace recess
