#pragma once
// The level controller of the gameplay scene: its authored fields and class-wide state.

#include <vector>

#include "level/levels.h"
#include "platform/core/world.h"

namespace recess {

class GamePlay : public ComponentOf<GamePlay> {
 public:
  static constexpr std::string_view kTypeName = "GamePlay";

  static inline ClassWide<Ref<GamePlay>> ins{};
  /// A conversation has ended; consumed by the level controller's next frame.
  static inline ClassWide<bool> isChatEnd{false};

  bool setLevel = false;
  int lvl_No = 1;
  std::vector<Levels> levels;
  bool setPlayer = false;
  int pl_No = 1;
  std::vector<Ref<SceneObject>> players;
  Ref<SceneObject> pos;
  int levelIndex = 0;
  int playerIndex = 1;
  bool isComplete = false;
  float interval = 0;
  Ref<SceneObject> winMap;
  Ref<SceneObject> winvUI;
  Ref<SceneObject> dialougeObj;
  Ref<SceneObject> dialoguePlayer;
  Ref<SceneObject> mainCamera;
  Ref<SceneObject> dialogueCamera;
  Ref<SceneObject> otherPeople;
  Ref<SceneObject> classRoom;
  Ref<SceneObject> classRoomPlayerPos;
  Ref<SceneObject> corridor;
  Ref<SceneObject> corridorPlayerPos;
  Ref<SceneObject> _3dScene;
  Ref<SceneObject> _3dScenePlayerPos;
  Ref<SceneObject> fadeCanvas;
  int currentEnemies = 0;

  /// The current level record (level number − 1), or null when the number is out of range.
  Levels* CurrentLevel();

  void VisitFields(FieldVisitor& v) override {
    Field(v, "setLevel", setLevel);
    Field(v, "lvl_No", lvl_No);
    Field(v, "levels", levels);
    Field(v, "setPlayer", setPlayer);
    Field(v, "pl_No", pl_No);
    Field(v, "players", players);
    Field(v, "pos", pos);
    Field(v, "winMap", winMap);
    Field(v, "winvUI", winvUI);
    Field(v, "dialougeObj", dialougeObj);
    Field(v, "dialoguePlayer", dialoguePlayer);
    Field(v, "mainCamera", mainCamera);
    Field(v, "dialogueCamera", dialogueCamera);
    Field(v, "otherPeople", otherPeople);
    Field(v, "classRoom", classRoom);
    Field(v, "classRoomPlayerPos", classRoomPlayerPos);
    Field(v, "corridor", corridor);
    Field(v, "corridorPlayerPos", corridorPlayerPos);
    Field(v, "_3dScene", _3dScene);
    Field(v, "_3dScenePlayerPos", _3dScenePlayerPos);
    Field(v, "fadeCanvas", fadeCanvas);
  }
};

}  // namespace recess
