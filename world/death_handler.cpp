#include "world/death_handler.h"

#include "level/game_play.h"
#include "platform/packages/minimap.h"
#include "profile/outcomes.h"
#include "ui/gui_handler.h"
#include "world/enemy_cash.h"
#include "world/side_mission_seam.h"

namespace recess {

namespace {
bool NameHas(const SceneObject& o, std::string_view part) { return o.name().find(part) != std::string::npos; }
}  // namespace

void DeathHandler::OnHealthStep() {
  if (currentHealth > 0 || deathHandled_) return;
  deathHandled_ = true;
  if (!Gui()) return;  // no UI to show an outcome: the death changes nothing else either
  // The outcomes are the UI controller's to show, and it outlives this character's body.
  const std::string& tag = gameObject().tag();
  if (tag == "Enemy") {
    EnemyDied();
  } else if (tag == "CompanionAI") {
    world().Emit(LevelFailed{0.5f, FailCause::FriendBeaten});
    world().Destroy(&gameObject(), kCompanionRemoval);
  } else if (tag == "Player") {
    world().Emit(LevelFailed{1.0f, FailCause::PlayerBeaten});
  }
}

void DeathHandler::EnemyDied() {
  SceneObject& me = gameObject();
  if (auto* marker = GetComponent<MapMarker>()) marker->SetMarkerActive(false);
  if (auto* cash = GetComponent<EnemyCashHandler>()) cash->StartRoutine(cash->Init());
  GamePlay* gp = Gp();
  if (NameHas(me, "bully")) {
    if (gp) ++gp->currentEnemies;
  } else {
    world().Destroy(&me, kEnemyRemoval);
  }
  if (NameHas(me, "sidemission")) {
    // The player's own routine, so it lasts as long as the player does.
    if (auto& end = SideMissionSeam::endSideMission.get()) end();
    else world().log().Write("DeathHandler: \"" + me.name() + "\" died with no player to end the side mission");
  }
  Levels* level = gp ? gp->CurrentLevel() : nullptr;
  if (level && gp->currentEnemies == level->levelData.totalEnemies) world().Emit(LevelWon{2.5f});
}

}  // namespace recess
