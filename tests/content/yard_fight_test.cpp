// The bundled yard fight (level 5) end to end: the spawner places the bullies, the bot beats
// them through the real keys, the death handler counts them and the level is won.

#include <gmock/gmock.h>

#include <algorithm>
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

TEST(YardFight, TheBotBeatsTheSpawnedBulliesAndWins) {
  TempDir dir;
  testing::WriteProgress(dir, testing::Progress(15, 5));  // level 5 is the highest open
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  EnableAutoplay(w);
  Autoplay& bot = w.Get<Autoplay>();

  int spawned = 0, counted = 0;
  bool sawSpawner = false;
  for (int frame = 0; frame < 60 * 60 * 4 && bot.levelsWon().empty() && bot.levelsLeft().empty(); ++frame) {
    w.Frame();
    if (SpawnSystem* s = SpawnSystem::ins.ptr()) {
      sawSpawner = true;
      spawned = std::max(spawned, static_cast<int>(s->curEnemies().size()));
    }
    if (GamePlay* gp = GamePlay::ins.ptr()) counted = std::max(counted, gp->currentEnemies);
  }
  ASSERT_TRUE(sawSpawner);
  EXPECT_EQ(spawned, 3) << "the spawner keeps three bullies";
  EXPECT_EQ(bot.levelsWon(), std::vector<int>{5}) << ::testing::PrintToString(bot.steps());
  EXPECT_EQ(counted, 3) << "every kill counted";
  const auto& steps = bot.steps();
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const std::string& s) {
    return s.find("fighting bully_Pooled") != std::string::npos;
  }));
  EXPECT_GE(GlobalHandler::SavedCash(w), 159) << "the reward was paid";
}

}  // namespace
}  // namespace recess
