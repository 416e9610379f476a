#pragma once
// Interaction pieces: action triggers and the player's handler for them, delayed scene
// events, a spinning object, cash pick-ups and on-screen buttons. Zones are the object's
// trigger colliders (platform/physics): enter and exit events come from the physics step.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"
#include "platform/packages/character.h"
#include "platform/ui/ui_action.h"

namespace recess {

class ActionHandler;
class Button;

/// A place where the player can do something (open a locker, sit down): standing in its
/// zone, the action button plays `animationClip` on the player.
class ActionTrigger : public ComponentOf<ActionTrigger> {
 public:
  static constexpr std::string_view kTypeName = "ActionTrigger";
  std::string actionName;
  std::string animationClip;  ///< Animator state played on the player
  /// Whether it can be used again after an action.
  bool reusable = true;

  bool used() const { return uses_ > 0; }
  int useCount() const { return uses_; }
  bool usable() const { return isActiveAndEnabled() && (reusable || uses_ == 0); }

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void VisitFields(FieldVisitor& v) override;

 private:
  friend class ActionHandler;
  int uses_ = 0;
};

/// On the player: knows the trigger it stands in and performs it on the action button
/// (`actionKey`, or the DoAction operation for an on-screen button). The game's own
/// `performAction` runs first, then the animation starts.
class ActionHandler : public ComponentOf<ActionHandler> {
 public:
  static constexpr std::string_view kTypeName = "ActionHandler";
  std::string actionKey = "e";

  std::function<void(ActionTrigger&)> performAction;

  /// The usable trigger entered last among those the player still stands in.
  ActionTrigger* currentTrigger() const;
  /// Performs the current trigger; false when there is none usable (or the player is dead).
  bool DoAction();
  void EnterTrigger(ActionTrigger& t);
  /// Forgets `t` if it is the current one.
  void ExitTrigger(ActionTrigger& t);

  void Update() override;
  void VisitFields(FieldVisitor& v) override { Field(v, "actionKey", actionKey); }
  static void DescribeOps(OpTable<ActionHandler>& t) { t.Op("DoAction", &ActionHandler::DoActionOp); }

 private:
  void DoActionOp() { DoAction(); }
  std::vector<Ref<ActionTrigger>> inside_;  ///< in entry order
};

/// One delayed event: after `delay` seconds of game time, run `actions`.
struct DelayedEvent {
  float delay = 0;
  std::vector<UiAction> actions;

  void Fields(FieldVisitor& v) {
    Field(v, "delay", delay);
    Field(v, "actions", actions);
  }
};

class DelayedEvents : public ComponentOf<DelayedEvents> {
 public:
  static constexpr std::string_view kTypeName = "DelayedEvents";
  std::vector<DelayedEvent> events;
  bool startOnStart = false;

  /// Schedules every event, each after its own delay from now.
  void StartEvents();
  /// Drops the events not yet fired.
  void StopEvents() { CancelInvoke(); }

  void Start() override {
    if (startOnStart) StartEvents();
  }
  void VisitFields(FieldVisitor& v) override {
    Field(v, "events", events);
    Field(v, "startOnStart", startOnStart);
  }
  static void DescribeOps(OpTable<DelayedEvents>& t) {
    t.Op("StartEvents", &DelayedEvents::StartEvents).Op("StopEvents", &DelayedEvents::StopEvents);
  }
};

/// Spins its object: `speed` degrees per second around each local axis.
class ObjectRotator : public ComponentOf<ObjectRotator> {
 public:
  static constexpr std::string_view kTypeName = "ObjectRotator";
  Vec3 speed{0, 90, 0};

  void Update() override;
  void VisitFields(FieldVisitor& v) override { Field(v, "speed", speed); }
};

/// Cash lying around: the player entering its zone collects it once; the game adds the
/// amount in OnCollected (extend with SubclassOf) or `onCollected`. Then the object goes.
class CashPickup : public ComponentOf<CashPickup> {
 public:
  static constexpr std::string_view kTypeName = "CashPickup";
  int amount = 1;

  std::function<void(CashPickup&)> onCollected;

  bool collected() const { return collected_; }
  /// Collects now (once): the hooks run, then the object is destroyed at the end of the frame.
  void Collect();

  void OnTriggerEnter(Collider& other) override;
  void VisitFields(FieldVisitor& v) override { Field(v, "amount", amount); }
  // A template, so types extending this one keep the operations.
  template <class T>
  static void DescribeOps(OpTable<T>& t) {
    t.Op("Collect", static_cast<void (T::*)()>(&CashPickup::Collect));
  }

 protected:
  virtual void OnCollected() {}

 private:
  bool collected_ = false;
};

/// Ties a platform Button (`button`, or the one on this object) to the game: each click
/// calls OnPressed (extend with SubclassOf) and then `onPressed`.
class OnScreenButton : public ComponentOf<OnScreenButton> {
 public:
  static constexpr std::string_view kTypeName = "OnScreenButton";
  Ref<Button> button;
  /// The keyboard key this button stands for ("space" attacks, "e" acts): a press taps it, so
  /// touch and keyboard reach the character through the same input.
  std::string key;

  std::function<void(OnScreenButton&)> onPressed;

  int pressCount() const { return presses_; }
  /// What a click does; callable directly (keyboard shortcuts).
  void Press();

  void Start() override;
  void VisitFields(FieldVisitor& v) override;
  template <class T>
  static void DescribeOps(OpTable<T>& t) {
    t.Op("Press", static_cast<void (T::*)()>(&OnScreenButton::Press));
  }

 protected:
  virtual void OnPressed() {}

 private:
  bool wired_ = false;
  int presses_ = 0;
};

}  // namespace recess
