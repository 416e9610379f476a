#pragma once
// Animation state without poses: the headless build keeps parameters, the current state and
// clip, and how long they have run, so game code and tests can observe them; a front-end
// would drive skinned meshes from the same state.

#include <map>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess {

enum class AnimParamKind { Bool, Float, Int, Trigger };
template <>
struct EnumNames<AnimParamKind> {
  static constexpr std::array<std::string_view, 4> names{"Bool", "Float", "Int", "Trigger"};
};

struct AnimParam {
  std::string name;
  AnimParamKind kind = AnimParamKind::Bool;
  bool boolValue = false;
  float floatValue = 0;
  int intValue = 0;

  void Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "kind", kind);
    Field(v, "boolValue", boolValue);
    Field(v, "floatValue", floatValue);
    Field(v, "intValue", intValue);
  }
};

/// A state change taken when a bool parameter has the wanted value or a trigger is set
/// (the trigger is then used up). `from` empty: from any other state.
struct AnimTransition {
  std::string from;
  std::string to;
  std::string parameter;
  bool when = true;

  void Fields(FieldVisitor& v) {
    Field(v, "from", from);
    Field(v, "to", to);
    Field(v, "parameter", parameter);
    Field(v, "when", when);
  }
};

class Animator : public ComponentOf<Animator> {
 public:
  static constexpr std::string_view kTypeName = "Animator";
  std::string controller;
  std::string defaultState;
  float speed = 1;
  std::vector<AnimParam> parameters;
  std::vector<AnimTransition> transitions;

  // Unknown names are created on first write (and logged once); reads of unknown names give
  // the default value.
  void SetBool(const std::string& name, bool v);
  bool GetBool(std::string_view name) const;
  void SetFloat(const std::string& name, float v);
  float GetFloat(std::string_view name) const;
  void SetInteger(const std::string& name, int v);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string name);
  void ResetTrigger(std::string name);
  bool GetTrigger(std::string_view name) const;

  void Play(std::string state);
  const std::string& currentState() const { return state_; }
  /// Seconds of scaled game time (times `speed`) since the current state was entered.
  double stateTime() const { return stateTime_; }
  /// Every state entered, in order, the default one included.
  const std::vector<std::string>& stateHistory() const { return history_; }

  void Awake() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "controller", controller);
    Field(v, "defaultState", defaultState);
    Field(v, "speed", speed);
    Field(v, "parameters", parameters);
    Field(v, "transitions", transitions);
  }
  static void DescribeOps(OpTable<Animator>& t) {
    t.Op("Play", &Animator::Play).Op("SetTrigger", &Animator::SetTrigger).Op("ResetTrigger", &Animator::ResetTrigger);
  }

 private:
  AnimParam& Param(const std::string& name, AnimParamKind kind);
  const AnimParam* FindParam(std::string_view name) const;
  void Enter(std::string state);

  std::string state_;
  double stateTime_ = 0;
  std::vector<std::string> history_;
};

struct AnimClip {
  std::string name;
  float length = 1;  ///< seconds
  bool loop = false;

  void Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "length", length);
    Field(v, "loop", loop);
  }
};

/// The legacy clip player: plays one named clip at a time.
class Animation : public ComponentOf<Animation> {
 public:
  static constexpr std::string_view kTypeName = "Animation";
  std::string clip;  ///< the default clip
  bool playAutomatically = true;
  std::vector<AnimClip> clips;

  /// Plays the default clip. False when there is none.
  bool Play() { return Play(clip); }
  /// Plays the named clip from its start. False (and a log line) for a clip not in `clips`;
  /// the default clip plays even when unlisted, ending on the next frame.
  bool Play(const std::string& name);
  void Stop();
  bool isPlaying() const { return playing_; }
  bool IsPlaying(std::string_view name) const { return playing_ && current_ == name; }
  const std::string& currentClip() const { return current_; }
  double clipTime() const { return time_; }

  void OnEnable() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "clip", clip);
    Field(v, "playAutomatically", playAutomatically);
    Field(v, "clips", clips);
  }
  static void DescribeOps(OpTable<Animation>& t) {
    t.Op("Play", &Animation::PlayDefault).Op("PlayClip", &Animation::PlayNamed).Op("Stop", &Animation::Stop);
  }

 private:
  void PlayDefault() { Play(); }
  void PlayNamed(std::string name) { Play(name); }

  std::string current_;
  double time_ = 0, length_ = 0;
  bool loop_ = false, playing_ = false;
};

void RegisterAnimComponents();

}  // namespace recess
