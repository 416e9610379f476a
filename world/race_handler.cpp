/*
 * Decides a race once, at the first valid crossing of the finish trigger, then shows the result.
 * OnTriggerEnter checks who crossed, latches isRaceFinish and picks the message; FadeInOut then
 * works on a timer, looking the GUI, level and mission up through their class-wide handles.
 */
#include "world/race_handler.h"

#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/physics/collider.h"
#include "ui/gui_handler.h"
#include "world/side_mission_seam.h"
#include "world/spawn_system.h"

namespace recess {

void RaceHandler::Start() { sideMission = Ref<vSideMissionItem>(world().FindComponent<vSideMissionItem>()); }

bool RaceHandler::PlayerCrossingCounts() {
  const auto& touched = SideMissionSeam::allWayPointsTouched.get();
  if (!touched) {
    // Nothing to count the waypoints with: the crossing cannot be a valid finish.
    noPlayer_.Write(world().log(), "RaceHandler: " + gameObject().path() +
                                       ": no player controller counts the race waypoints; the crossing is ignored");
    return false;
  }
  return touched();
}

void RaceHandler::PayWin() { GlobalHandler::AddSavedCash(world(), kWinCash, CashReason::Race); }

void RaceHandler::OnTriggerEnter(Collider& other) {
  if (isRaceFinish) return;
  const std::string& tag = other.gameObject().tag();
  vSideMissionItem* item = sideMission.get();
  if (!item)
    noItem_.Write(world().log(), "RaceHandler: " + gameObject().path() + ": no vSideMissionItem in the scene, no message");
  std::string msg;
  if (tag == tagFilterPlayer) {
    // Returns before the latch is set, so an early crossing by the player leaves the race open.
    if (!PlayerCrossingCounts()) return;  // the opponent can still win
    isRaceFinish = true;
    if (SpawnSystem* spawn = SpawnSystem::ins.ptr()) spawn->CheckEnemiesLeft();
    PayWin();
    if (item) msg = item->sideMissionPlayerWinMsg;
  } else if (tag == tagFilterOponent) {
    isRaceFinish = true;
    if (item) msg = item->sideMissionOponentWinMsg;
  } else {
    return;
  }
  StartRoutine(FadeInOut(std::move(msg)));
}

// msg is taken by value because the routine outlives the OnTriggerEnter call that built it.
Routine RaceHandler::FadeInOut(std::string msg) {
  // Runs as the GUI's own routine beside this one; the half-second wait below lets it get under
  // way before the player is moved.
  if (GUIHandler* gui = GUIHandler::ins.ptr()) gui->StartRoutine(gui->iFadeInOut());
  co_await Wait(0.5);
  GamePlay* gp = GamePlay::ins.ptr();
  SceneObject* player = gp ? gp->ActivePlayer() : nullptr;
  vSideMissionItem* last = vSideMissionItem::ins.ptr();
  if (player && last && last->playerPos) player->SetPosition(last->playerPos->position());
  co_await Wait(0.5);
  if (GUIHandler* gui = GUIHandler::ins.ptr()) {
    SetShown(gui->gamePlayUI.winSideMission, true);
    if (Text* t = gui->gamePlayUI.txtSideMission.get()) t->SetText(msg);
  }
  // Fetched again, since a pointer taken before the wait may no longer be valid half a second
  // later.
  gp = GamePlay::ins.ptr();
  if (Levels* l = gp ? gp->CurrentLevel() : nullptr) SetShown(l->lvlObj, true);
  if (vSideMissionItem* item = vSideMissionItem::ins.ptr()) SetShown(item->missionObj, false);
}

}  // namespace recess
