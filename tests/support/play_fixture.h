/*
 * Builds the object graph a level needs in two independent calls: AddGui() makes the UI controller
 * with its windows and widgets, AddGamePlay() makes the level controller with its cameras, sets
 * and player. Both create and wire everything between BeginBatch() and EndBatch(), so the
 * controllers find their references in place when they wake. The created objects are also kept in
 * plain pointers, through which a test inspects the result directly. After the set-up, a test
 * advances the world with FramesUntil() and looks at which objects are active.
 */
#pragma once
// A tiny gameplay scene built in code: the persistent UI controller with its gameplay windows,
// and a level controller with cameras, sets, one player and a table of levels.

#include <functional>
#include <string>
#include <vector>

#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/core/world.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"
#include "platform/ui/widgets.h"
#include "ui/gui_handler.h"

namespace recess::test {

// Sets the seed and leaves the other options at their defaults; the log's echo is switched off
// separately, in the PlayScene constructor.
inline WorldOptions Quiet(uint64_t seed = 1) {
  WorldOptions o;
  o.seed = seed;
  return o;
}

// The world holds the objects; the pointers here only refer to them. Those of the UI group stay
// null until AddGui() has run, those of the level group until AddGamePlay() has run.
struct PlayScene {
  World w;

  // UI controller and its widgets.
  GUIHandler* gui = nullptr;
  SceneObject *winLevelUp = nullptr, *winLevelFail = nullptr, *winPause = nullptr, *winRate = nullptr,
              *winWatchVideo = nullptr, *winMain = nullptr, *winInstructions = nullptr, *winControls = nullptr,
              *winHUD = nullptr, *imgTime = nullptr, *winSideMission = nullptr, *topCanvas = nullptr,
              *fadeInOut = nullptr, *hud = nullptr, *menuObj = nullptr, *levelManagerObj = nullptr,
              *gamePlayObj = nullptr, *loadingObj = nullptr;
  Text *txtTime = nullptr, *txtIns = nullptr, *txtLevelUp = nullptr, *txtLevelFail = nullptr, *txtCash = nullptr,
       *txtDiamonds = nullptr;
  Button *btnSkip = nullptr, *btnAction = nullptr;
  Slider *healthBar = nullptr, *staminaBar = nullptr, *sliderSound = nullptr, *sliderMusic = nullptr;

  // Level controller and its scene.
  GamePlay* gp = nullptr;
  SceneObject *mainCam = nullptr, *dialogueCam = nullptr, *startCam = nullptr, *levelUpCam = nullptr,
              *winMap = nullptr, *fadeCanvas = nullptr, *dialougeObj = nullptr, *conversation = nullptr,
              *opponent = nullptr, *player = nullptr, *set3d = nullptr, *classRoom = nullptr, *corridor = nullptr,
              *classSeat = nullptr, *corridorSpot = nullptr, *tagPos = nullptr;
  CharacterController* character = nullptr;
  MeleeInput* input = nullptr;

  explicit PlayScene(uint64_t seed = 1) : w(Quiet(seed)) { w.log().SetEcho(false); }

  // Sets the active flag explicitly in both cases, so the starting visibility of a window is the
  // one written at its call. A null parent is passed for objects that belong to no other.
  SceneObject* Window(const std::string& name, SceneObject* parent, bool shown) {
    SceneObject& o = w.CreateObject(name, parent);
    o.SetActive(shown);
    return &o;
  }
  template <class T>
  T* Widget(const std::string& name, SceneObject* parent) {
    // Hands back the component; the object that carries it is reached through gameObject(), as
    // done for btnSkip below.
    return w.CreateObject(name, parent).AddComponent<T>();
  }

