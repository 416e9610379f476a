// The bundled yard fight (level 5) end to end: the spawner places the first bullies as play
// starts (the instructions confirmed, never while they are still up), two more waves follow on
// the level's own timer, every spawned bully stands on the ground, the bot
// beats them all through the real keys, the death handler counts them and the level is won;
// with little health left the bot keeps away until it has recovered.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "app/trouble_lines.h"
#include "level/game_play.h"
#include "profile/global_handler.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "platform/packages/character.h"
#include "ui/gui_handler.h"
#include "world/death_handler.h"
#include "world/spawn_system.h"

namespace recess {
namespace {

using testing::TempDir;

TEST(YardFight, WavesOfSpawnedBulliesStandOnTheGroundAndTheBotBeatsThemAll) {
  TempDir dir;
  testing::WriteProgress(dir, testing::Progress(18, 5));  // level 5 is the highest open
  World w(testing::In(dir));
  w.log().SetEcho(false);
  TroubleWatch trouble(w.log());
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  EnableAutoplay(w);
  Autoplay& bot = w.Get<Autoplay>();

  int counted = 0;
  bool sawSpawner = false;
  int64_t wavesFrom = -1;                 // the frame the waves' timer started (instructions confirmed)
  std::map<size_t, int64_t> reached;      // spawned population -> first frame it was reached
  std::set<std::string> offGround;        // spawned bullies seen anywhere but on the ground
  int64_t bullyUnderInstructions = -1;    // the first frame a bully stood in the yard behind the instructions
  for (int frame = 0; frame < 60 * 60 * 4 && bot.levelsWon().empty() && bot.levelsLeft().empty(); ++frame) {
    w.Frame();
    const auto now = static_cast<int64_t>(w.time().frameCount());
    if (SceneObject* waves = w.Find("Waves"); waves && wavesFrom < 0) wavesFrom = now;
    if (SpawnSystem::ins.ptr()) sawSpawner = true;
    size_t spawned = 0;
    for (SceneObject* e : w.FindAllWithTag("Enemy")) {
      if (e->name().find("_Pooled") == std::string::npos) continue;
      ++spawned;
      // The template's pivot is at its feet: feet on the yard's ground, alive or beaten.
      if (std::abs(e->position().y) > 1e-3f) offGround.insert(e->name() + " at " + std::to_string(e->position().y));
    }
    reached.emplace(spawned, now);
    if (GUIHandler* gui = GUIHandler::ins.ptr(); gui && spawned > 0 && bullyUnderInstructions < 0) {
      SceneObject* window = gui->gamePlayUI.winInstructions.get();
      if (window && window->activeInHierarchy()) bullyUnderInstructions = now;
    }
    if (GamePlay* gp = GamePlay::ins.ptr()) counted = std::max(counted, gp->currentEnemies);
  }
  ASSERT_TRUE(sawSpawner);
  EXPECT_EQ(bot.levelsWon(), std::vector<int>{5}) << ::testing::PrintToString(bot.steps());
  EXPECT_EQ(counted, 6) << "every kill counted";
  EXPECT_THAT(offGround, ::testing::IsEmpty());

  // Two bullies as the instructions are confirmed, two more 8 s later, two more 8 s after that;
  // the beaten ones stay, so the population only grows.
  ASSERT_GE(wavesFrom, 0) << "the waves' timer never started";
  ASSERT_TRUE(reached.count(2) && reached.count(4) && reached.count(6)) << ::testing::PrintToString(reached);
  const int64_t firstBully = std::min(reached.count(1) ? reached[1] : reached[2], reached[2]);
  EXPECT_GE(firstBully, wavesFrom) << "a bully was in the yard before play started";
  EXPECT_LE(reached[2] - wavesFrom, 1) << "the first two come as play starts";
  EXPECT_EQ(bullyUnderInstructions, -1) << "a bully stood in the yard while the instructions were up";
  EXPECT_NEAR(static_cast<double>(reached[4] - wavesFrom) / 60.0, 8.0, 0.1);
  EXPECT_NEAR(static_cast<double>(reached[6] - wavesFrom) / 60.0, 16.0, 0.1);
  EXPECT_FALSE(reached.count(7)) << "no more than the three waves";

  const auto& steps = bot.steps();
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const std::string& s) {
    return s.find("fighting bully_Pooled") != std::string::npos;
  }));
  EXPECT_GE(GlobalHandler::SavedCash(w), 159) << "the reward was paid";
  // The player walks into the spawner's volume before the spawner has started: the sphere is
  // there all the same, and nothing says otherwise.
  EXPECT_THAT(trouble.lines(), ::testing::IsEmpty());
}

// A hard blow early in the fight: the bot gets away from the bullies, waits for the health to
// come back, and only then fights on; the level is still won.
TEST(YardFight, WithLittleHealthLeftTheBotBacksOffRecoversAndFightsOn) {
  TempDir dir;
  testing::WriteProgress(dir, testing::Progress(18, 5));
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  EnableAutoplay(w);
  Autoplay& bot = w.Get<Autoplay>();

  bool hit = false, clear = false;
  float lowest = 100, atFightingOn = -1;
  size_t stepsAtHit = 0;
  for (int frame = 0; frame < 60 * 60 * 4 && bot.levelsWon().empty() && bot.levelsLeft().empty(); ++frame) {
    w.Frame();
    GamePlay* gp = GamePlay::ins.ptr();
    SceneObject* player = gp ? gp->ActivePlayer() : nullptr;
    auto* health = player ? player->GetComponent<HealthController>() : nullptr;
    if (!health) continue;
    float nearest = 1e9f;
    for (SceneObject* e : w.FindAllWithTag("Enemy")) {
      auto* h = e->GetComponent<HealthController>();
      if (h && !h->isDead) nearest = std::min(nearest, std::hypot(e->position().x - player->position().x,
                                                                  e->position().z - player->position().z));
    }
    const bool fighting = !bot.steps().empty() && bot.steps().back().starts_with("fighting bully");
    if (!hit && fighting && nearest < 1.5f) {
      health->TakeDamage(75);
      hit = true;
      stepsAtHit = bot.steps().size();
    }
    if (!hit) continue;
    lowest = std::min(lowest, health->currentHealth);
    const auto& steps = bot.steps();
    auto since = [&](const char* what) {
      return std::any_of(steps.begin() + static_cast<long>(stepsAtHit), steps.end(),
                         [what](const std::string& s) { return s.starts_with(what); });
    };
    const bool fightingOn = since("fighting on");
    if (since("backing off") && !fightingOn && nearest > 8) clear = true;  // out of the bullies' sight
    if (fightingOn && atFightingOn < 0) atFightingOn = health->currentHealth;
  }
  ASSERT_TRUE(hit) << "the bot never came close to a bully";
  EXPECT_EQ(bot.levelsWon(), std::vector<int>{5}) << ::testing::PrintToString(bot.steps());
  const auto& steps = bot.steps();
  EXPECT_TRUE(std::any_of(steps.begin() + static_cast<long>(stepsAtHit), steps.end(),
                          [](const std::string& s) { return s.starts_with("backing off to recover"); }))
      << ::testing::PrintToString(steps);
  EXPECT_TRUE(clear) << "it got well away from them";
  EXPECT_GE(atFightingOn, 70.0f) << "it fights on once the health is back";
  EXPECT_GT(lowest, 15.0f) << "it took next to nothing more while low";
}

}  // namespace
}  // namespace recess
