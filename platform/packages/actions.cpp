/*
 * Turns trigger-zone contacts, key presses, timers and button clicks into game actions. An
 * ActionTrigger reports characters entering and leaving to their ActionHandler, which keeps the
 * occupied triggers in entry order and performs the latest usable one on its key or on request.
 * The pick-up and the on-screen button run their virtual hook before the assigned callback.
 * Callbacks may change the scene, so state is updated before they run and references are checked
 * again afterwards.
 */
#include "platform/packages/actions.h"

#include <algorithm>

#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/ui/widgets.h"

namespace recess {

namespace {

// The collider may sit on a child of the character (a capsule under the root).
ActionHandler* HandlerOf(Collider& other) { return other.gameObject().GetComponentInParent<ActionHandler>(); }

// The tag may sit on the collider's object or on any ancestor, so a hit on a limb still counts as
// the player.
bool IsPlayer(Collider& other) {
  for (SceneObject* o = &other.gameObject(); o; o = o->parent())
    if (o->tag() == "Player") return true;
  return false;
}

}  // namespace

// --- ActionTrigger ---------------------------------------------------------------------

void ActionTrigger::VisitFields(FieldVisitor& v) {
  Field(v, "actionName", actionName);
  Field(v, "animationClip", animationClip);
  Field(v, "reusable", reusable);
}

void ActionTrigger::OnTriggerEnter(Collider& other) {
  if (!isActiveAndEnabled()) return;
  if (ActionHandler* h = HandlerOf(other)) h->EnterTrigger(*this);
}

// Unlike entering, leaving isn't gated on being enabled, so a trigger disabled while occupied is
// still forgotten.
void ActionTrigger::OnTriggerExit(Collider& other) {
  if (ActionHandler* h = HandlerOf(other)) h->ExitTrigger(*this);
}

// --- ActionHandler ---------------------------------------------------------------------

ActionTrigger* ActionHandler::currentTrigger() const {
  // Searches from the newest entry. After entering A and then B, B is chosen; once a single-use B
  // is spent or disabled, A becomes current again without being re-entered.
  for (auto it = inside_.rbegin(); it != inside_.rend(); ++it)
    if (ActionTrigger* t = it->get(); t && t->usable()) return t;
  return nullptr;
}

void ActionHandler::EnterTrigger(ActionTrigger& t) {
  // Removing it first keeps the list free of duplicates and moves a re-entered trigger to the
  // newest position.
  ExitTrigger(t);
  inside_.push_back(Ref<ActionTrigger>(&t));
}

void ActionHandler::ExitTrigger(ActionTrigger& t) {
  // Also sweeps out references whose trigger no longer exists.
  std::erase_if(inside_, [&](const Ref<ActionTrigger>& r) { return !r || r.get() == &t; });
}

bool ActionHandler::DoAction() {
  if (auto* hc = GetComponent<HealthController>(); hc && hc->isDead) return false;
  ActionTrigger* t = currentTrigger();
  if (!t) return false;
  Ref<ActionTrigger> keep(t);
  // Counted before the callback, so the callback sees the use and a single-use trigger can't be
  // performed again from inside it.
  ++t->uses_;
  if (performAction) performAction(*t);
  // The game's action may have removed the trigger; the animation still plays if it did not.
  t = keep.get();
  if (!t || t->animationClip.empty()) return true;
  if (auto* anim = GetComponent<Animator>()) anim->Play(t->animationClip);
  else if (auto* legacy = GetComponent<Animation>()) legacy->Play(t->animationClip);
  return true;
}

void ActionHandler::Update() {
  if (!actionKey.empty() && world().Get<Input>().GetKeyDown(actionKey)) DoAction();
}

// --- DelayedEvents ---------------------------------------------------------------------

void DelayedEvents::StartEvents() {
  for (const DelayedEvent& e : events) {
    // A copy: the list may be edited before the event is due.
    Invoke(std::max(0.0f, e.delay), [this, actions = e.actions] {
      RunActions(world(), actions, {}, gameObject().name());
    });
  }
}

// --- ObjectRotator ---------------------------------------------------------------------

void ObjectRotator::Update() { gameObject().Rotate(speed * world().time().deltaTime()); }

// --- CashPickup ------------------------------------------------------------------------

void CashPickup::OnTriggerEnter(Collider& other) {
  if (isActiveAndEnabled() && IsPlayer(other)) Collect();
}

void CashPickup::Collect() {
  if (collected_) return;
  // Set before the hooks, so a second contact or a hook that calls Collect again returns at once
  // and the cash counts once.
  collected_ = true;
  OnCollected();
  if (onCollected) onCollected(*this);
  world().Destroy(&gameObject());
}

// --- OnScreenButton --------------------------------------------------------------------

void OnScreenButton::VisitFields(FieldVisitor& v) {
  Field(v, "button", button);
  Field(v, "key", key);
}

void OnScreenButton::Start() {
  // Guards against adding a second listener, which would double each press. When no Button is
  // found the flag stays false, so a later Start can try again.
  if (wired_) return;
  Button* b = button.get();
  if (!b) b = GetComponent<Button>();
  if (!b) {
    world().log().Write("OnScreenButton: no Button for '" + gameObject().name() + "'");
    return;
  }
  wired_ = true;
  Ref<OnScreenButton> self(this);
  b->AddListener([self] {
    if (OnScreenButton* s = self.get()) s->Press();
  });
}

void OnScreenButton::Press() {
  ++presses_;
  if (!key.empty()) {
    // Down and up before the next frame: the input module still shows the press for one frame.
    Input& in = world().Get<Input>();
    in.Press(key);
    in.Release(key);
  }
  OnPressed();
  if (onPressed) onPressed(*this);
}

}  // namespace recess
