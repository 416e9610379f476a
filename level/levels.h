/*
 * Holds the authored settings of each level as plain data; the code that plays a level lives
 * elsewhere. A record states its kind, its scene objects and its instruction text, and nests a
 * LevelData with the timer, enemy, dialogue and camera settings. Both structs hand their members
 * to a FieldVisitor under fixed string names, and the EnumNames tables give the enumerators their
 * text.
 */
#pragma once
// The level records authored in the gameplay scene: one `Levels` entry per level, in order.

#include <array>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess {

enum class LevelType : int { _2D = 0, _3D = 1 };
enum class LevelFunction : int { Fight = 0, GoToClass = 1, InsideClass = 2, InsideCorridor = 3, GoToCanteen = 4 };
enum class DialoguesStart : int { onStart = 0, onCompelete = 1 };

// Names stand in the order of the enumerator values: entry 1 is "_3D" because LevelType::_3D is 1.
// A new enumerator needs its name at the same position and a larger array size.
template <>
struct EnumNames<LevelType> {
  static constexpr std::array<std::string_view, 2> names{"_2D", "_3D"};
};
template <>
struct EnumNames<LevelFunction> {
  static constexpr std::array<std::string_view, 5> names{"Fight", "GoToClass", "InsideClass", "InsideCorridor",
                                                         "GoToCanteen"};
};
template <>
struct EnumNames<DialoguesStart> {
  static constexpr std::array<std::string_view, 2> names{"onStart", "onCompelete"};
};

// A record's place in the list is its level number − 1, so level 3 is entry 2, and inserting a
// record renumbers those behind it.
struct Levels {
  /// Timer, targets, cameras and dialogue of one level.
  struct LevelData {
    bool isTimeBased = false;
    float timeForLevel = 60;
    int totalEnemies = 0;
    bool isStartCam = false;
    Ref<SceneObject> startingCam;
    float OffTime = 0;
    bool showDialogue = false;
    Ref<SceneObject> dialogueObject;
    DialoguesStart startDialogues = DialoguesStart::onStart;
    Ref<SceneObject> dialogueOponent;
    bool levelUpOnFinishDialogue = false;
    bool isCutScene = false;
    Ref<SceneObject> cutScene;
    Ref<SceneObject> cutSceneCam;
    bool isLevelUpCam = false;
    Ref<SceneObject> levelUpCam;
    Ref<SceneObject> levelUpParticles;
    Ref<SceneObject> otherObj;
    std::vector<Ref<SceneObject>> lookAtObj;

    // Each member is passed under its own spelling, misspellings included. A new member has to be
    // added here too, or the visitor will not see it; one the visitor leaves alone keeps its
    // initial value.
    void Fields(FieldVisitor& v) {
      Field(v, "isTimeBased", isTimeBased);
      Field(v, "timeForLevel", timeForLevel);
      Field(v, "totalEnemies", totalEnemies);
      Field(v, "isStartCam", isStartCam);
      Field(v, "startingCam", startingCam);
      Field(v, "OffTime", OffTime);
      Field(v, "showDialogue", showDialogue);
      Field(v, "dialogueObject", dialogueObject);
      Field(v, "startDialogues", startDialogues);
      Field(v, "dialogueOponent", dialogueOponent);
      Field(v, "levelUpOnFinishDialogue", levelUpOnFinishDialogue);
      Field(v, "isCutScene", isCutScene);
      Field(v, "cutScene", cutScene);
      Field(v, "cutSceneCam", cutSceneCam);
      Field(v, "isLevelUpCam", isLevelUpCam);
      Field(v, "levelUpCam", levelUpCam);
      Field(v, "levelUpParticles", levelUpParticles);
      Field(v, "otherObj", otherObj);
      Field(v, "lookAtObj", lookAtObj);
    }
  };

  std::string name;
  Ref<SceneObject> lvlObj;
  Ref<SceneObject> lvlInsideObj;
  Ref<SceneObject> lvlOtherHuman;
  LevelType lvlType = LevelType::_3D;
  LevelFunction lvlFun = LevelFunction::Fight;
  bool showInstruction = false;
  std::string instruction;
  LevelData levelData;

  void Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "lvlObj", lvlObj);
    Field(v, "lvlInsideObj", lvlInsideObj);
    Field(v, "lvlOtherHuman", lvlOtherHuman);
    Field(v, "lvlType", lvlType);
    Field(v, "lvlFun", lvlFun);
    Field(v, "showInstruction", showInstruction);
    Field(v, "instruction", instruction);
    Field(v, "levelData", levelData);
  }
};

}  // namespace recess
