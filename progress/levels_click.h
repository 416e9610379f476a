#pragma once
// One button of the level-selection screen. Its level number is its scene-object name.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace recess {

class LevelManger;

class LevelsClick : public ComponentOf<LevelsClick> {
 public:
  static constexpr std::string_view kTypeName = "LevelsClick";
  static inline const std::string CompleteKey = "Complete";

  /// The button created last.
  static inline ClassWide<Ref<LevelsClick>> ins{};

  bool Unlock = false;
  Ref<Button> btn;
  Ref<Text> LevelNo;
  std::vector<Ref<SceneObject>> Stars;
  Ref<SceneObject> CurrentLevel;
  Ref<SceneObject> LockIcon;
  /// The level's name under its caption (LevelManger::levelNames).
  Ref<Text> LevelName;
  /// The mark of a level won, kept by the level manager with the lock states.
  Ref<SceneObject> Won;

  void Awake() override;
  void Start() override;

  /// Caption, name, picture and stars of a list-mode button.
  void InitializeLevel();
  /// Caption, picture, lock state and stars of an icon-mode button.
  void InitializeIcons();
  /// Starts the level: stores its number and leaves for the loading scene.
  void Play();

  /// The number in this button's name, or 0 when the name is not a level number.
  int LevelNumber() const;

  void VisitFields(FieldVisitor& v) override {
    Field(v, "Unlock", Unlock);
    Field(v, "btn", btn);
    Field(v, "LevelNo", LevelNo);
    Field(v, "Stars", Stars);
    Field(v, "CurrentLevel", CurrentLevel);
    Field(v, "LockIcon", LockIcon);
    Field(v, "LevelName", LevelName);
    Field(v, "Won", Won);
  }
  static void DescribeOps(OpTable<LevelsClick>& t) {
    t.Op("InitializeLevel", &LevelsClick::InitializeLevel)
        .Op("InitializeIcons", &LevelsClick::InitializeIcons)
        .Op("Play", &LevelsClick::Play);
  }

 private:
  void ShowStars(int count);
  void ShowPicture(const LevelManger& manager, size_t i);
};

/// The level number written in a button name ("7" is level 7); 0 for anything else.
int ParseLevelNumber(std::string_view name);

}  // namespace recess
