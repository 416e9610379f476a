// The bundled game seen through the runner's report: the bot's commands are an input script
// that replays the same game, and a level lost to its countdown is reported as a time out.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/boot.h"
#include "app/input_script.h"
#include "app/level_report.h"
#include "platform/nrbf/level_data_file.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/bundled_game.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"

namespace recess {
namespace {

using testing::TempDir;

const char* kContent = RECESS_CONTENT_DIR;

std::vector<std::string> Lines(const LevelReport& r) {
  std::vector<std::string> out;
  for (auto& l : r.results()) out.push_back(l.Line());
  return out;
}

// Every level unlocked, as after playing them all.
void UnlockAll(const TempDir& dir, int levels) {
  nrbf::LevelDataRecord record;
  record.Stars = std::vector<int32_t>(static_cast<size_t>(levels), 0);
  record.Levels = std::vector<bool>(static_cast<size_t>(levels), true);
  dir.Write("LevelData.dat", nrbf::WriteLevelData(record));
}

// What the bot did, given back as a script to a game without the bot, plays the same levels
// to the same ends, frame for frame: the bot acts through nothing but the input module.
TEST(AutoplayScript, ReplaysToTheSameLevelLines) {
  TempDir first, second;
  std::string script;
  std::vector<std::string> played;
  uint64_t frames = 0;
  {
    World w(testing::In(first));
    w.log().SetEcho(false);
    ASSERT_TRUE(BootGame(w, kContent));
    auto& report = w.Get<LevelReport>();
    AutoplayOptions o;
    o.levelBudget = 130;
    EnableAutoplay(w, o);
    // Three levels are enough to go through menus, instructions, zones and a conversation.
    while (report.results().size() < 3 && w.time().frameCount() < 60 * 600) w.Frame();
    frames = w.time().frameCount();
    played = Lines(report);
    script = w.Get<Autoplay>().script();
  }
  ASSERT_EQ(played.size(), 3u);
  EXPECT_THAT(script, ::testing::HasSubstr(" click MainParent/MainMenu/PlayButton\n"));
  EXPECT_THAT(script, ::testing::HasSubstr(" press up\n"));
  auto parsed = ParseInputScript(script, "bot");
  ASSERT_EQ(parsed.error, "");

  World w(testing::In(second));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  auto& report = w.Get<LevelReport>();
  w.Get<InputScriptPlayer>().SetScript(std::move(parsed.commands));
  while (w.time().frameCount() < frames) w.Frame();
  EXPECT_EQ(Lines(report), played);
  EXPECT_FALSE(w.log().Contains("no active button")) << "every click found its button";
}

// A level started from the menu, its instructions confirmed, then left alone: each loses in
// its own way, and the report names the cause.
struct LeftAlone {
  const char* name;
  int level;
  const char* cause;
  int waitSeconds;       ///< for the level to end
  bool offersMoreTime;   ///< the countdown ran out: the video offer opens first, and is turned down
  const char* line;      ///< the report's line for it
  uint64_t leastFrames;  ///< the end comes no sooner, so a player has the time to act
  const char* rests = nullptr;  ///< an object that has stopped where it should by then
  float restsAtX = 0;
};
void PrintTo(const LeftAlone& c, std::ostream* os) { *os << c.name; }

class LevelReportOfScript : public ::testing::TestWithParam<LeftAlone> {};

TEST_P(LevelReportOfScript, ALevelLeftAloneIsLostAndItsCauseReported) {
  const LeftAlone& c = GetParam();
  TempDir dir;
  UnlockAll(dir, testing::kBundledLevels);
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  auto& report = w.Get<LevelReport>();
  std::string script = "10 click MainParent/MainMenu/PlayButton\n20 click MainParent/LevelSelection/Grid/" +
                       std::to_string(c.level) + "\n";
  // The instructions come up a few seconds into the level; an early click finds nothing.
  for (int f = 300; f < 900; f += 60)
    script += std::to_string(f) + " click MainParent/GamePlayPanel/Instructions/OkButton\n";
  auto parsed = ParseInputScript(script, c.name);
  ASSERT_EQ(parsed.error, "");
  w.Get<InputScriptPlayer>().SetScript(std::move(parsed.commands));

  bool offered = false;
  for (int f = 0; f < 60 * c.waitSeconds && report.results().empty(); ++f) {
    w.Frame();
    GUIHandler* gui = GUIHandler::ins.ptr();
    if (offered || !gui || !IsOpen(gui->gamePlayUI.winWatchVideo)) continue;
    offered = true;
    EXPECT_TRUE(report.results().empty()) << "the offer is not the end yet";
    InputCommand no;
    no.kind = InputCommand::Kind::Click;
    no.name = "MainParent/GamePlayPanel/WatchVideo/NoThanksButton";
    w.Get<InputScriptPlayer>().Queue(no);
  }
  EXPECT_EQ(offered, c.offersMoreTime);
  ASSERT_EQ(report.results().size(), 1u);
  const LevelResult& r = report.results().front();
  EXPECT_EQ(r.level, c.level);
  EXPECT_EQ(r.outcome, LevelResult::Outcome::Lost);
  EXPECT_EQ(r.cause, c.cause);
  EXPECT_THAT(r.Line(), ::testing::MatchesRegex(c.line));
  EXPECT_GE(r.frames, c.leastFrames);
  std::string why;
  EXPECT_EQ(report.FirstNotWon(5, &why), 1);
  EXPECT_EQ(why, "not reached");

  w.RunFrames(10);
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(IsOpen(gui->gamePlayUI.winLevelFail)) << "the fail screen is up";
  if (c.rests) {
    SceneObject* o = w.Find(c.rests);
    ASSERT_NE(o, nullptr) << c.rests;
    EXPECT_NEAR(o->position().x, c.restsAtX, 1.0f) << c.rests << " stopped at its place";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelReportOfScript,
    ::testing::Values(
        // Level 2's 90 s run out.
        LeftAlone{"TimeOut", 2, "time out", 120, true,
                  R"(level 2: lost \(time out\) in 9[0-9]\.[0-9] s, \+0 cash, balance 0)", 60u * 90},
        // Level 11: the bus gets to its stop first and stops there, its front at the stop's zone.
        LeftAlone{"BusAtItsStop", 11, "car", 60, false,
                  R"(level 11: lost \(car\) in [0-9]+\.[0-9] s, \+0 cash, balance 0)", 60u * 20, "SchoolBus", 14.5f},
        // The yard fight with nobody fighting back: the bullies beat the player.
        LeftAlone{"BeatenInTheYard", 5, "death", 130, false,
                  R"(level 5: lost \(death\) in [0-9]+\.[0-9] s, \+0 cash, balance 0)", 60u * 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace recess