  /// The UI root "MainParent" with every widget the level flow touches; its hooks open the
  /// outcome windows the way a scene would.
  GUIHandler& AddGui() {
    // Everything up to EndBatch() counts as one construction step. A reference assigned after it
    // would come too late for code that runs when the controller wakes.
    w.BeginBatch();
    SceneObject& root = w.CreateObject("MainParent");
    gui = root.AddComponent<GUIHandler>();
    auto& ui = gui->gamePlayUI;
    winLevelUp = Window("winLevelUp", &root, false);
    winLevelFail = Window("winLevelFail", &root, false);
    winPause = Window("winPause", &root, false);
    winRate = Window("winRate", &root, false);
    winWatchVideo = Window("winWatchVideo", &root, false);
    winMain = Window("winMain", &root, true);
    winInstructions = Window("winInstructions", &root, false);
    winControls = Window("winControls", &root, true);
    winHUD = Window("winHUD", &root, false);
    imgTime = Window("imgTime", &root, false);
    winSideMission = Window("winSideMission", &root, false);
    topCanvas = Window("topCanvas", &root, true);
    fadeInOut = Window("fadeInOut", &root, false);
    hud = Window("hud", &root, true);
    // The menu and loading roots start shown, the level manager and gameplay roots hidden, so a
    // switch from one to the other changes the active flags a test can read.
    menuObj = Window("menuObj", &root, true);
    levelManagerObj = Window("levelManagerObj", &root, false);
    gamePlayObj = Window("gamePlayObj", &root, false);
    loadingObj = Window("loadingObj", &root, true);
    txtTime = Widget<Text>("txtTime", &root);
    txtIns = Widget<Text>("txtIns", &root);
    txtLevelUp = Widget<Text>("txtLevelUp", &root);
    txtLevelFail = Widget<Text>("txtLevelFail", &root);
    txtCash = Widget<Text>("txtCash", &root);
    txtDiamonds = Widget<Text>("txtDiamonds", &root);
    btnSkip = Widget<Button>("btnSkipCutScene", &root);
    btnSkip->gameObject().SetActive(false);
    btnAction = Widget<Button>("btnAction", &root);
    healthBar = Widget<Slider>("healthSlider", &root);
    staminaBar = Widget<Slider>("staminaSlider", &root);
    sliderSound = Widget<Slider>("sliderSound", &root);
    sliderMusic = Widget<Slider>("sliderMusic", &root);

    // From here on the controller is given the same objects the fixture keeps. A widget added to
    // the fixture needs both its creation above and its assignment here, or the controller will
    // not know it.
    ui.winLevelUp = winLevelUp;
    ui.winLevelFail = winLevelFail;
    ui.winPause = winPause;
    ui.winRate = winRate;
    ui.winWatchVideo = winWatchVideo;
    ui.winMain = winMain;
    ui.winInstructions = winInstructions;
    ui.winControls = winControls;
    ui.winHUD = winHUD;
    ui.imgTime = imgTime;
    ui.winSideMission = winSideMission;
    ui.txtTime = txtTime;
    ui.txtIns = txtIns;
    ui.txtLevelUp = txtLevelUp;
    ui.txtLevelFail = txtLevelFail;
    ui.btnSkipCutScene = btnSkip;
    ui.btnAction = btnAction;
    ui.healthSlider = healthBar;
    ui.staminaSlider = staminaBar;
    gui->topCanvas = topCanvas;
    gui->fadeInOut = fadeInOut;
    gui->hud = hud;
    gui->menuObj = menuObj;
    gui->levelManagerObj = levelManagerObj;
    gui->gamePlayObj = gamePlayObj;
    gui->loadingObj = loadingObj;
    gui->inventory.txtCash = txtCash;
    gui->inventory.txtDiamonds = txtDiamonds;
    gui->mainMenu.sliderSound = sliderSound;
    gui->mainMenu.sliderMusic = sliderMusic;
    // Each hook gets a list with a single action bound to the window itself, so the windows must
    // have been created before these lines. A test that wants other effects can replace the list
    // after AddGui() returns.
    gui->pauseEvent = {UiAction::Show(*winPause, true)};
    gui->levelUpEvent = {UiAction::Show(*winLevelUp, true)};
    gui->levelUpRateEvent = {UiAction::Show(*winRate, true)};
    gui->levelFailEvent = {UiAction::Show(*winLevelFail, true)};
    w.EndBatch();
    return *gui;
  }

