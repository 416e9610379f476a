// The bundled level table: together its levels use every kind of level, zone, activity,
// camera and conversation the game has, names mean what the player's zone tests read in them,
// and the bot wins each level the way it was built to be won.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "app/level_report.h"
#include "behaviours/arrow.h"
#include "level/game_play.h"
#include "platform/anim/anim.h"
#include "platform/packages/ai.h"
#include "platform/nrbf/level_data_file.h"
#include "platform/packages/actions.h"
#include "platform/packages/dialogue.h"
#include "platform/packages/minimap.h"
#include "platform/physics/collider.h"
#include "player/player_controller.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/bundled_game.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"
#include "world/car_move.h"
#include "world/door_slider.h"
#include "world/race_handler.h"
#include "world/side_mission_item.h"
#include "world/spawn_system.h"
#include "world/start_dialogue.h"

namespace recess {
namespace {

using testing::TempDir;

const char* kContent = RECESS_CONTENT_DIR;
constexpr int kLevels = testing::kBundledLevels;

bool Has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Whether `o` is `root` or lies somewhere under it.
bool IsBelow(const SceneObject& o, const SceneObject& root) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

// A race a player can run: flags to pass (tagged as the player's zone test reads them) and a
// finish line, both in the mission's objects, which are shown while the level's own content
// is hidden; an opponent there with a route to run; and the record where the finish line
// finds it as the race begins, on an object the race leaves switched on.
bool IsRace(const vSideMissionItem& item, const SceneObject& content) {
  const SceneObject* mission = item.missionObj.get();
  if (!mission || IsBelow(*mission, content) || IsBelow(item.gameObject(), content)) return false;
  int flags = 0;
  for (auto& wp : item.playerWayPoints)
    if (wp && wp->tag() == "RaceWayPoint" && IsBelow(*wp, *mission)) ++flags;
  const SceneObject* racer = item.oponent.get();
  const auto* ai = racer ? racer->GetComponent<AIController>() : nullptr;
  return flags >= 2 && flags == static_cast<int>(item.playerWayPoints.size()) &&
         !mission->GetComponentsInChildren<RaceHandler>(true).empty() && racer && racer->tag() == "Enemy" &&
         IsBelow(*racer, *mission) && ai && ai->waypointArea && !ai->waypointArea->children().empty();
}

// A fight a level counts: an opponent the death handler ends the mission with and counts,
// in the mission's objects, shown while the level's content is hidden.
bool IsSideFight(const vSideMissionItem& item, const SceneObject& content) {
  const SceneObject* mission = item.missionObj.get();
  const SceneObject* opponent = item.oponent.get();
  return mission && opponent && !IsBelow(*mission, content) && IsBelow(*opponent, *mission) &&
         opponent->tag() == "Enemy" && Has(opponent->name(), "sidemission") && Has(opponent->name(), "bully");
}

// `o` and everything below it, shown or not.
void Walk(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (SceneObject* c : o.children()) Walk(*c, out);
}

// Levels 1 to `upto` unlocked, as a player who got that far.
void UnlockUpTo(const TempDir& dir, int upto) {
  nrbf::LevelDataRecord record;
  record.Stars = std::vector<int32_t>(kLevels, 0);
  std::vector<bool> open(kLevels, false);
  for (int i = 0; i < upto; ++i) open[static_cast<size_t>(i)] = true;
  record.Levels = open;
  dir.Write("LevelData.dat", nrbf::WriteLevelData(record));
}

struct School {
  TempDir dir;
  World w{testing::In(dir)};
  GamePlay* gp = nullptr;
  School() {
    w.log().SetEcho(false);
    if (!BootGame(w, kContent)) return;
    w.Frame();
    w.LoadScene("School");
    w.Frame();
    gp = GamePlay::ins.ptr();
  }
};

TEST(LevelTable, TogetherTheLevelsUseEverything) {
  School s;
  ASSERT_NE(s.gp, nullptr);
  const auto& levels = s.gp->levels;
  ASSERT_EQ(levels.size(), static_cast<size_t>(kLevels));
  std::set<std::string> used;
  for (const Levels& l : levels) {
    const auto& d = l.levelData;
    used.insert("function " + std::to_string(static_cast<int>(l.lvlFun)));
    used.insert(l.lvlType == LevelType::_2D ? "2D" : "3D");
    used.insert(l.showInstruction ? "instruction" : "no instruction");
    used.insert(d.isTimeBased ? "timed" : "untimed");
    if (d.isStartCam && d.startingCam && d.OffTime > 0) used.insert("start camera");
    if (d.isCutScene && d.cutScene && d.cutSceneCam) used.insert("cut scene");
    if (d.showDialogue && d.dialogueObject && d.dialogueOponent)
      used.insert(d.startDialogues == DialoguesStart::onStart ? "opening conversation" : "closing conversation");
    if (d.levelUpOnFinishDialogue) used.insert("level up on finish dialogue");
    if (d.levelUpCam) used.insert("level-up camera");
    if (l.lvlInsideObj) used.insert("inside object");
    ASSERT_TRUE(l.lvlObj) << l.name;
    for (Collider* c : l.lvlObj->GetComponentsInChildren<Collider>(true)) {
      if (!c->isTrigger) continue;
      const SceneObject& z = c->gameObject();
      if (z.tag() == "homework") used.insert("homework");
      if (z.tag() == "canteen") used.insert("canteen");
      for (const char* word : {"Car", "sitclass", "study", "InClass", "OutClass"})
        if (Has(z.name(), word)) used.insert(word);
      if (auto* a = z.GetComponent<ActionTrigger>()) used.insert("action " + a->animationClip);
      if (z.GetComponent<DoorSlider>()) used.insert("door");
      if (z.GetComponent<StartDialogue>() && z.GetComponent<ConversationTrigger>()) used.insert("dialogue zone");
      if (auto* car = z.GetComponent<CarMove>(); car && d.otherObj.get() == &z) used.insert("street car");
    }
    std::vector<SceneObject*> inside;
    Walk(*l.lvlObj, inside);
    for (SceneObject* e : inside)
      if (e->tag() == "Enemy" && Has(e->name(), "bully")) used.insert("bullies");
    // Side missions start at an action spot; their record is on the spot or a parent of it.
    for (auto* spot : l.lvlObj->GetComponentsInChildren<ActionTrigger>(true)) {
      auto* item = spot->animationClip == "SideMission" ? spot->gameObject().GetComponentInParent<vSideMissionItem>()
                                                          : nullptr;
      if (!item) continue;
      if (item->sideMissionType == vSideMissionItem::SideMissionType::Race && IsRace(*item, *l.lvlObj))
        used.insert("race");
      if (item->sideMissionType == vSideMissionItem::SideMissionType::Fight && IsSideFight(*item, *l.lvlObj))
        used.insert("side-mission fight");
    }
    // Waves: the level's spawner and its own timer calling for more at two moments or more.
    for (auto* spawner : l.lvlObj->GetComponentsInChildren<SpawnSystem>(true)) {
      std::set<float> waves;
      for (auto* events : l.lvlObj->GetComponentsInChildren<DelayedEvents>(true))
        for (auto& e : events->events)
          for (auto& a : e.actions)
            if (a.operation == "IncreaseWave" && a.target.get() == &spawner->gameObject()) waves.insert(e.delay);
      if (!spawner->enemyPrefab.empty() && waves.size() >= 2) used.insert("spawner waves");
    }
  }
  for (const char* want :
       {"function 0", "function 1", "function 2", "function 3", "function 4", "2D", "3D", "instruction",
        "no instruction", "timed", "untimed", "start camera", "cut scene", "opening conversation",
        "closing conversation", "level up on finish dialogue", "level-up camera", "inside object", "homework",
        "canteen", "Car", "sitclass", "study", "InClass", "OutClass", "action Talk", "action Idle", "action Sad",
        "action Clean", "action Painting", "bullies", "door", "dialogue zone", "street car", "race",
        "side-mission fight", "spawner waves"})
    EXPECT_TRUE(used.count(want)) << want;

  // The race's guide arrow rides with the player, so it is there whenever a race starts.
  SceneObject* student = s.gp->players.front().get();
  ASSERT_NE(student, nullptr);
  EXPECT_EQ(student->GetComponentsInChildren<Arrow>(true).size(), 1u);

  // The last level is the painting that ends the game: one painting per map target, a finished
  // picture for each on the player, and the finishing scene's object.
  const Levels& last = levels.back();
  int spots = 0;
  for (auto* a : last.lvlObj->GetComponentsInChildren<ActionTrigger>(true))
    if (a->animationClip == "Painting") ++spots;
  EXPECT_EQ(spots, static_cast<int>(last.levelData.lookAtObj.size()));
  EXPECT_GE(spots, 2);
  EXPECT_TRUE(last.levelData.otherObj);
  auto* player = s.gp->players.front()->GetComponent<PlayerController>();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->paingObj.size(), last.levelData.lookAtObj.size());
  for (auto& p : player->paingObj) EXPECT_TRUE(p) << "every finished painting is in the scene";
}

// A name the player's zone tests read means that zone: only trigger zones carry the words, and
// only the enemies that count for a level say "bully".
TEST(LevelTable, NamesMeanWhatTheZoneTestsReadInThem) {
  School s;
  ASSERT_NE(s.gp, nullptr);
  std::vector<SceneObject*> all;
  for (SceneObject* root : s.w.Roots()) Walk(*root, all);
  ASSERT_GT(all.size(), 100u);
  for (SceneObject* o : all) {
    bool zone = false;
    for (Collider* c : o->GetComponents<Collider>()) zone = zone || c->isTrigger;
    for (const char* word : {"Car", "sitclass", "study", "InClass", "OutClass"})
      EXPECT_TRUE(zone || !Has(o->name(), word)) << o->name() << " reads as a \"" << word << "\" zone";
    EXPECT_TRUE(!Has(o->name(), "bully") || o->tag() == "Enemy") << o->name();
    EXPECT_TRUE(o->tag() != "Enemy" || Has(o->name(), "sidemission") || Has(o->name(), "bully")) << o->name();
  }
}

// Plays from `from` with the bot, noting what happened on the way with `probe` after every frame.
struct BotRun {
  TempDir dir;
  std::unique_ptr<World> w;
  std::set<std::string> seen;
  std::vector<LevelResult> results;
  std::vector<std::string> steps;

