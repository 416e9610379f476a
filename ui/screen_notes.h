#pragma once
// Small texts the windows and the play screen write for the player as they come up: why a level
// was lost, a tip that fits the level being started, why Swap did nothing. Their words are the
// content's; these components only pick which one shows.

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess {

/// On the fail window's reason line: as the window opens, its text says why the level whose
/// fail screens opened last was lost (GUIHandler::failCause).
class FailReason : public ComponentOf<FailReason> {
 public:
  static constexpr std::string_view kTypeName = "FailReason";
  std::string timeUp;
  std::string playerBeaten;
  std::string friendBeaten;
  std::string carFirst;

  void OnEnable() override;

  void VisitFields(FieldVisitor& v) override {
    Field(v, "timeUp", timeUp);
    Field(v, "playerBeaten", playerBeaten);
    Field(v, "friendBeaten", friendBeaten);
    Field(v, "carFirst", carFirst);
  }
};

/// On the mission window's tip line: as the window opens, its text is the tip of the level
/// being started (entry N - 1 for level N), or nothing for a level without one.
class LevelTip : public ComponentOf<LevelTip> {
 public:
  static constexpr std::string_view kTypeName = "LevelTip";
  std::vector<std::string> tips;

  void OnEnable() override;

  void VisitFields(FieldVisitor& v) override { Field(v, "tips", tips); }
};

/// On the change-weapon button: a press while no weapon of the `categories` (the shop's
/// category IDs of the weapon groups) is equipped changes nothing, so `note` comes up for
/// `showFor` seconds to say why.
class SwapHint : public ComponentOf<SwapHint> {
 public:
  static constexpr std::string_view kTypeName = "SwapHint";
  std::vector<int> categories;
  Ref<SceneObject> note;
  float showFor = 2.5f;

  void Start() override;
  void Update() override;
  /// Whether any weapon of `categories` is equipped, as the shop's catalogue lists them.
  bool SomethingToSwap();

  void VisitFields(FieldVisitor& v) override {
    Field(v, "categories", categories);
    Field(v, "note", note);
    Field(v, "showFor", showFor);
  }

 private:
  int presses_ = 0;
  float left_ = 0;
};

}  // namespace recess