  /// A level record with content of its own.
  Levels Level(const std::string& name) {
    // The level's object is created in the world at once and starts active. Calls to Level()
    // usually sit in the argument of AddGamePlay(), so these objects exist before that method
    // opens its batch.
    Levels l;
    l.name = name;
    l.lvlObj = Window(name, nullptr, true);
    l.lvlType = LevelType::_2D;
    return l;
  }

  /// The level controller; `configure` sees it before it wakes (as a scene file would fill it).
  GamePlay& AddGamePlay(std::vector<Levels> levels, int storedLevel,
                        const std::function<void(GamePlay&)>& configure = {}) {
    // Stored before the controller is created, so that the index is already there when the
    // controller wakes at the end of the batch.
    GlobalHandler::SetLevelIndex(w, storedLevel);
    w.BeginBatch();
    SceneObject& o = w.CreateObject("GamePlay");
    gp = o.AddComponent<GamePlay>();
    gp->levels = std::move(levels);
    mainCam = Window("mainCamera", nullptr, true);
    dialogueCam = Window("dialogueCamera", nullptr, false);
    startCam = Window("startingCam", nullptr, false);
    levelUpCam = Window("levelUpCam", nullptr, false);
    winMap = Window("winMap", nullptr, true);
    fadeCanvas = Window("fadeCanvas", nullptr, true);
    dialougeObj = Window("dialougeObj", nullptr, true);
    conversation = Window("conversation", nullptr, false);
    opponent = Window("opponent", nullptr, false);
    set3d = Window("_3dScene", nullptr, true);
    classRoom = Window("classRoom", nullptr, false);
    corridor = Window("corridor", nullptr, false);
    classSeat = Window("classRoomPlayerPos", nullptr, true);
    // The seat, the corridor spot and the start at (1, 0, 1) have three different positions, so
    // the player's position alone tells which one was used.
    classSeat->SetPosition({5, 0, 5});
    corridorSpot = Window("corridorPlayerPos", nullptr, true);
    corridorSpot->SetPosition({-5, 0, 2});
    player = &w.CreateObject("Player");
    player->SetTag("Player");
    character = player->AddComponent<CharacterController>();
    // Looks for an input component first and adds one only if the player has none, which keeps the
    // player from carrying two.
    input = player->GetComponent<MeleeInput>();
    if (!input) input = player->AddComponent<MeleeInput>();
    SceneObject& start = w.CreateObject("start");
    start.SetPosition({1, 0, 1});
    gp->pos = &start;
    gp->players = {player};
    gp->mainCamera = mainCam;
    gp->dialogueCamera = dialogueCam;
    gp->winMap = winMap;
    gp->fadeCanvas = fadeCanvas;
    gp->dialougeObj = dialougeObj;
    gp->_3dScene = set3d;
    gp->classRoom = classRoom;
    gp->corridor = corridor;
    gp->classRoomPlayerPos = classSeat;
    gp->corridorPlayerPos = corridorSpot;
    // All levels share the same cameras and dialogue objects. This overwrites whatever the caller
    // put in these four fields; a level that needs its own must get it in `configure`.
    for (auto& l : gp->levels) {
      l.levelData.startingCam = startCam;
      l.levelData.levelUpCam = levelUpCam;
      l.levelData.dialogueObject = conversation;
      l.levelData.dialogueOponent = opponent;
    }
    // Runs after all the default wiring and before the batch ends, so a change made here, such as
    // clearing a reference, wins over the defaults and is still seen at wake-up.
    if (configure) configure(*gp);
    w.EndBatch();
    return *gp;
  }

  /// Runs frames until `done` holds; the number of frames run, or -1 after `limit`.
  int FramesUntil(const std::function<bool()>& done, int limit = 20000) {
    // The condition is tested after each frame, never before the first: one that already holds
    // still costs a frame and returns 1. With a limit of 0 no frame runs and the result is -1.
    for (int i = 1; i <= limit; ++i) {
      w.Frame();
      if (done()) return i;
    }
    return -1;
  }

  // Reads the player's active flag, so AddGamePlay() must have been called.
  bool Playing() const { return player->activeSelf(); }
};

}  // namespace recess::test
