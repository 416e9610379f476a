/*
 * Plays one level from scene load to outcome. Awake settles the level number and hides all levels
 * and players, Start shows the level's surroundings and launches StartGame, and InitGame puts the
 * player in place once any opening camera or conversation is done. From then on Update drives the
 * countdown, reacts to a finished conversation and moves the health and stamina bars. LevelActive
 * has to run before PlayerActive, because it settles pos, the spot where the player is placed. The
 * routines look the level and the GUI up again after a wait instead of keeping pointers across it.
 */
#include "level/game_play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/ads_sequence.h"
#include "level/enemy_system_slot.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/packages/actions.h"
#include "platform/packages/melee.h"
#include "platform/packages/minimap.h"
#include "profile/global_handler.h"
#include "profile/level_run.h"
#include "profile/outcomes.h"
#include "ui/gui_handler.h"
#include "ui/ui_events.h"

namespace recess {

namespace {

// InitGame clears showDialogue in the level record, so this turns false once play has begun;
// StartGame relies on that after its last wait.
bool HasOpeningDialogue(const Levels::LevelData& d) {
  return d.showDialogue && d.startDialogues == DialoguesStart::onStart;
}

void DestroyNamed(World& w, std::string_view name) {
  if (SceneObject* o = w.Find(name)) w.Destroy(o);
}

// Bars follow their target smoothly: factor frame time × 1.5, clamped to 0..1.
void Follow(Slider& s, float target, float dt) {
  // A frame of 0.1 s gives 0.15, so a bar at 1.0 heading for 0.5 moves to 0.925. Without the upper
  // clamp a frame longer than two thirds of a second would overshoot the target.
  float t = std::clamp(dt * 1.5f, 0.0f, 1.0f);
  s.SetValue(s.value() + (target - s.value()) * t);
}

}  // namespace

// levelIndex counts from 1, so level 1 is levels[0]. The result is null for a number outside the
// table and points into the vector otherwise, so it must not be kept across a change to levels.
Levels* GamePlay::CurrentLevel() {
  if (levelIndex < 1 || static_cast<size_t>(levelIndex) > levels.size()) return nullptr;
  return &levels[static_cast<size_t>(levelIndex - 1)];
}

int GamePlay::PlayedLevel(World& w) { return LevelRun::PlayedLevel(w); }

// Null both for an index out of range and for a slot whose reference is empty, so callers need
// just one check.
SceneObject* GamePlay::ActivePlayer() const {
  if (playerIndex < 1 || static_cast<size_t>(playerIndex) > players.size()) return nullptr;
  return players[static_cast<size_t>(playerIndex - 1)].get();
}

// --- start-up ---------------------------------------------------------------------------

void GamePlay::Awake() {
  // The newest controller takes the slot unconditionally; the handlers that compare ins with this
  // then keep an older one from answering.
  ins = Ref<GamePlay>(this);
  HearPlayRequests();
  GUIHandler* gui = Gui();
  if (gui && world().Find("vUI") && winvUI) world().Destroy(winvUI.get());
  if (gui) {
    SetShown(gui->gamePlayUI.winControls, false);
    SetShown(gui->gamePlayUI.winMain, false);
  }
  SetShown(dialougeObj, false);
  DestroyNamed(world(), "Dialogue Manager");

  // A stored number that names no level record (a fresh profile, a table that shrank) plays
  // the first level rather than reading past the table.
  int stored = GlobalHandler::LevelIndex(world());
  levelIndex = stored;
  // Testing for less than 1 first keeps a negative number from reaching the unsigned cast. With an
  // empty table levelIndex still becomes 1, and CurrentLevel then returns null.
  if (stored < 1 || static_cast<size_t>(stored) > levels.size()) {
    world().log().Write("GamePlay: stored level " + std::to_string(stored) + " is not one of the " +
                        std::to_string(levels.size()) + " levels; playing level 1");
    levelIndex = 1;
  }
  LevelRun::Begin(levelIndex);  // a new run: whatever an earlier one left waiting is not for this one
  playerIndex = 1;
  InActiveLevelsAndPlayers();
}

// However the scene goes (left, restarted, switched), the run played in it is over.
void GamePlay::OnDestroy() { LevelRun::End(); }

// What the player asks of the UI's windows and what the game says of itself, answered here
// since it is this controller's to do. Only the controller in the slot answers.
void GamePlay::HearPlayRequests() {
  World& w = world();
  w.Subscribe<SkipRequested>(*this, [this](const SkipRequested&) {
    if (ins.ptr() == this) InitGame();
  });
  // Shows the level's inside objects that SetInstructionsAndTime holds back while instructions are
  // up, and brings back the map it hid.
  w.Subscribe<InstructionsClosed>(*this, [this](const InstructionsClosed&) {
    if (ins.ptr() != this) return;
    if (Levels* l = CurrentLevel()) SetShown(l->lvlInsideObj, true);
    SetShown(winMap, true);
  });
  w.Subscribe<MapRequested>(*this, [this](const MapRequested& e) {
    if (ins.ptr() == this) SetShown(winMap, e.shown);
  });
  w.Subscribe<OutcomeComing>(*this, [this](const OutcomeComing&) {
    if (ins.ptr() != this) return;
    SetShown(winMap, false);
    JoyStickControl();
  });
  // Only raises a class-wide flag, so no check of the slot is needed; the next Update acts on it
  // and clears it.
  w.Subscribe<ConversationEnded>(*this, [](const ConversationEnded&) { isChatEnd = true; });
}

// The blank state from which LevelActive shows one level again and PlayerActive one player.
void GamePlay::InActiveLevelsAndPlayers() {
  for (auto& l : levels) SetShown(l.lvlObj, false);
  for (auto& p : players) SetShown(p, false);
}

void GamePlay::Start() {
  world().time().SetTimeScale(1);
  if (GUIHandler* gui = Gui()) {
    // Update counts down only while timeStop is false, so the clock holds from here until that is
    // cleared.
    gui->gamePlayUI.timeStop = true;
    gui->DisableAllWin();
    gui->RunHook(gui->startEvent, "GUIHandler.startEvent");
  }
  LevelActive();
  if (Levels* l = CurrentLevel(); l && l->lvlFun != LevelFunction::Fight) SoundPlayer::Effect("Bell");
  // The map centres on the level's player unless the scene gave it something to follow.
  if (SceneObject* p = ActivePlayer()) {
    for (MapController* map : world().FindComponents<MapController>())
      if (!map->target) map->target = Ref<SceneObject>(p);
  }
  StartRoutine(StartGame());
  if (AdsSequence* ads = AdsSequence::instance.ptr()) {
    ads->DestroyBannerAds();
    ads->NativeDestroy();
  }
}

void GamePlay::LevelActive() {
  Levels* l = CurrentLevel();
  if (!l) return;
  switch (l->lvlFun) {
    case LevelFunction::InsideClass:
      SetShown(classRoom, true);
      SetShown(_3dScene, false);
      pos = classRoomPlayerPos;
      break;
    case LevelFunction::InsideCorridor:
      SetShown(corridor, true);
      SetShown(_3dScene, false);
      pos = corridorPlayerPos;
      break;
    default:
      SetShown(_3dScene, true);
      SetShown(classRoom, false);
      SetShown(corridor, false);
      break;
  }
  SetShown(l->lvlObj, true);
  // The two indoor cases have set pos already. A level of any other type than _3D keeps the pos it
  // had.
  if (l->lvlType == LevelType::_3D && l->lvlFun != LevelFunction::InsideCorridor &&
      l->lvlFun != LevelFunction::InsideClass) {
    if (SceneObject* tagged = world().FindWithTag("pos")) pos = Ref<SceneObject>(tagged);
    else world().log().Write("GamePlay: no object tagged \"pos\"; the player starts at the scene's position");
  }
}

// There are three ways on from here. With neither camera nor conversation, InitGame runs at the
// end; with a camera alone, it runs after OffTime. With an opening conversation the routine ends
// once that is shown, and a skip or Update, on hearing that the conversation ended, carries on.
Routine GamePlay::StartGame() {
  co_await Wait(0.5);
  StartRoutine(iFadeCanvas());
  SetShown(winMap, false);
  Levels* l = CurrentLevel();
  if (!l) co_return;
  if (l->levelData.isStartCam) {
    iCamSwitchOff(l->levelData.startingCam);
    co_await Wait(l->levelData.OffTime);
    l = CurrentLevel();
    if (!l) co_return;
    if (HasOpeningDialogue(l->levelData)) iCamSwitchOff(mainCamera);
    else InitGame();
  }
  // A reference into levels, so it is not used after the wait below; the level is looked up afresh
  // there.
  Levels::LevelData& d = l->levelData;
  if (HasOpeningDialogue(d)) {
    if (GUIHandler* gui = Gui()) SetShown(gui->gamePlayUI.btnSkipCutScene, true);
    SetShown(_3dScene, true);
    SetShown(dialougeObj, true);
    SetShown(d.dialogueOponent, true);
    iCamSwitchOff(dialogueCamera);
    co_await Wait(1);
    // A skip during the wait has started play already (InitGame forgets the conversation):
    // showing it now would replay it over the level.
    if (Levels* now = CurrentLevel(); now && HasOpeningDialogue(now->levelData))
      SetShown(now->levelData.dialogueObject, true);
    co_return;
  }
  // With a start camera and no conversation InitGame has already run above, and this test keeps it
  // from running twice.
  if (!d.isStartCam) InitGame();
}

void GamePlay::InitGame() {
  iCamSwitchOff(mainCamera);
  if (Levels* l = CurrentLevel()) {
    l->levelData.showDialogue = false;
    SetShown(l->levelData.dialogueObject, false);
  }
  SetShown(dialougeObj, false);
  DestroyNamed(world(), "Dialogue Manager");
  PlayerActive();
  if (GUIHandler* gui = Gui()) {
    SetShown(gui->gamePlayUI.btnSkipCutScene, false);
    SetShown(gui->gamePlayUI.winControls, true);
    SetShown(gui->gamePlayUI.winMain, true);
    SetShown(gui->topCanvas, true);
    SetShown(gui->gamePlayUI.winHUD, true);
  }
  SetShown(winMap, true);
  // The slot is tested first because calling an empty std::function throws.
  if (levelIndex == 1 && EnemySystemSlot::destroyAllEnemies.get()) EnemySystemSlot::destroyAllEnemies.get()();
  // Comes last because, for a level with instructions, it hides the controls, main window, top
  // canvas and map that were just shown.
  StartRoutine(SetInstructionsAndTime());
}

void GamePlay::PlayerActive() {
  SceneObject* p = ActivePlayer();
  if (!p) {
    world().log().Write("GamePlay: no player character " + std::to_string(playerIndex));
    return;
  }
  p->SetActive(true);
  // Without a pos the player stays where the scene put it.
  if (SceneObject* at = pos.get()) {
    p->SetPosition(at->position());
    p->SetRotation(at->rotation());
  }
  player_controller = Ref<CharacterController>(p->GetComponent<CharacterController>());
  if (GUIHandler* gui = Gui()) {
    healthSlider = gui->gamePlayUI.healthSlider;
    staminaSlider = gui->gamePlayUI.staminaSlider;
    if (Slider* s = healthSlider.get()) s->SetEnabled(true);
    if (Slider* s = staminaSlider.get()) s->SetEnabled(true);
  }
}

// Hides the known cameras first and shows the requested one last; the other way round, a camera
// from that same set would be switched off again.
void GamePlay::iCamSwitchOff(Ref<SceneObject> camera) {
  SetShown(mainCamera, false);
  SetShown(dialogueCamera, false);
  if (Levels* l = CurrentLevel()) {
    if (l->levelData.isStartCam) SetShown(l->levelData.startingCam, false);
    SetShown(l->levelData.levelUpCam, false);
  }
  SetShown(camera, true);
}

// A routine of its own, so that StartGame does not have to wait out this second.
Routine GamePlay::iFadeCanvas() {
  co_await Wait(1);
  SetShown(fadeCanvas, false);
}

// --- instructions, countdown and the frame loop -----------------------------------------

Routine GamePlay::SetInstructionsAndTime() {
  GUIHandler* gui = Gui();
  Levels* l = CurrentLevel();
  if (!gui || !l) co_return;
  if (l->showInstruction) {
    SetShown(gui->gamePlayUI.winControls, false);
    SetShown(gui->gamePlayUI.winMain, false);
    SetShown(gui->topCanvas, false);
    SetShown(winMap, false);
    SetShown(gui->gamePlayUI.winInstructions, true);
    if (SceneObject* hint = gui->gamePlayUI.pnlHint.get()) {
      if (auto* events = hint->GetComponent<DelayedEvents>()) events->StartEvents();
    }
    co_await Wait(1);
    gui = Gui();
    if (!gui) co_return;
    l = CurrentLevel();
    if (!l) co_return;
    gui->ShowIns(l->instruction);
  } else {
    SetShown(gui->gamePlayUI.winInstructions, false);
    SetShown(l->lvlInsideObj, true);
  }
  if (l->levelData.isTimeBased) {
    SetShown(gui->gamePlayUI.imgTime, true);
    // The direct call puts the full time on screen even while timeStop holds Update back: 90 shows
    // as 01:30, and interval is then one frame shorter.
    interval = l->levelData.timeForLevel;
    TimeCount(interval);
  } else {
    SetShown(gui->gamePlayUI.imgTime, false);
  }
}

// Minutes are rounded down but seconds to the nearest, so 75.4 gives 01:15, while 59.6 left-over
// seconds round to 60 and need the carry below.
std::string GamePlay::FormatTime(float timer) {
  int minutes = static_cast<int>(std::floor(timer / 60.0f));
  int seconds = static_cast<int>(std::nearbyint(std::fmod(timer, 60.0f)));
  if (seconds >= 60) {  // 119.6 s reads 02:00, not 01:60
    ++minutes;
    seconds -= 60;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
  return buf;
}

void GamePlay::TimeCount(float timer) {
  // A tick as each of the last five seconds begins.
  if (float after = interval - world().time().deltaTime(); after >= 0 && after < 5 && std::floor(after) < std::floor(interval)) SoundPlayer::Effect("Tick");
  // Subtracted only after the tick test, which needs the value from before this frame: 5.01 less
  // 0.02 is 4.99, the whole second drops from 5 to 4, and a tick sounds. The text shows the timer
  // passed in, not the reduced interval.
  interval -= world().time().deltaTime();
  if (GUIHandler* gui = Gui()) {
    if (Text* t = gui->gamePlayUI.txtTime.get()) t->SetText(FormatTime(timer));
  }
}

void GamePlay::Update() {
  Levels* l = CurrentLevel();
  GUIHandler* gui = Gui();
  if (l && l->levelData.isTimeBased && gui) {
    // The frame that takes interval below zero only counts: 0.01 less 0.016 leaves -0.006, and the
    // next Update handles the time-out.
    if (interval > 0 && !gui->gamePlayUI.timeStop) {
      TimeCount(interval);
    } else if (interval < 0) {  // exactly 0 afterwards: the time-out fires once
      isComplete = true;
      interval = 0;
      if (Text* t = gui->gamePlayUI.txtTime.get()) t->SetText("00:00");
      SetShown(gui->gamePlayUI.winWatchVideo, true);
    }
  }
  if (isChatEnd.get()) {
    // Cleared before acting, so one conversation leads to one win or one delayed start of play.
    isChatEnd = false;
    if (l && l->levelData.levelUpOnFinishDialogue) {
      world().Emit(LevelWon{2});
    } else {
      Invoke(4, [this] { InitGame(); });
    }
  }
  float dt = world().time().deltaTime();
  // Null until PlayerActive has run, and the bars stay put until then.
  CharacterController* cc = player_controller.get();
  // The target is a share of the maximum, 30 of 120 giving 0.25; a maximum of 0 is skipped rather
  // than divided by.
  if (Slider* s = healthSlider.get(); s && cc && cc->maxHealth > 0)
    Follow(*s, cc->currentHealth / static_cast<float>(cc->maxHealth), dt);
  if (Slider* s = staminaSlider.get(); s && cc && cc->maxStamina > 0) Follow(*s, cc->currentStamina / cc->maxStamina, dt);
}

void GamePlay::JoyStickControl() {
  if (SceneObject* p = ActivePlayer()) {
    if (auto* input = p->GetComponent<MeleeInput>()) {
      input->useHorizontal = false;
      input->useVertical = false;
    }
  }
  // Puts the stick's axes back to its start position, so that a direction held at this moment does
  // not carry on.
  if (Joystick* j = Joystick::ins.ptr()) j->SetAxesFromPosition(j->startPosition());
  StartRoutine(iActiveJoyStick());
}

Routine GamePlay::iActiveJoyStick() {
  co_await Wait(3);
  // Looked up again after the wait rather than kept from before it, as the active player may have
  // gone meanwhile.
  if (SceneObject* p = ActivePlayer()) {
    if (auto* input = p->GetComponent<MeleeInput>()) {
      input->useHorizontal = true;
      input->useVertical = true;
    }
  }
}

}  // namespace recess
