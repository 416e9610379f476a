#pragma once
// Characters: health with delayed recovery, and the motor that walks or runs a character from
// its MeleeInput axes. The player and every AI character carry a CharacterController, which
// is also their HealthController.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class MeleeInput;

/// Lets a game type extend a package component (override its virtual hooks) while being
/// registered and copied under its own name:
///   class Coin : public SubclassOf<Coin, CashPickup> { ... kTypeName = "Coin"; ... };
template <class Derived, class Base>
class SubclassOf : public Base {
 public:
  const ComponentType& Type() const override { return TypeOf<Derived>(); }
};

/// When the per-step health update runs.
enum class HealthStepTiming { Auto, PhysicsStep, EveryFrame };
template <>
struct EnumNames<HealthStepTiming> {
  static constexpr std::array<std::string_view, 3> names{"Auto", "PhysicsStep", "EveryFrame"};
};

/// Health of a character. Each health step first runs the game's handlers (OnHealthStep and
/// the registered callbacks: where the game's death handling lives), then the recovery.
/// Auto timing steps every frame for the object tagged "Player" (its motor update) and every
/// physics step for everyone else.
class HealthController : public ComponentOf<HealthController> {
 public:
  static constexpr std::string_view kTypeName = "HealthController";
  using StepHandler = std::function<void(HealthController&)>;

  float currentHealth = 100;
  int maxHealth = 100;
  float healthRecovery = 0;       ///< points per second once recovery has begun
  float healthRecoveryDelay = 0;  ///< seconds after the last damage before recovery begins
  HealthStepTiming healthStep = HealthStepTiming::Auto;
  bool isDead = false;

  /// Called once, when health first reaches zero.
  std::function<void(HealthController&)> onDead;

  /// Lowers health (never below zero) and restarts the recovery delay. Ignored when dead or
  /// for amounts that are not positive.
  void TakeDamage(float amount);
  /// Adds health up to maxHealth; ignored when dead.
  void Heal(float amount);
  /// Runs after every earlier handler, each health step, before the recovery.
  void AddHealthStepHandler(StepHandler fn) { stepHandlers_.push_back(std::move(fn)); }
  /// Seconds of health steps since the last damage (large before any damage).
  float timeSinceDamage() const { return sinceDamage_; }
  bool steppedEveryFrame() const;

  /// One health update of `dt` seconds; the timing above calls it, so game code rarely does.
  void HealthStep(float dt);

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void VisitFields(FieldVisitor& v) override;
  // A template, so types extending this one keep the operations.
  template <class T>
  static void DescribeOps(OpTable<T>& t) {
    t.Op("TakeDamage", static_cast<void (T::*)(float)>(&HealthController::TakeDamage))
        .Op("Heal", static_cast<void (T::*)(float)>(&HealthController::Heal));
  }

 protected:
  /// The game's per-step hook (its death handler); runs before the registered handlers.
  virtual void OnHealthStep() {}
  /// Runs once at death, before `onDead`.
  virtual void OnDeath() {}
  void CheckDeath();

 private:
  std::vector<StepHandler> stepHandlers_;
  float sinceDamage_ = 1e9f;
};

/// The third-person motor. Moves along world x (horizontal axis) and z (vertical axis) while
/// each axis's use flag is on, at walk speed, or run speed when sprinting with stamina left
/// (never when walkByDefault). Axis input of length below 1 moves proportionally slower.
class CharacterController : public SubclassOf<CharacterController, HealthController> {
 public:
  static constexpr std::string_view kTypeName = "CharacterController";

  float currentStamina = 100;
  float maxStamina = 100;
  float staminaCost = 10;      ///< per second of running
  float staminaRecovery = 15;  ///< per second while not running
  bool walkByDefault = false;
  float walkSpeed = 2;
  float runSpeed = 5;
  float turnSpeed = 720;  ///< degrees per second toward the movement direction; 0: at once

  /// Running this frame (sprinting, allowed and moving).
  bool isRunning() const { return running_; }
  bool isMoving() const { return moving_; }
  /// This frame's velocity (metres per second).
  Vec3 velocity() const { return velocity_; }

  void Awake() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  void Move(float dt);
  void Step(float metres);
  static constexpr float kStepLength = 0.45f;  ///< metres walked between two footsteps
  static constexpr float kBodyRadius = 0.3f, kBodyHeight = 1.8f;  ///< what walls stop
  float walked_ = 0;
  Ref<MeleeInput> input_;
  Vec3 velocity_{};
  bool running_ = false, moving_ = false;
};

/// Registers every component of the character, melee, AI and action package.
void RegisterPackageComponents();

}  // namespace recess
