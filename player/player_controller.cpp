/*
 * Turns what the player touches and the actions they start into level progress. Trigger zones and
 * action triggers lead to timed routines. Most of these chain through further routines until
 * iLevelUpFun either emits LevelWon or shows the game-over panel. Awake publishes the player
 * through the class-wide reference and fills the side-mission callbacks, so it has to run before a
 * mission can finish. The homework, waypoint and painting counters are class-wide and outlive a
 * single player, and each is reset at a different point. The level and UI controllers are looked
 * up at each use, and a null result skips that step.
 */
#include "player/player_controller.h"

#include <algorithm>
#include <string>

#include "behaviours/arrow.h"
#include "level/enemy_system_slot.h"
#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/packages/actions.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"
#include "platform/packages/minimap.h"
#include "platform/physics/collider.h"
#include "platform/ui/widgets.h"
#include "platform/render/render.h"
#include "profile/outcomes.h"
#include "ui/gui_handler.h"
#include "world/car_move.h"
#include "world/side_mission_seam.h"

namespace recess {

namespace {

// The record being played. The level controller has already turned a stored number that
// names no record into level 1, so this never reads past the table.
Levels* Level() {
  GamePlay* gp = Gp();
  return gp ? gp->CurrentLevel() : nullptr;
}

// Case-sensitive match anywhere in the name: "Car_02" counts as "Car", but "sitclass" does not
// count as "InClass".
bool NameHas(const SceneObject& o, std::string_view part) { return o.name().find(part) != std::string::npos; }

// Shows a map target and lights its marker on the minimap.
void ShowTarget(const Ref<SceneObject>& target) {
  // A target that is unset or gone is skipped, and one without a marker is still shown.
  SceneObject* o = target.get();
  if (!o) return;
  o->SetActive(true);
  if (auto* marker = o->GetComponent<MapMarker>()) marker->isActive = true;
}

// The player reached the car's zone first: the car stops where it is.
void StopCar(SceneObject& car) {
  for (CarMove* c : car.GetComponents<CarMove>()) c->SetEnabled(false);
}

}  // namespace

// --- engine callbacks -------------------------------------------------------------------

void PlayerController::Awake() {
  // The player that woke last is the one the buttons and the action handler reach.
  ins = Ref<PlayerController>(this);
  // A side-mission opponent's death ends the mission through this slot.
  Ref<PlayerController> self(this);
  // The callback can outlive this player, so it holds a reference that is checked on each call
  // instead of a raw this.
  SideMissionSeam::endSideMission = std::function<void()>([self] {
    if (PlayerController* p = self.get()) p->StartRoutine(p->EndSideMission());
  });
  // The race's finish line asks whether every waypoint of the started mission was touched.
  SideMissionSeam::allWayPointsTouched = std::function<bool()>([self] {
    // False without a started mission. Otherwise the count must equal the length of the list
    // exactly: with 5 waypoints, 4 touched gives false and 5 gives true. An empty list is complete
    // at 0.
    PlayerController* p = self.get();
    vSideMissionItem* item = p ? p->vsidemissionitem.get() : nullptr;
    return item && raceWayPointCount.get() == static_cast<int>(item->playerWayPoints.size());
  });
  // The painting counter is deliberately not touched here, because it restarts in Painting() after
  // the last picture.
  homework = 0;
  WireActionHandler();
}

// Runs from both Awake and Start. It assigns the callback instead of adding one, so the second run
// replaces the first and an action is not performed twice. The callback finds the player through
// ins, so it follows a newer player too.
void PlayerController::WireActionHandler() {
  if (auto* handler = GetComponent<ActionHandler>()) {
    handler->performAction = [](ActionTrigger& t) {
      if (t.animationClip.empty()) return;
      if (PlayerController* p = ins.ptr()) p->PerformAction(t);
    };
  }
}

void PlayerController::Start() {
  // An action handler added after this component still reaches the game's actions.
  WireActionHandler();
  // 4 and 5 are the shop categories under which the equipped hat and watch are looked up.
  AssignEquipedHat(4);
  AssignEquipedWatch(5);
  if (GUIHandler* gui = Gui()) {
    if (!weaponParent.empty() && !weaponParent.front().weaponSprite.empty())
      SetAttackPicture(weaponParent.front().weaponSprite);
    gui->SetAttackButtons(true);
  }
  world().log().Write("PlayerController: level " + std::to_string(GlobalHandler::LevelIndex(world())));

  Levels* l = Level();
  // These two levels are played without enemies and at a walk. walkByDefault is written in both
  // cases, so any other level switches it off.
  bool walk = l && (l->lvlFun == LevelFunction::GoToCanteen || l->lvlFun == LevelFunction::InsideClass);
  if (walk) DestroyAllEnemies();
  if (auto* cc = GetComponent<CharacterController>()) cc->walkByDefault = walk;
}

// Returns true once for each living object. Zones may be destroyed with a delay, such as the car
// zone's one second, and can fire again until then; without this check a second touch would count
// twice or end the level twice. IDs of dead objects are dropped first so the list stays short.
bool PlayerController::Consume(SceneObject& obj) {
  std::erase_if(consumed_, [this](ObjectId id) { return !world().IsAlive(id); });
  if (std::find(consumed_.begin(), consumed_.end(), obj.id()) != consumed_.end()) return false;
  consumed_.push_back(obj.id());
  return true;
}

// The first matching test wins and the rest are skipped, so the order matters for a zone that fits
// several. Zones with a one-time effect go through Consume, while the action and class room zones
// can be entered again and again.
void PlayerController::OnTriggerEnter(Collider& other) {
  SceneObject& zone = other.gameObject();
  const std::string& tag = zone.tag();
  GamePlay* gp = Gp();

  if (tag == "RaceWayPoint") {
    if (!Consume(zone)) return;
    raceWayPointCount.get() += 1;
    world().Destroy(&zone);
    return;
  }
  if (tag == "Action") {
    ShowActionButton();
    return;
  }
  if (NameHas(zone, "OutClass")) {
    Fade();
    if (gp) {
      // The new set is shown before the old one is hidden, so at no moment are both off.
      SetShown(gp->_3dScene, true);
      PlaceAt(gameObject(), gp->_3dScenePlayerPos);
      SetShown(gp->classRoom, false);
    }
    return;
  }
  if (NameHas(zone, "InClass")) {
    Fade();
    if (gp) {
      SetShown(gp->classRoom, true);
      PlaceAt(gameObject(), gp->classRoomPlayerPos);
      SetShown(gp->_3dScene, false);
    }
    return;
  }
  if (tag == "homework") {
    if (!Consume(zone)) return;
    world().Destroy(&zone);
    homework.get() += 1;
    // The position is read after Destroy, so this line depends on the object staying readable for
    // the rest of the call.
    SoundPlayer::EffectAt("Page", zone.position());
    // On homework levels totalEnemies is the number of pages to collect. The test is for equality,
    // so pages beyond the total do not start the ending again. With a total of 5, the fifth page
    // starts it.
    if (Levels* l = Level(); l && homework.get() == l->levelData.totalEnemies) StartRoutine(HomeWork(1.5f));
    return;
  }
  if (tag == "canteen") {
    if (!Consume(zone)) return;
    world().Destroy(&zone);
    Fade();
    StartRoutine(iLevelUpFun(0.1f, true));
    return;
  }
  if (NameHas(zone, "Car")) {
    if (!Consume(zone)) return;
    world().Destroy(&zone, 1);
    if (Levels* l = Level()) {
      // On this level otherObj holds the car. It is stopped at once, while the win follows 1.5
      // seconds later.
      if (SceneObject* car = l->levelData.otherObj.get()) StopCar(*car);
    }
    StartRoutine(iLevelUpFun(1.5f, true));
    return;
  }
  if (NameHas(zone, "sitclass")) {
    if (!Consume(zone)) return;
    world().Destroy(&zone, 0.5);
    StartRoutine(iSitInClass());
    return;
  }
  if (NameHas(zone, "study")) {
    if (!Consume(zone)) return;
    world().Destroy(&zone, 0.5);
    if (Levels* l = Level()) {
      if (SceneObject* human = l->lvlOtherHuman.get()) {
        Vec3 to = human->position() - gameObject().position();
        // Standing exactly on the other person gives no direction to look in, so the rotation is
        // left alone then.
        if (to.Length() > 1e-6f) gameObject().SetRotation(Quat::LookRotation(to));
      }
    }
    Fade();
    StartRoutine(iLevelUpFun(2, true));
    return;
  }
}

void PlayerController::OnTriggerExit(Collider& other) {
  if (other.gameObject().tag() == "Action") HideActionButton();
}

// --- the action button and actions ------------------------------------------------------

void PlayerController::ShowActionButton() {
  if (GUIHandler* gui = Gui()) SetShown(gui->gamePlayUI.btnAction, true);
}

void PlayerController::HideActionButton() {
  if (GUIHandler* gui = Gui()) SetShown(gui->gamePlayUI.btnAction, false);
}

// The clip name selects the activity and must match exactly; other clips just play their
// animation. The routines run on the player, not on the trigger.
void PlayerController::PerformAction(ActionTrigger& trigger) {
  const std::string& action = trigger.animationClip;
  if (action == "SideMission") {
    // Must be set before the routine starts, since the mission, its finish check and its ending
    // all read it. A trigger outside any mission item leaves it null.
    vsidemissionitem = Ref<vSideMissionItem>(trigger.gameObject().GetComponentInParent<vSideMissionItem>());
    StartRoutine(SideMission());
  } else if (action == "Talk") {
    StartRoutine(Talk());
  } else if (action == "Idle" || action == "Sad") {
    StartRoutine(Idle());
  } else if (action == "Clean") {
    StartRoutine(Clean());
  } else if (action == "Painting") {
    StartRoutine(Painting());
  }
}

// Affects the renderers found at this moment. hidden_ is not cleared again, so LateUpdate keeps
// this player still for the rest of its life.
void PlayerController::PlayerSkinnedHandler() {
  for (Renderer* r : gameObject().GetComponentsInChildren<Renderer>()) r->SetEnabled(false);
  hidden_ = true;
  HoldStill();
}

// A seated or otherwise vanished player must not wander off (through the class room wall).
void PlayerController::HoldStill() {
  if (auto* input = GetComponent<MeleeInput>()) {
    input->useHorizontal = false;
    input->useVertical = false;
  }
}

// After every routine of the frame: the end of an input freeze, which switches the movement
// input back on, must not let a hidden player walk in the next frame.
void PlayerController::LateUpdate() {
  if (hidden_) HoldStill();
}

// --- building blocks --------------------------------------------------------------------

void PlayerController::Fade() {
  // The fade runs as a routine of the GUI handler, so callers go on without waiting for it.
  if (GUIHandler* gui = Gui()) gui->StartRoutine(gui->iFadeInOut());
}

void PlayerController::InputFreeze() {
  if (GamePlay* gp = Gp()) gp->JoyStickControl();
}

// Copies position and rotation together. A missing spot leaves the target where it is.
void PlayerController::PlaceAt(SceneObject& target, const Ref<SceneObject>& spot) {
  if (SceneObject* at = spot.get()) {
    target.SetPosition(at->position());
    target.SetRotation(at->rotation());
  }
}

void PlayerController::DestroyAllEnemies() {
  // The slot may be empty, for example in a scene without an enemy system, so it is tested before
  // the call.
  if (auto& clear = EnemySystemSlot::destroyAllEnemies.get()) clear();
}

// --- activity routines ------------------------------------------------------------------
// Each wait may outlive the level controller or the UI controller, so both are looked up
// again after it.

Routine PlayerController::iLevelUpFun(float _time, bool isLevelUp) {
  // With isLevelUp the win is emitted after _time. Without it the wait runs twice and the
  // game-over panel appears: 4.5 and false means 9 seconds and no LevelWon.
  if (GamePlay* gp = Gp()) {
    if (Levels* l = gp->CurrentLevel(); l && l->levelData.levelUpCam) gp->iCamSwitchOff(l->levelData.levelUpCam);
  }
  co_await Wait(_time);
  if (isLevelUp) {
    world().Emit(LevelWon{0.5f});
    co_return;
  }
  co_await Wait(_time);
  if (GUIHandler* gui = Gui()) SetShown(gui->gamePlayUI.winGameOver, true);
}

// Stages the scene first and brings up the conversation a second later. It emits no win itself, so
// the level does not end here.
Routine PlayerController::ClosingDialogue() {
  if (GamePlay* gp = Gp()) SetShown(gp->_3dScene, true);
  PlayerSkinnedHandler();
  if (GUIHandler* gui = Gui()) {
    SetShown(gui->topCanvas, false);
    SetShown(gui->gamePlayUI.winMain, false);
    SetShown(gui->gamePlayUI.winControls, false);
  }
  if (GamePlay* gp = Gp()) {
    SetShown(gp->dialougeObj, true);
    if (Levels* l = gp->CurrentLevel()) SetShown(l->levelData.dialogueOponent, true);
    gp->iCamSwitchOff(gp->dialogueCamera);
  }
  co_await Wait(1);
  if (Levels* l = Level()) SetShown(l->levelData.dialogueObject, true);
}

Routine PlayerController::HomeWork(float _time) {
  co_await Wait(_time);
  co_await Wait(0.5);
  Levels* l = Level();
  if (!l) co_return;
  if (l->levelData.startDialogues == DialoguesStart::onCompelete) StartRoutine(ClosingDialogue());
  else StartRoutine(iLevelUpFun(0.5f, true));
}

Routine PlayerController::iSitInClass() {
  Fade();
  // Gives the fade half a second before the player vanishes and the seated figure appears. The win
  // follows 2.5 seconds after that.
  co_await Wait(0.5);
  PlayerSkinnedHandler();
  if (Levels* l = Level()) SetShown(l->lvlOtherHuman, true);
  StartRoutine(iLevelUpFun(2.5f, true));
}

Routine PlayerController::Talk() {
  InputFreeze();
  co_await Wait(0.5);
  Fade();
  Levels* l = Level();
  if (!l) co_return;
  // With the flag set, the ending goes through HomeWork and may open the closing dialogue;
  // otherwise the win comes after one second.
  if (l->levelData.levelUpOnFinishDialogue) StartRoutine(HomeWork(2));
  else StartRoutine(iLevelUpFun(1, true));
}

Routine PlayerController::Idle() {
  InputFreeze();
  co_await Wait(0.5);
  Levels* l = Level();
  if (!l) co_return;
  // The same action means different things per level: entering the class room or talking to the
  // teacher. In other levels nothing follows the input freeze.
  if (l->lvlFun == LevelFunction::GoToClass) {
    DestroyAllEnemies();
    Fade();
    if (GamePlay* gp = Gp()) {
      SetShown(gp->classRoom, true);
      PlaceAt(gameObject(), gp->classRoomPlayerPos);
    }
    co_await Wait(0.5);
    if (GamePlay* gp = Gp()) SetShown(gp->_3dScene, false);
    // The level record fetched before the wait may be stale by now, so it is read again.
    l = Level();
    if (!l) co_return;
    // Entry 1 is the second target, hence the check for at least two.
    if (l->levelData.lookAtObj.size() >= 2) ShowTarget(l->levelData.lookAtObj[1]);
    if (l->levelData.levelUpOnFinishDialogue) StartRoutine(iLevelUpFun(2, true));
  } else if (l->lvlFun == LevelFunction::InsideCorridor) {
    SceneObject* human = l->lvlOtherHuman.get();
    if (human && NameHas(*human, "teacher")) {
      if (auto* anim = human->GetComponent<Animator>()) anim->SetBool("isTalk", true);
      StartRoutine(iLevelUpFun(2, true));
    }
  }
}

Routine PlayerController::Clean() {
  InputFreeze();
  SoundPlayer::Effect("Broom");
  co_await Wait(0.1);
  Fade();
  Levels* l = Level();
  // Without the flag, cleaning is just the sound and the fade, and the level goes on.
  if (!l || !l->levelData.levelUpOnFinishDialogue) co_return;
  SetShown(cleanObjInHand, true);
  SetShown(l->lvlOtherHuman, true);
  co_await Wait(0.5);
  StartRoutine(iLevelUpFun(2, true));
}

Routine PlayerController::Painting() {
  InputFreeze();
  SoundPlayer::Effect("Brush");
  co_await Wait(0.5);
  Fade();
  co_await Wait(0.5);
  // The counter picks the finished picture before it is raised and the next target after. With 3
  // targets, the first painting shows picture 0 and target 1, and the third shows picture 2,
  // raises the counter to 3, finds no target and ends the level.
  int done = painting.get();
  if (done >= 0 && static_cast<size_t>(done) < paingObj.size()) SetShown(paingObj[static_cast<size_t>(done)], true);
  done = ++painting.get();
  Levels* l = Level();
  if (!l) co_return;
  const auto& targets = l->levelData.lookAtObj;
  if (done >= 0 && static_cast<size_t>(done) < targets.size()) {
    ShowTarget(targets[static_cast<size_t>(done)]);
    co_return;
  }
  // Being class-wide, the counter would otherwise carry over and the next painting level would
  // start at its end.
  painting = 0;
  if (GUIHandler* gui = Gui()) {
    SetShown(gui->gamePlayUI.winControls, false);
    SetShown(gui->gamePlayUI.winMain, false);
  }
  StartRoutine(iFinishGameScene());
}

// Ends with the game-over panel instead of a win: 1 + 2.5 + 9 seconds after the last painting.
Routine PlayerController::iFinishGameScene() {
  co_await Wait(1);
  Fade();
  PlayerSkinnedHandler();
  if (Levels* l = Level()) SetShown(l->levelData.otherObj, true);
  co_await Wait(2.5);
  StartRoutine(iLevelUpFun(4.5f, false));
}

Routine PlayerController::SideMission() {
  InputFreeze();
  if (Levels* l = Level()) SetShown(l->lvlObj, false);
  // Reset before the wait, so touches from an earlier race do not count towards this one.
  raceWayPointCount = 0;
  co_await Wait(0.5);
  // Two sources are used: the class-wide item gives the mission type, while the item stored by
  // PerformAction gives the places and the opponent.
  vSideMissionItem* current = vSideMissionItem::ins.ptr();
  if (!current) co_return;
  auto type = current->sideMissionType;
  if (type != vSideMissionItem::SideMissionType::Fight && type != vSideMissionItem::SideMissionType::Race) co_return;
  Fade();
  vSideMissionItem* item = vsidemissionitem.get();
  if (type == vSideMissionItem::SideMissionType::Fight && item) {
    if (SceneObject* opponent = item->oponent.get()) {
      if (auto* health = opponent->GetComponent<HealthController>()) {
        // Restores an opponent beaten in an earlier attempt, so the fight can be played again.
        health->isDead = false;
        health->currentHealth = 100;
      }
    }
  }
  if (item) {
    DestroyAllEnemies();
    // Player and opponent are moved before the mission object is switched on, so it starts with
    // both in place.
    PlaceAt(gameObject(), item->playerPos);
    if (SceneObject* opponent = item->oponent.get()) PlaceAt(*opponent, item->oponentPos);
    SetShown(item->missionObj, true);
    if (GamePlay* gp = Gp()) {
      if (SceneObject* cam = gp->mainCamera.get()) PlaceAt(*cam, item->camPos);
    }
  }
  if (type == vSideMissionItem::SideMissionType::Race) {
    SoundPlayer::Effect("Whistle");
    if (Arrow* a = Arrow::ins.ptr()) a->SetTarget(raceWayPointCount);
  }
}

// Started by the side-mission callback set in Awake. The two seconds leave the end of the fight
// visible before the player is moved back.
Routine PlayerController::EndSideMission() {
  co_await Wait(2);
  if (vSideMissionItem* item = vsidemissionitem.get()) {
    SetShown(item->missionObj, false);
    PlaceAt(gameObject(), item->playerPosTemp);
  }
}

Routine PlayerController::iCutScene() {
  GamePlay* gp = Gp();
  if (gp) SetShown(gp->mainCamera, false);
  if (Levels* l = Level()) SetShown(l->levelData.cutSceneCam, true);
  co_await Wait(3);
  if (Levels* l = Level()) SetShown(l->levelData.cutSceneCam, false);
  // The controller may have gone during the three seconds, so it is fetched again; without it the
  // game is not initialised. InitGame comes last, once the main camera is back on.
  gp = Gp();
  if (!gp) co_return;
  SetShown(gp->mainCamera, true);
  gp->InitGame();
}

// --- fields and operations --------------------------------------------------------------

void PlayerController::VisitFields(FieldVisitor& v) {
  // The class-wide counters, consumed_ and hidden_ are left out, so they are not visible to field
  // visitors.
  Field(v, "arrow", arrow);
  Field(v, "paingObj", paingObj);
  Field(v, "leftGloveOld", leftGloveOld);
  Field(v, "leftGlove", leftGlove);
  Field(v, "leftCollars", leftCollars);
  Field(v, "leftBracers", leftBracers);
  Field(v, "leftPunkBracers", leftPunkBracers);
  Field(v, "stonePos", stonePos);
  Field(v, "cleanObjInHand", cleanObjInHand);
  Field(v, "weaponParent", weaponParent);
  Field(v, "hat", hat);
  Field(v, "watch", watch);
  Field(v, "weaponIndex", weaponIndex);
  Field(v, "hatIndex", hatIndex);
  Field(v, "watchIndex", watchIndex);
  Field(v, "len", len);
  Field(v, "val", val);
  Field(v, "vsidemissionitem", vsidemissionitem);
}

// Makes these methods callable by name. ThrowStone has two overloads, and the cast selects the one
// without arguments. iLevelUpFun, ClosingDialogue and PerformAction are not listed and are reached
// from code.
void PlayerController::DescribeOps(OpTable<PlayerController>& t) {
  t.Op("ShowActionButton", &PlayerController::ShowActionButton)
      .Op("HideActionButton", &PlayerController::HideActionButton)
      .Op("PlayerSkinnedHandler", &PlayerController::PlayerSkinnedHandler)
      .Op("HomeWork", &PlayerController::HomeWork)
      .Op("iSitInClass", &PlayerController::iSitInClass)
      .Op("iCutScene", &PlayerController::iCutScene)
      .Op("SideMission", &PlayerController::SideMission)
      .Op("EndSideMission", &PlayerController::EndSideMission)
      .Op("Talk", &PlayerController::Talk)
      .Op("Idle", &PlayerController::Idle)
      .Op("Clean", &PlayerController::Clean)
      .Op("Painting", &PlayerController::Painting)
      .Op("iFinishGameScene", &PlayerController::iFinishGameScene)
      .Op("AssignEquipedHat", &PlayerController::AssignEquipedHat)
      .Op("AssignEquipedWatch", &PlayerController::AssignEquipedWatch)
      .Op("ChangeWeapon", &PlayerController::ChangeWeapon)
      .Op("ThrowStone", static_cast<void (PlayerController::*)()>(&PlayerController::ThrowStone))
      .Op("StoneAttack", &PlayerController::StoneAttack);
}

}  // namespace recess