  void Play(int from, const std::function<void(World&, int level, std::set<std::string>&)>& probe) {
    UnlockUpTo(dir, from);
    w = std::make_unique<World>(testing::In(dir));
    w->log().SetEcho(false);
    ASSERT_TRUE(BootGame(*w, kContent));
    auto& report = w->Get<LevelReport>();
    AutoplayOptions o;
    o.levelBudget = 130;
    EnableAutoplay(*w, o);
    for (int f = 0; f < 60 * 60 * 20 && !AutoplayFinished(*w); ++f) {
      w->Frame();
      if (GamePlay* gp = GamePlay::ins.ptr()) probe(*w, gp->levelIndex, seen);
    }
    results = report.results();
    steps = w->Get<Autoplay>().steps();
  }
};

bool Active(World& w, std::string_view name) { return w.Find(name) != nullptr; }

TEST(LevelsPlayed, FromSixOnEachLevelIsWonTheWayItWasBuilt) {
  BotRun run;
  run.Play(6, [](World& w, int level, std::set<std::string>& seen) {
    GamePlay* gp = GamePlay::ins.ptr();
    SceneObject* player = gp->ActivePlayer();
    auto at = [&](const char* fact) { seen.insert(std::to_string(level) + " " + fact); };
    if (Active(w, "SamTalking") && Active(w, "Conversation")) at("closing conversation");
    if (SceneObject* t = w.Find("teacher_MsReed"))
      if (auto* a = t->GetComponent<Animator>(); a && a->GetBool("isTalk")) at("teacher talks");
    if (Active(w, "CorridorCam")) at("level-up camera");
    if (player && player->position().x > 90 && Active(w, "SeatTarget")) {
      auto* m = w.Find("SeatTarget")->GetComponent<MapMarker>();
      if (m && m->isActive) at("in class, next target shown");
    }
    if (Active(w, "Broom") && Active(w, "Janitor")) at("broom and janitor");
    if (Active(w, "YardCam")) at("start camera");
    if (level == 10 && player && player->activeInHierarchy() && player->position().x < 50) at("out of class");
    if (Active(w, "StageCam")) at("cut scene");
    if (Active(w, "LibrarianTalking") && Active(w, "Conversation")) at("closing conversation");
    if (SceneObject* bus = w.Find("SchoolBus")) {
      auto* car = bus->GetComponent<CarMove>();
      if (car && car->isMoving()) at("bus driving");
      if (car && !car->enabled() && bus->position().x < 0) at("bus stopped short of the stop");
    }
    if (SceneObject* leaf = w.Find("LeafL"))
      if (auto* a = leaf->GetComponent<Animator>(); a && a->currentState() == "Open") at("door open");
    if (SceneObject* zone = w.Find("NewKidTalkZone"))
      if (auto* c = zone->GetComponent<Conversation>(); c && c->isRunning()) at("conversation zone");
    if (SceneObject* max = w.Find("Max"))
      if (auto* ai = max->GetComponent<AIController>(); ai && ai->state() == AIState::Attack) at("companion fights");
  });
  std::vector<int> won, all;
  for (auto& r : run.results)
    if (r.won()) won.push_back(r.level);
  for (int level = 6; level <= kLevels; ++level) all.push_back(level);
  EXPECT_EQ(won, all) << ::testing::PrintToString(run.steps);
  for (const char* fact : {"6 closing conversation", "7 teacher talks", "7 level-up camera",
                           "8 in class, next target shown", "9 broom and janitor", "10 start camera",
                           "10 out of class", "11 bus driving", "11 bus stopped short of the stop", "12 cut scene",
                           "12 door open", "13 closing conversation", "14 companion fights"})
    EXPECT_TRUE(run.seen.count(fact)) << fact << "\n" << ::testing::PrintToString(run.seen);
  EXPECT_FALSE(run.seen.count("6 level-up camera")) << "only the levels that name it use it";
}

// The conversation zone by the canteen: walking into it starts the talk, its end wins.
TEST(LevelsPlayed, TheNewKidIsWonByTheConversationZone) {
  BotRun run;
  run.Play(15, [](World& w, int level, std::set<std::string>& seen) {
    if (SceneObject* zone = w.Find("NewKidTalkZone"))
      if (auto* c = zone->GetComponent<Conversation>(); c && c->isRunning()) seen.insert(std::to_string(level) + " talk");
  });
  ASSERT_GE(run.results.size(), 1u) << ::testing::PrintToString(run.steps);
  EXPECT_EQ(run.results[0].level, 15);
  EXPECT_TRUE(run.results[0].won());
  EXPECT_TRUE(run.seen.count("15 talk"));
}

TEST(LevelsPlayed, TheMuralFinishesTheGame) {
  BotRun run;
  std::vector<std::string> order;
  run.Play(kLevels, [&](World& w, int, std::set<std::string>& seen) {
    for (const char* p : {"Painting1", "Painting2", "Painting3"})
      if (Active(w, p) && seen.insert(p).second) order.push_back(p);
    if (Active(w, "Finale")) seen.insert("finale");
    if (GUIHandler* gui = GUIHandler::ins.ptr(); gui && IsOpen(gui->gamePlayUI.winGameOver))
      seen.insert("game over");
  });
  EXPECT_EQ(order, (std::vector<std::string>{"Painting1", "Painting2", "Painting3"}));
  EXPECT_TRUE(run.seen.count("finale"));
  EXPECT_TRUE(run.seen.count("game over"));
  ASSERT_EQ(run.results.size(), 1u) << ::testing::PrintToString(run.steps);
  EXPECT_EQ(run.results[0].level, kLevels);
  EXPECT_EQ(run.results[0].outcome, LevelResult::Outcome::Finished);
  EXPECT_THAT(run.results[0].Line(), ::testing::StartsWith("level " + std::to_string(kLevels) + ": finished in "));
  EXPECT_EQ(PlayerController::painting.get(), 0) << "the count starts over after the last painting";
  EXPECT_THAT(run.steps, ::testing::Contains(::testing::HasSubstr("finished the game: Home")));
  EXPECT_THAT(run.steps.back(), ::testing::HasSubstr("every level played"));
}

}  // namespace
}  // namespace recess
