// The bundled gang at the gate (level 14) while its instruction window is still up: left alone
// for 20 s, fresh or restarted from the pause window, nobody fights, nobody is hurt and the
// level neither wins nor fails. Once the window is confirmed the bot wins it with Max.

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "level/game_play.h"
#include "level/levels.h"
#include "platform/input/input.h"
#include "platform/packages/ai.h"
#include "platform/packages/character.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"

namespace recess {
namespace {

using testing::TempDir;

constexpr int kGate = 14;
constexpr int kFps = 60;

struct Gate {
  TempDir dir;
  std::unique_ptr<World> w;
  std::vector<LevelOutcome> outcomes;
  Gate() {
    testing::WriteProgress(dir, testing::Progress(18, kGate));
    w = std::make_unique<World>(testing::In(dir));
    w->log().SetEcho(false);
    if (!BootGame(*w, RECESS_CONTENT_DIR)) w.reset();
    else w->AddEventListener([this](const EngineEvent& e) {
      if (e.kind == EventKind::LevelOutcome) outcomes.push_back(e.outcome);
    });
  }
  GamePlay* Level() const { return GamePlay::ins.ptr(); }
  // Every fighter of the level's content, shown or not: the gang and the companion.
  std::vector<HealthController*> Fighters() const {
    std::vector<HealthController*> out;
    Levels* l = Level() ? Level()->CurrentLevel() : nullptr;
    SceneObject* content = l ? l->lvlObj.get() : nullptr;
    for (HealthController* h : w->FindComponents<HealthController>(true)) {
      const std::string& tag = h->gameObject().tag();
      if (tag != "Enemy" && tag != "CompanionAI") continue;
      for (SceneObject* o = &h->gameObject(); o; o = o->parent())
        if (o == content) out.push_back(h);
    }
    return out;
  }
  bool WaitsAtInstructions() const {
    GUIHandler* gui = GUIHandler::ins.ptr();
    return gui && IsOpen(gui->gamePlayUI.winInstructions);
  }
};

// 20 s with no input from now on: no outcome, no kill, nobody hurt, the window still up.
void LeftAlone(Gate& g, const char* when) {
  SCOPED_TRACE(when);
  World& w = *g.w;
  GamePlay* gp = g.Level();
  ASSERT_NE(gp, nullptr);
  ASSERT_EQ(gp->levelIndex, kGate);
  const ObjectId level = gp->gameObject().id();
  int hurtAt = -1, killsAt = -1, attackAt = -1;
  for (int f = 0; f < 20 * kFps; ++f) {
    w.Frame();
    ASSERT_TRUE(g.Level() && g.Level()->gameObject().id() == level) << "the level stays, frame " << f;
    if (killsAt < 0 && g.Level()->currentEnemies != 0) killsAt = f;
    for (HealthController* h : g.Fighters()) {
      if (hurtAt < 0 && (h->isDead || h->currentHealth < static_cast<float>(h->maxHealth))) hurtAt = f;
      auto* ai = h->GetComponent<AIController>();
      if (attackAt < 0 && ai && ai->state() == AIState::Attack) attackAt = f;
    }
  }
  EXPECT_THAT(g.outcomes, ::testing::IsEmpty()) << "nothing won or lost";
  EXPECT_EQ(killsAt, -1) << "a bully was counted";
  EXPECT_EQ(hurtAt, -1) << "a fighter was hurt";
  EXPECT_EQ(attackAt, -1) << "someone attacked";
  EXPECT_TRUE(g.WaitsAtInstructions());
  EXPECT_EQ(g.Fighters().size(), 3u) << "two bullies and Max";
}

TEST(GateWait, NobodyFightsBehindTheInstructionsFreshOrRestartedAndTheBotWinsOnceConfirmed) {
  Gate g;
  ASSERT_NE(g.w, nullptr);
  World& w = *g.w;
  Input& input = w.Get<Input>();
  w.Frame();
  input.Click("MainParent/MainMenu/PlayButton");
  w.RunFrames(kFps / 2);
  input.Click("MainParent/LevelSelection/Grid/14");
  for (int f = 0; f < 30 * kFps && !(g.Level() && g.WaitsAtInstructions()); ++f) w.Frame();
  ASSERT_TRUE(g.Level() && g.WaitsAtInstructions()) << "level 14 came up with its instructions";
  LeftAlone(g, "fresh");

  // Confirmed and paused at once, Restart from the pause window: the fresh level waits as well.
  const ObjectId first = g.Level()->gameObject().id();
  input.Click("MainParent/GamePlayPanel/Instructions/OkButton");
  w.RunFrames(kFps);
  input.Press("escape");
  w.Frame();
  input.Release("escape");
  w.RunFrames(kFps / 4);
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_TRUE(gui && IsOpen(gui->gamePlayUI.winPause));
  input.Click("MainParent/GamePlayPanel/Pause/RestartButton");
  for (int f = 0; f < 30 * kFps && !(g.Level() && g.Level()->gameObject().id() != first && g.WaitsAtInstructions());
       ++f)
    w.Frame();
  ASSERT_TRUE(g.Level() && g.Level()->gameObject().id() != first) << "restarted";
  LeftAlone(g, "after Restart");

  // Now a player: the bot confirms the instructions and fights at Max's side.
  EnableAutoplay(w);
  Autoplay& bot = w.Get<Autoplay>();
  bool maxFought = false;
  int kills = 0;
  for (int f = 0; f < 90 * kFps && bot.levelsWon().empty() && bot.levelsLeft().empty(); ++f) {
    w.Frame();
    if (GamePlay* gp = g.Level()) kills = std::max(kills, gp->currentEnemies);
    if (SceneObject* max = w.Find("Max"))
      if (auto* ai = max->GetComponent<AIController>(); ai && ai->state() == AIState::Attack) maxFought = true;
  }
  EXPECT_EQ(bot.levelsWon(), std::vector<int>{kGate}) << ::testing::PrintToString(bot.steps());
  EXPECT_EQ(kills, 2);
  EXPECT_TRUE(maxFought);
  ASSERT_EQ(g.outcomes.size(), 1u);
}

}  // namespace
}  // namespace recess
