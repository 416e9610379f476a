/*
 * Advances two independent components by game time. Setters write an Animator's parameters, and
 * its Update then tests the transitions against them; every state change goes through Enter, which
 * restarts the state's clock and extends the history. Animation instead counts one clip's time
 * until it ends or is stopped.
 */
#include "platform/anim/anim.h"

namespace recess {

// --- Animator ------------------------------------------------------------------------------

const AnimParam* Animator::FindParam(std::string_view name) const {
  for (auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

// The kind matters only when the parameter is added. SetTrigger on an existing Bool sets its
// value, but GetTrigger still gives false and a transition does not use it up. The reference lasts
// until the next parameter is added.
AnimParam& Animator::Param(const std::string& name, AnimParamKind kind) {
  for (auto& p : parameters)
    if (p.name == name) return p;
  world().log().Write("animator: '" + gameObject().name() + "' has no parameter '" + name + "'; adding it");
  parameters.push_back({name, kind});
  return parameters.back();
}

void Animator::SetBool(const std::string& name, bool v) { Param(name, AnimParamKind::Bool).boolValue = v; }
void Animator::SetFloat(const std::string& name, float v) { Param(name, AnimParamKind::Float).floatValue = v; }
void Animator::SetInteger(const std::string& name, int v) { Param(name, AnimParamKind::Int).intValue = v; }
void Animator::SetTrigger(std::string name) { Param(name, AnimParamKind::Trigger).boolValue = true; }
void Animator::ResetTrigger(std::string name) { Param(name, AnimParamKind::Trigger).boolValue = false; }

bool Animator::GetBool(std::string_view name) const {
  auto* p = FindParam(name);
  return p && p->boolValue;
}
float Animator::GetFloat(std::string_view name) const {
  auto* p = FindParam(name);
  return p ? p->floatValue : 0;
}
int Animator::GetInteger(std::string_view name) const {
  auto* p = FindParam(name);
  return p ? p->intValue : 0;
}
bool Animator::GetTrigger(std::string_view name) const {
  auto* p = FindParam(name);
  return p && p->kind == AnimParamKind::Trigger && p->boolValue;
}

void Animator::Enter(std::string state) {
  state_ = std::move(state);
  stateTime_ = 0;
  history_.push_back(state_);
}

void Animator::Play(std::string state) { Enter(std::move(state)); }

void Animator::Awake() {
  // A state entered by Play before Awake is kept.
  if (state_.empty() && !defaultState.empty()) Enter(defaultState);
}

void Animator::Update() {
  stateTime_ += static_cast<double>(world().time().deltaTime()) * speed;
  // At most one transition a frame, the first that applies in authored order.
  for (auto& t : transitions) {
    // With an empty `from`, a transition to the current state is skipped; otherwise a bool that
    // stays true would enter it again every frame.
    if (!t.from.empty() ? t.from != state_ : t.to == state_) continue;
    AnimParam* p = nullptr;
    for (auto& q : parameters)
      if (q.name == t.parameter) {
        p = &q;
        break;
      }
    if (!p) continue;
    // A trigger ignores `when`; a Bool that is false fires a transition whose `when` is false.
    bool fire = p->kind == AnimParamKind::Trigger ? p->boolValue : p->boolValue == t.when;
    if (!fire) continue;
    // Only the transition taken uses up the trigger, so it stays set until one applies.
    if (p->kind == AnimParamKind::Trigger) p->boolValue = false;
    Enter(t.to);
    break;
  }
}

// --- Animation -----------------------------------------------------------------------------

bool Animation::Play(const std::string& name) {
  if (name.empty()) return false;
  const AnimClip* found = nullptr;
  for (auto& c : clips)
    if (c.name == name) found = &c;
  if (!found && name != clip) {
    world().log().Write("animation: '" + gameObject().name() + "' has no clip '" + name + "'");
    return false;
  }
  current_ = name;
  time_ = 0;
  // An unlisted default clip gets length 0 and no loop, so the next Update ends it.
  length_ = found ? found->length : 0;
  loop_ = found && found->loop;
  playing_ = true;
  return true;
}

void Animation::Stop() {
  playing_ = false;
  time_ = 0;
}

void Animation::OnEnable() {
  if (playAutomatically && !clip.empty()) Play();
}

void Animation::Update() {
  if (!playing_) return;
  time_ += world().time().deltaTime();
  // The tolerance absorbs rounding in the summed frame times: a 1 second clip ends at 0.9999995
  // and its time is set to 1. A looping clip's time is not wrapped and keeps growing.
  if (!loop_ && time_ >= length_ - 1e-6) {
    time_ = length_;
    playing_ = false;
  }
}

void RegisterAnimComponents() {
  Components().Register<Animator>();
  Components().Register<Animation>();
}

}  // namespace recess
