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

// Level 2 left alone after its instructions: its 90 s run out, the video offer opens, and
// "No thanks" fails the level; the report says it was the time.
TEST(LevelReportOfScript, TimeRunningOutIsReportedAsTimeOut) {
  TempDir dir;
  UnlockAll(dir, testing::kBundledLevels);
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  auto& report = w.Get<LevelReport>();
  std::string script = "10 click MainParent/MainMenu/PlayButton\n20 click MainParent/LevelSelection/Grid/2\n";
  // The instructions come up a few seconds into the level; an early click finds nothing.
  for (int f = 300; f < 900; f += 60) script += std::to_string(f) + " click MainParent/GamePlayPanel/Instructions/OkButton\n";
  auto parsed = ParseInputScript(script, "timeout");
  ASSERT_EQ(parsed.error, "");
  w.Get<InputScriptPlayer>().SetScript(std::move(parsed.commands));
  GUIHandler* gui = nullptr;
  bool offered = false;
  for (int f = 0; f < 60 * 120 && !offered; ++f) {
    w.Frame();
    gui = GUIHandler::ins.ptr();
    offered = gui && IsOpen(gui->gamePlayUI.winWatchVideo);
  }
  ASSERT_TRUE(offered) << "the countdown ran out";
  EXPECT_TRUE(report.results().empty()) << "the offer is not the end yet";
  InputCommand no;
  no.kind = InputCommand::Kind::Click;
  no.name = "MainParent/GamePlayPanel/WatchVideo/NoThanksButton";
  w.Get<InputScriptPlayer>().Queue(no);
  for (int f = 0; f < 60 * 5 && report.results().empty(); ++f) w.Frame();
  ASSERT_EQ(report.results().size(), 1u);
  const LevelResult& r = report.results().front();
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(r.outcome, LevelResult::Outcome::Lost);
  EXPECT_EQ(r.cause, "time out");
  EXPECT_THAT(r.Line(), ::testing::MatchesRegex(R"(level 2: lost \(time out\) in 9[0-9]\.[0-9] s, \+0 cash, balance 0)"));
  w.RunFrames(60);
  EXPECT_TRUE(IsOpen(gui->gamePlayUI.winLevelFail)) << "the fail screen is up";
  std::string why;
  EXPECT_EQ(report.FirstNotWon(5, &why), 1);
  EXPECT_EQ(why, "not reached");
}

// Level 11 with the instructions confirmed and nobody walking: the bus gets to its stop first,
// stops there, and the level fails; the report names the car.
TEST(LevelReportOfScript, TheBusReachingItsStopFirstIsReportedAsCar) {
  TempDir dir;
  UnlockAll(dir, testing::kBundledLevels);
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  auto& report = w.Get<LevelReport>();
  std::string script = "10 click MainParent/MainMenu/PlayButton\n20 click MainParent/LevelSelection/Grid/11\n";
  for (int f = 300; f < 900; f += 60) script += std::to_string(f) + " click MainParent/GamePlayPanel/Instructions/OkButton\n";
  auto parsed = ParseInputScript(script, "bus");
  ASSERT_EQ(parsed.error, "");
  w.Get<InputScriptPlayer>().SetScript(std::move(parsed.commands));
  for (int f = 0; f < 60 * 60 && report.results().empty(); ++f) w.Frame();
  ASSERT_EQ(report.results().size(), 1u);
  const LevelResult& r = report.results().front();
  EXPECT_EQ(r.level, 11);
  EXPECT_EQ(r.outcome, LevelResult::Outcome::Lost);
  EXPECT_EQ(r.cause, "car");
  EXPECT_GT(r.frames, 60u * 20) << "the bus takes its time, enough for a player to get there";
  SceneObject* bus = w.Find("SchoolBus");
  ASSERT_NE(bus, nullptr);
  EXPECT_NEAR(bus->position().x, 14.5f, 1.0f) << "stopped with its front at the stop's zone";
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  w.RunFrames(10);
  EXPECT_TRUE(IsOpen(gui->gamePlayUI.winLevelFail)) << "the fail screen is up";
}

// The yard fight with nobody fighting back: the bullies beat the player, the level fails and
// the report says it was a death.
TEST(LevelReportOfScript, ThePlayerBeatenIsReportedAsDeath) {
  TempDir dir;
  UnlockAll(dir, testing::kBundledLevels);
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  auto& report = w.Get<LevelReport>();
  std::string script = "10 click MainParent/MainMenu/PlayButton\n20 click MainParent/LevelSelection/Grid/5\n";
  for (int f = 300; f < 900; f += 60) script += std::to_string(f) + " click MainParent/GamePlayPanel/Instructions/OkButton\n";
  auto parsed = ParseInputScript(script, "beaten");
  ASSERT_EQ(parsed.error, "");
  w.Get<InputScriptPlayer>().SetScript(std::move(parsed.commands));
  for (int f = 0; f < 60 * 130 && report.results().empty(); ++f) w.Frame();
  ASSERT_EQ(report.results().size(), 1u);
  const LevelResult& r = report.results().front();
  EXPECT_EQ(r.level, 5);
  EXPECT_EQ(r.outcome, LevelResult::Outcome::Lost);
  EXPECT_EQ(r.cause, "death");
  w.RunFrames(10);
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(IsOpen(gui->gamePlayUI.winLevelFail)) << "the fail screen is up";
}

}  // namespace
}  // namespace recess
