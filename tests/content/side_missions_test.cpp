// The bundled side missions end to end: sports day's race round the flags (level 16), won by
// the bot sprinting through the real keys and lost when nobody runs, and the rematch in the
// ring (level 17), a side-mission fight whose opponent counts for the level.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "app/input_script.h"
#include "app/level_report.h"
#include "behaviours/arrow.h"
#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/packages/character.h"
#include "player/player_controller.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"
#include "world/race_handler.h"

namespace recess {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

// Each test boots the bundled game on a temporary data folder holding prepared progress, then
// steps it one frame at a time while the bot or a recorded script supplies the input. Race and
// ring content comes and goes during a level, so the tests look at the world after each frame and
// latch what they saw into locals. Values of -1 mean "not seen yet", and most expectations run on
// the latched values once the loop has ended. Game owns the folder and the world, and PlayOne runs
// the frame loop until the level report has a result.
constexpr int kRace = 16, kRematch = 17;
constexpr int kLevels = 18;

// Distance on the ground, with height left out: (0, 0, 0) and (3, 9, 4) are 5 apart. Placement
// checks then don't depend on where a pivot sits vertically.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Goes by name alone. The tests read a change in this answer as the moment when one set of content
// was swapped for another.
bool Shown(World& w, std::string_view name) { return w.Find(name) != nullptr; }

// A game on a fresh folder where `level` is the highest unlocked, so the bot goes straight to it.
struct Game {
  // Declared before the world so that it is destroyed after it: members go in reverse order, and
  // the world runs on this folder.
  TempDir dir;
  std::unique_ptr<World> w;
  LevelReport* report = nullptr;
  explicit Game(int level) {
    // The progress has to be on disk before the game boots, since this is how the chosen level
    // comes to be the highest open one.
    testing::WriteProgress(dir, testing::Progress(kLevels, level));
    w = std::make_unique<World>(testing::In(dir));
    w->log().SetEcho(false);
    // A failed boot leaves `report` null. A constructor can't use ASSERT to stop the test, so each
    // test checks `report` before it touches anything else.
    if (!BootGame(*w, RECESS_CONTENT_DIR)) return;
    report = &w->Get<LevelReport>();
  }
  // Frames until the first level played has its line, looking at each with `probe`.
  void PlayOne(const std::function<void()>& probe, int frames = 60 * 120) {
    // The default limit is 7200 frames, two minutes at 60 frames a second. Running out of frames
    // isn't reported here; callers notice it by the missing result. The probe also runs after the
    // frame that brings the result in.
    for (int f = 0; f < frames && report->results().empty(); ++f) {
      w->Frame();
      probe();
    }
  }
};

TEST(SportsDay, TheBotSprintsThroughEveryFlagBeatsJoToTheLineAndThenWinsTheLevel) {
  Game g(kRace);
  ASSERT_NE(g.report, nullptr);
  World& w = *g.w;
  EnableAutoplay(w);
  Autoplay& bot = w.Get<Autoplay>();

  bool arrowOnFirstFlag = false;
  std::vector<std::string> flagsGone;
  std::vector<std::string> flags = {"Flag1", "Flag2", "Flag3"};
  // A flag counts as passed only if it was there earlier. Without this, all three would count as
  // gone in the first frame, before the course exists.
  std::vector<bool> seen(3, false);
  int cashAtStart = -1, cashAtLine = -1;
  float joFromLine = -1;  // how far Jo still had to go when the player crossed
  std::string message;
  bool yardBack = false, backAtStart = false;
  g.PlayOne([&] {
    // Sampled once, in the first frame with the course present, so that the later difference holds
    // only what the race itself paid.
    if (Shown(w, "Course") && cashAtStart < 0) cashAtStart = GlobalHandler::SavedCash(w);
    if (Arrow* a = Arrow::ins.ptr(); a && a->gameObject().activeInHierarchy() && a->lookAtObject &&
                                     a->lookAtObject->name() == "Flag1")
      arrowOnFirstFlag = true;
    for (size_t i = 0; i < flags.size(); ++i) {
      const bool there = Shown(w, flags[i]);
      if (there) seen[i] = true;
      if (seen[i] && !there && std::find(flagsGone.begin(), flagsGone.end(), flags[i]) == flagsGone.end())
        flagsGone.push_back(flags[i]);
    }
    SceneObject* line = w.Find("FinishLine");
    auto* finish = line ? line->GetComponent<RaceHandler>() : nullptr;
    // Taken in the first frame that reports the finish, so the prize must already be in the saved
    // cash by then. Cash paid later, such as the level's reward, stays out of it.
    if (finish && finish->finished() && cashAtLine < 0) {
      cashAtLine = GlobalHandler::SavedCash(w);
      SceneObject* jo = w.Find("sidemission_racer_Jo");
      // Positive while Jo is still short of the line: Jo at z 5 and the line at z 1 give 4. If Jo
      // can't be found the value stays -1 and the margin check fails.
      if (jo) joFromLine = jo->position().z - line->position().z;  // Jo comes down from the north
    }
    GUIHandler* gui = GUIHandler::ins.ptr();
    if (gui && IsOpen(gui->gamePlayUI.winSideMission) && gui->gamePlayUI.txtSideMission)
      message = gui->gamePlayUI.txtSideMission->text;
    // Waits for the message, the yard's return and the course's removal together, then measures
    // the player's place once. Later frames don't count, because the bot walks on to the coach.
    if (!message.empty() && !yardBack && Shown(w, "Yard") && !Shown(w, "Course")) {
      yardBack = true;
      SceneObject* player = GamePlay::ins->ActivePlayer();
      SceneObject* start = w.Find("JoWaiting");  // beside the start line
      backAtStart = player && start && Flat(player->position(), start->position()) < 4;
    }
  });

  ASSERT_EQ(g.report->results().size(), 1u) << ::testing::PrintToString(bot.steps());
  const LevelResult& r = g.report->results().front();
  EXPECT_EQ(r.level, kRace);
  EXPECT_TRUE(r.won());
  EXPECT_TRUE(arrowOnFirstFlag) << "the arrow points the way at the start";
  EXPECT_EQ(flagsGone, flags) << "every flag passed, in the course's order";
  ASSERT_GE(cashAtStart, 0) << "the race never started";
  EXPECT_EQ(cashAtLine - cashAtStart, 50) << "a race win pays 50";
  // A clear win, not a photo finish: Jo was still a few metres short of the line.
  EXPECT_GT(joFromLine, 3.0f);
  EXPECT_EQ(message, "You beat Jo to the line!\n+50 cash");
  EXPECT_TRUE(backAtStart) << "the race ends with the player back at the start line";
  EXPECT_THAT(bot.script(), HasSubstr(" press shift\n")) << "the bot sprints";
  EXPECT_THAT(bot.steps(), ::testing::Contains(HasSubstr("racing to FinishLine")));
  EXPECT_THAT(bot.steps(), ::testing::Contains(HasSubstr("going to use CoachSpot")))
      << "the level is won at the coach after the race";
  EXPECT_THAT(bot.steps(), ::testing::Not(::testing::Contains(HasSubstr("fighting sidemission_racer_Jo"))));
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  ASSERT_TRUE(gui->gamePlayUI.txtLevelUp);
  // The level's result includes cash won on the way: a window text of "159" needs a result of 209.
  EXPECT_EQ(r.cash, std::stoi(gui->gamePlayUI.txtLevelUp->text) + 50) << "the level's reward and the race's";
}

// The bot's own commands up to the start line, then nobody runs: Jo wins, nothing is paid,
// his message shows, and the level goes on (a lost race is no lost level).
TEST(SportsDay, NobodyRunningLetsJoWinAndTheLevelGoesOn) {
  std::string toTheLine;
  {
    Game g(kRace);
    ASSERT_NE(g.report, nullptr);
    EnableAutoplay(*g.w);
    Autoplay& bot = g.w->Get<Autoplay>();
    for (int f = 0; f < 60 * 60 && !Shown(*g.w, "Course"); ++f) g.w->Frame();
    ASSERT_TRUE(Shown(*g.w, "Course")) << ::testing::PrintToString(bot.steps());
    // Everything the bot gave before it started running.
    std::istringstream in(bot.script());
    for (std::string line; std::getline(in, line) && line.find("shift") == std::string::npos;) toTheLine += line + "\n";
  }
  auto parsed = ParseInputScript(toTheLine, "to the line");
  ASSERT_EQ(parsed.error, "");
  Game g(kRace);
  ASSERT_NE(g.report, nullptr);
  World& w = *g.w;
  w.Get<InputScriptPlayer>().SetScript(std::move(parsed.commands));
  int cashAtStart = -1;
  std::string message;
  bool joCrossed = false;
  int64_t joWonAt = -1;
  for (int f = 0; f < 60 * 90 && message.empty(); ++f) {
    w.Frame();
    if (Shown(w, "Course") && cashAtStart < 0) cashAtStart = GlobalHandler::SavedCash(w);
    SceneObject* line = w.Find("FinishLine");
    SceneObject* jo = w.Find("sidemission_racer_Jo");
    if (line && jo && line->GetComponent<RaceHandler>()->finished()) {
      joCrossed = joCrossed || jo->position().z <= line->position().z + 0.6f;
      if (joWonAt < 0) joWonAt = static_cast<int64_t>(w.time().frameCount());
    }
    GUIHandler* gui = GUIHandler::ins.ptr();
    if (gui && IsOpen(gui->gamePlayUI.winSideMission) && gui->gamePlayUI.txtSideMission)
      message = gui->gamePlayUI.txtSideMission->text;
  }
  ASSERT_GE(cashAtStart, 0) << "the replayed commands start the race";
  EXPECT_TRUE(joCrossed) << "Jo ran the course and crossed the line";
  EXPECT_EQ(message, "Jo got there first.\nBetter luck next time!");
  EXPECT_EQ(GlobalHandler::SavedCash(w), cashAtStart) << "a lost race pays nothing";
  w.RunFrames(60);
  EXPECT_TRUE(Shown(w, "Yard")) << "the level's content is back";
  EXPECT_FALSE(Shown(w, "Course"));
  EXPECT_TRUE(g.report->results().empty()) << "the level is neither won nor lost";
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  EXPECT_FALSE(IsOpen(gui->gamePlayUI.winLevelFail));
  // The finish line goes with the course in the same second as the fade it started: the cover
  // must come down with it, or the player is left before a black screen for good.
  ASSERT_GE(joWonAt, 0);
  EXPECT_FALSE(IsOpen(gui->fadeInOut)) << "the fade is over a second after Jo won";
  w.RunFrames(static_cast<int>(joWonAt + 15 * 60 - static_cast<int64_t>(w.time().frameCount())));
  EXPECT_FALSE(IsOpen(gui->fadeInOut)) << "15 s after Jo won";
  EXPECT_TRUE(IsOpen(gui->gamePlayUI.winSideMission)) << "his message is still there to read";
}

TEST(Rematch, RexMeetsThePlayerInTheRingAndHisDefeatWinsTheLevel) {
  Game g(kRematch);
  ASSERT_NE(g.report, nullptr);
  World& w = *g.w;
  EnableAutoplay(w);
  Autoplay& bot = w.Get<Autoplay>();

  bool rexBeforeTheMission = false, placed = false, putBack = false;
  int64_t fellAt = -1, ringGoneAt = -1;
  Vec3 afterFight{};
  g.PlayOne([&] {
    SceneObject* rex = w.Find("sidemission_bully_Rex");
    // Looked at in every frame, so a single frame with both Rex and the gym present is enough to
    // fail the test, whether the ring is opening or closing.
    if (rex && Shown(w, "Gym")) rexBeforeTheMission = true;
    GamePlay* gp = GamePlay::ins.ptr();
    SceneObject* player = gp ? gp->ActivePlayer() : nullptr;
    // Tried again each frame until it holds once, then left alone, as both fighters leave their
    // corners when the fight starts.
    if (rex && !placed) {
      // The ring's first frame: both in their corners, the gym's content gone.
      SceneObject* mine = w.Find("PlayerCorner");
      SceneObject* his = w.Find("RexCorner");
      placed = player && mine && his && Flat(player->position(), mine->position()) < 0.5f &&
               Flat(rex->position(), his->position()) < 0.5f && !Shown(w, "Gym");
      // Kept as a plain position, so the check after the ring has gone needs no object to look up.
      if (SceneObject* after = w.Find("AfterFight")) afterFight = after->position();
    }
    const auto now = static_cast<int64_t>(w.time().frameCount());
    if (rex && fellAt < 0 && rex->GetComponent<HealthController>()->isDead) fellAt = now;
    // Counts only after Rex has fallen, since the ring is also absent before the mission. The
    // player's place is judged in this same frame, before the bot can walk off.
    if (fellAt >= 0 && ringGoneAt < 0 && !Shown(w, "Ring")) {
      ringGoneAt = now;
      putBack = player && Flat(player->position(), afterFight) < 0.5f;
    }
  });
  ASSERT_EQ(g.report->results().size(), 1u) << ::testing::PrintToString(bot.steps());
  const LevelResult& r = g.report->results().front();
  EXPECT_EQ(r.level, kRematch);
  EXPECT_TRUE(r.won());
  EXPECT_FALSE(rexBeforeTheMission) << "Rex waits in the ring, which opens with the mission";
  EXPECT_TRUE(placed) << "the mission puts the player and Rex in their corners";
  ASSERT_GE(fellAt, 0) << "Rex was beaten";
  EXPECT_EQ(GamePlay::ins->currentEnemies, 1) << "his defeat counted for the level";
  ASSERT_GE(ringGoneAt, 0);
  // Two seconds are 120 frames, and the tolerance of 0.1 s allows 6 frames either way.
  EXPECT_NEAR(static_cast<double>(ringGoneAt - fellAt) / 60.0, 2.0, 0.1) << "the mission ends 2 s after his fall";
  EXPECT_TRUE(putBack) << "the player steps out of the ring";
  EXPECT_THAT(bot.steps(), ::testing::Contains(HasSubstr("action at FightSpot")));
  EXPECT_THAT(bot.steps(), ::testing::Contains(HasSubstr("fighting sidemission_bully_Rex")));
}

}  // namespace
}  // namespace recess
