// The bundled yard fight (level 5) end to end: the spawner places the first bullies, two more
// waves follow on the level's own timer, every spawned bully stands on the ground, the bot
// beats them all through the real keys, the death handler counts them and the level is won.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "level/game_play.h"
#include "level/global_handler.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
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
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  EnableAutoplay(w);
  Autoplay& bot = w.Get<Autoplay>();

  int counted = 0;
  bool sawSpawner = false;
  int64_t wavesFrom = -1;                 // the frame the waves' timer started (instructions confirmed)
  std::map<size_t, int64_t> reached;      // spawned population -> first frame it was reached
  std::set<std::string> offGround;        // spawned bullies seen anywhere but on the ground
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
    if (GamePlay* gp = GamePlay::ins.ptr()) counted = std::max(counted, gp->currentEnemies);
  }
  ASSERT_TRUE(sawSpawner);
  EXPECT_EQ(bot.levelsWon(), std::vector<int>{5}) << ::testing::PrintToString(bot.steps());
  EXPECT_EQ(counted, 6) << "every kill counted";
  EXPECT_THAT(offGround, ::testing::IsEmpty());

  // Two bullies from the start, two more 8 s after the instructions, two more 8 s later; the
  // beaten ones stay, so the population only grows.
  ASSERT_GE(wavesFrom, 0) << "the waves' timer never started";
  ASSERT_TRUE(reached.count(2) && reached.count(4) && reached.count(6)) << ::testing::PrintToString(reached);
  EXPECT_LT(reached[2], wavesFrom) << "the first bullies are there before the instructions are confirmed";
  EXPECT_NEAR(static_cast<double>(reached[4] - wavesFrom) / 60.0, 8.0, 0.1);
  EXPECT_NEAR(static_cast<double>(reached[6] - wavesFrom) / 60.0, 16.0, 0.1);
  EXPECT_FALSE(reached.count(7)) << "no more than the three waves";

  const auto& steps = bot.steps();
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const std::string& s) {
    return s.find("fighting bully_Pooled") != std::string::npos;
  }));
  EXPECT_GE(GlobalHandler::SavedCash(w), 159) << "the reward was paid";
}

}  // namespace
}  // namespace recess
