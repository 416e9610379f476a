// The bundled gang at the gate (level 14) left during its outcome's wait: the bot's own
// commands up to the moment its last bully falls (or a fight in which the player dies), then
// Escape and a button of the pause window. Home or Restart before the outcome pays nothing,
// unlocks nothing and shows no outcome, in the menu or in the fresh level.

#include <gmock/gmock.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "app/input_script.h"
#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/input/input.h"
#include "platform/packages/character.h"
#include "progress/level_manger.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"

namespace recess {
namespace {

using testing::TempDir;

constexpr int kGate = 14;
constexpr int kLevels = 18;
constexpr int kFps = 60;

// A game on a fresh folder where the gate is the highest unlocked level.
struct Game {
  TempDir dir;
  std::unique_ptr<World> w;
  std::vector<LevelOutcome> outcomes;
  Game() {
    testing::WriteProgress(dir, testing::Progress(kLevels, kGate));
    w = std::make_unique<World>(testing::In(dir));
    w->log().SetEcho(false);
    if (!BootGame(*w, RECESS_CONTENT_DIR)) w.reset();
    else w->AddEventListener([this](const EngineEvent& e) {
      if (e.kind == EventKind::LevelOutcome) outcomes.push_back(e.outcome);
    });
  }
  GamePlay* Level() const { return GamePlay::ins.ptr(); }
  bool LastBullyDown() const {
    GamePlay* gp = Level();
    Levels* l = gp ? gp->CurrentLevel() : nullptr;
    return l && gp->currentEnemies == l->levelData.totalEnemies;
  }
  bool Fighting(const Autoplay& bot) const {
    return !bot.steps().empty() && bot.steps().back().starts_with("fighting");
  }
};

// The bot's commands up to and with frame `last`.
std::string ScriptUpTo(const std::string& script, uint64_t last) {
  std::istringstream in(script);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (std::stoull(line) > last) break;
    out += line + "\n";
  }
  return out;
}

TEST(LeftLevel, HomeOrRestartDuringTheOutcomesWaitPaysUnlocksAndShowsNothing) {
  // Where the bot's own game gets to: the last bully down, and a fight under way.
  uint64_t lastBullyAt = 0, fightingAt = 0;
  std::string script;
  {
    Game g;
    ASSERT_NE(g.w, nullptr);
    EnableAutoplay(*g.w);
    Autoplay& bot = g.w->Get<Autoplay>();
    for (int f = 0; f < 60 * kFps && !lastBullyAt; ++f) {
      g.w->Frame();
      if (!fightingAt && g.Fighting(bot)) fightingAt = g.w->time().frameCount();
      if (g.LastBullyDown()) lastBullyAt = g.w->time().frameCount();
    }
    ASSERT_GT(lastBullyAt, 0u) << ::testing::PrintToString(bot.steps());
    ASSERT_GT(fightingAt, 0u);
    script = bot.script();
  }

  struct Case {
    const char* name;
    bool playerDies;  ///< the player is beaten in the first fight instead
    const char* button;
    bool instructionsAfter;  ///< the fresh level waits at its instructions
  };
  const Case cases[] = {
      {"last bully down, Home", false, "HomeButton", false},
      {"last bully down, Restart", false, "RestartButton", true},
      {"player beaten, Restart", true, "RestartButton", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t cut = (c.playerDies ? fightingAt : lastBullyAt) + 3;
    std::string commands = ScriptUpTo(script, cut);
    commands += std::to_string(cut + 5) + " press escape\n" + std::to_string(cut + 6) + " release escape\n" +
                std::to_string(cut + 20) + " click MainParent/GamePlayPanel/Pause/" + c.button + "\n";
    auto parsed = ParseInputScript(commands, "cut");
    ASSERT_EQ(parsed.error, "");
    Game g;
    ASSERT_NE(g.w, nullptr);
    World& w = *g.w;
    w.Get<InputScriptPlayer>().SetScript(std::move(parsed.commands));
    while (w.time().frameCount() < cut) w.Frame();
    if (c.playerDies) {
      SceneObject* player = g.Level() ? g.Level()->ActivePlayer() : nullptr;
      ASSERT_NE(player, nullptr);
      player->GetComponent<HealthController>()->TakeDamage(1e6f);
    }
    while (w.time().frameCount() < cut + 19) w.Frame();
    GUIHandler* gui = GUIHandler::ins.ptr();
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(IsOpen(gui->gamePlayUI.winPause)) << "Escape paused the level";
    const int cash = GlobalHandler::SavedCash(w);
    const ObjectId level = g.Level()->gameObject().id();
    w.Frame();  // the click
    if (c.instructionsAfter) ASSERT_TRUE(g.Level() && g.Level()->gameObject().id() != level) << "restarted";
    else ASSERT_EQ(w.activeSceneName(), "Menu");
    // Past the outcome's due time (4 s after the last bully, 2.5 s after the player's fall).
    w.RunFrames(6 * kFps);
    EXPECT_THAT(g.outcomes, ::testing::IsEmpty());
    EXPECT_EQ(GlobalHandler::SavedCash(w), cash) << "nothing paid";
    EXPECT_FALSE(IsOpen(gui->gamePlayUI.winLevelUp));
    EXPECT_FALSE(IsOpen(gui->gamePlayUI.winLevelUpRate));
    EXPECT_FALSE(IsOpen(gui->gamePlayUI.winLevelFail));
    // A person shown a level-up would press its Next; nothing may be unlocked by that either.
    if (IsOpen(gui->gamePlayUI.winLevelUp)) {
      w.Get<Input>().Click("MainParent/GamePlayPanel/LevelUp/NextButton");
      w.RunFrames(kFps);
    }
    if (c.instructionsAfter && w.activeSceneName() == "School") {
      EXPECT_EQ(w.activeSceneName(), "School");
      EXPECT_TRUE(IsOpen(gui->gamePlayUI.winInstructions)) << "the fresh level waits at its instructions";
      gui->Home();
      w.RunFrames(kFps);
    }
    EXPECT_EQ(w.activeSceneName(), "Menu");
    LevelManger* progress = LevelManger::ins.ptr();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->Data() && progress->Data()->Levels);
    EXPECT_FALSE(progress->Data()->Levels->at(kGate)) << "level 15 stays locked";
    EXPECT_TRUE(progress->Data()->Levels->at(kGate - 1));
  }
}

}  // namespace
}  // namespace recess
