#include "app/sound_cues.h"

#include <memory>

#include "level/game_play.h"
#include "platform/audio/audio.h"
#include "platform/audio/music.h"
#include "platform/settings/game_settings.h"
#include "profile/outcomes.h"
#include "ui/gui_handler.h"
#include "world/car_move.h"
#include "world/side_mission_item.h"

namespace recess {

namespace {

struct CueState {
  bool finished = false;  ///< the game's end was shown; the finale plays until another level starts
  ObjectId finishedIn{};  ///< the run that showed it
};

bool GameOverShown() {
  const GUIHandler* gui = GUIHandler::ins.ptr();
  const SceneObject* win = gui ? gui->gamePlayUI.winGameOver.get() : nullptr;
  return win && win->activeInHierarchy();
}

bool RaceRunning() {
  const vSideMissionItem* item = vSideMissionItem::ins.ptr();
  return item && item->sideMissionType == vSideMissionItem::SideMissionType::Race && item->missionObj &&
         item->missionObj->activeInHierarchy();
}

std::string_view LevelMood(GamePlay& gp) {
  if (RaceRunning()) return kMoodRace;
  const Levels* l = gp.CurrentLevel();
  if (!l || l->lvlFun != LevelFunction::Fight) return kMoodSchool;
  // A level against a car (the bus) is a race, not a fight.
  const SceneObject* other = l->levelData.otherObj.get();
  if (other && other->GetComponent<CarMove>()) return kMoodRace;
  return kMoodFight;
}

}  // namespace

void AttachSoundCues(World& world) {
  auto state = std::make_shared<CueState>();
  MusicRules& rules = MusicDirector::Rules(world);
  rules.choose = [&world, state]() -> MusicChoice {
    GamePlay* gp = GamePlay::ins.ptr();
    ObjectId run = gp ? gp->RefId() : ObjectId{};
    if (GameOverShown()) {
      state->finished = true;
      state->finishedIn = run;
    }
    if (gp && run != state->finishedIn) state->finished = false;
    if (state->finished) return {std::string(kMoodFinale), ObjectId{}};  // one run: the menu goes on with it
    if (world.Find("Shop")) return {std::string(kMoodMenu), run};
    if (!gp) return {std::string(kMoodMenu), run};
    return {std::string(LevelMood(*gp)), run};
  };
  rules.volume = [&world, settings = std::shared_ptr<GameSettings>()]() mutable {
    if (!settings) settings = world.Get<GameConfig>().FindSettings(GameConfig::kSettingsName);
    return settings ? settings->MusicVolume : 1.0f;
  };
  world.AddEventListener([](const EngineEvent& e) {
    if (e.kind == EventKind::Sound && e.text == "level_up") {
      SoundPlayer::Effect("Cheer");
    } else if (e.kind == EventKind::LevelOutcome && e.outcome == LevelOutcome::Fail) {
      // The outcome as settled, when the fail window opens: a loss that a win overtook
      // (LevelFailed told, then refused) gets no jingle.
      SoundPlayer::Effect("LevelFail");
    }
  });
  world.Subscribe<CashChanged>([](const CashChanged& c) {
    if (c.amount > 0 && (c.reason == CashReason::PickUp || c.reason == CashReason::Race)) SoundPlayer::Effect("Coin");
  });
}

}  // namespace recess
