#pragma once
// The level controller of the gameplay scene: its authored fields and class-wide state.

#include <string>
#include <vector>

#include "level/levels.h"
#include "platform/core/world.h"
#include "platform/packages/character.h"
#include "platform/ui/widgets.h"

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
  Ref<CharacterController> player_controller;
  Ref<Slider> healthSlider;
  Ref<Slider> staminaSlider;

  /// The current level record (level number − 1), or null when the number is out of range.
  Levels* CurrentLevel();
  /// The level being played: the controller's number when there is one, else the stored one
  /// read the same way (a number below 1 plays level 1), so one level is played and paid as one.
  static int PlayedLevel(World& w);

  // --- start-up ---------------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void HearPlayRequests();
  void InActiveLevelsAndPlayers();
  void LevelActive();
  void PlayerActive();
  Routine StartGame();
  /// Starts play; may run more than once (skip button and the call after a conversation).
  void InitGame();
  /// Leaves `camera` the only active one of the level's cameras.
  void iCamSwitchOff(Ref<SceneObject> camera);
  Routine iFadeCanvas();

  // --- instructions, countdown and the frame loop -----------------------------------------
  Routine SetInstructionsAndTime();
  void TimeCount(float timer);
  void Update() override;
  /// Ignores movement input for 3 s.
  void JoyStickControl();
  Routine iActiveJoyStick();

  /// "mm:ss" of a remaining time: minutes rounded down, seconds to the nearest (halves to
  /// even), a rounded 60 carried into the minutes.
  static std::string FormatTime(float timer);

  /// The active player character (entry playerIndex − 1 of players), or null.
  SceneObject* ActivePlayer() const;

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
  static void DescribeOps(OpTable<GamePlay>& t) {
    t.Op("InitGame", &GamePlay::InitGame)
        .Op("JoyStickControl", &GamePlay::JoyStickControl)
        .Op("PlayerActive", &GamePlay::PlayerActive)
        .Op("StartGame", &GamePlay::StartGame);
  }
};

/// The level controller, or null outside a gameplay scene.
inline GamePlay* Gp() { return GamePlay::ins.ptr(); }

}  // namespace recess
