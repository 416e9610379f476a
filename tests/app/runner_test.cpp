// The headless runner as a person sees it: one line per level, a summary, the exit code, and
// a bot run that leaves nobody's saves behind.

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/nrbf/level_data_file.h"
#include "tests/support/bundled_game.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

using recess::testing::Outcome;
using recess::testing::RecessCommand;
using recess::testing::RunShell;
using recess::testing::Streams;
using recess::testing::TempDir;
using ::testing::ContainsRegex;
using ::testing::MatchesRegex;

struct RunResult {
  int code = -1;
  std::vector<std::string> lines;  // standard output only
};

// Runs the game with HOME and TMPDIR inside `sandbox` and no data folder in the environment.
RunResult Recess(const std::filesystem::path& sandbox, const std::string& args) {
  std::filesystem::create_directories(sandbox / "home");
  std::filesystem::create_directories(sandbox / "tmp");
  std::string cmd = "env -u RECESS_DATA_DIR -u XDG_DATA_HOME HOME=" + (sandbox / "home").string() +
                    " TMPDIR=" + (sandbox / "tmp").string() + " " + RecessCommand(args);
  const Outcome run = RunShell(cmd, Streams::kStdoutOnly);
  RunResult r;
  r.code = run.code;
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) r.lines.push_back(line);
  return r;
}

bool Empty(const std::filesystem::path& dir) {
  return std::filesystem::is_directory(dir) && std::filesystem::is_empty(dir);
}

const char* kLevelLine = R"(level [0-9]+: (won|finished|lost \((time out|death|companion died|car|failed)\)|left|unfinished) in [0-9]+\.[0-9] s, [+-][0-9]+ cash, balance [0-9]+)";
const char* kSummary = R"(autoplay: [0-9]+ of [0-9]+ levels won, [0-9]+\.[0-9] s of game time in [0-9]+\.[0-9]+ s: [0-9]+x real time)";

// The bot plays to the end on a folder of its own: one line per level, the summary, and exit
// 0 only when every level was won (3 after naming the first one that was not).
TEST(Runner, BotRunReportsEveryLevelAndRemovesItsDataFolder) {
  TempDir sandbox;
  RunResult r = Recess(sandbox.path(), "--headless");
  ASSERT_TRUE(r.code == 0 || r.code == 3) << ::testing::PrintToString(r.lines);
  std::vector<std::string> levels;
  int won = 0;
  for (auto& l : r.lines) {
    if (!l.starts_with("level ")) continue;
    EXPECT_THAT(l, MatchesRegex(kLevelLine));
    levels.push_back(l);
    if (l.find(": won") != std::string::npos || l.find(": finished") != std::string::npos) ++won;
  }
  ASSERT_FALSE(levels.empty());
  EXPECT_THAT(levels.front(), ::testing::StartsWith("level 1: won in "));
  // Balances add up line by line from a fresh profile, the shop's lines included.
  long balance = 0;
  int shopped = 0;
  for (auto& l : r.lines) {
    if (!l.starts_with("level ") && !l.starts_with("shop: ")) continue;
    if (l.starts_with("shop: ")) {
      EXPECT_THAT(l, MatchesRegex(R"(shop: -[0-9]+ cash, balance [0-9]+)"));
      ++shopped;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(l, m, std::regex(R"(([+-][0-9]+) cash, balance ([0-9]+))")));
    balance += std::stol(m[1]);
    EXPECT_EQ(balance, std::stol(m[2])) << l;
  }
  EXPECT_EQ(shopped, 1) << "the bot buys one thing once it can";
  const bool notWon = std::any_of(r.lines.begin(), r.lines.end(),
                                  [](const std::string& l) { return l.find(" not won: ") != std::string::npos; });
  ASSERT_GE(r.lines.size(), 1u);
  std::string summaryLine;
  for (auto& l : r.lines)
    if (l.starts_with("autoplay: ") && l.find("levels won") != std::string::npos) summaryLine = l;
  EXPECT_THAT(summaryLine, MatchesRegex(kSummary));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(summaryLine, m, std::regex(R"(([0-9]+) of ([0-9]+) levels won)")));
  const bool all = m[1] == m[2];
  EXPECT_EQ(r.code, all ? 0 : 3);
  EXPECT_EQ(notWon, !all) << "a run that is not all won names the first level it could not win";
  if (!all) {
    EXPECT_THAT(r.lines.back(), ContainsRegex(R"(^autoplay: level [0-9]+ not won: .+)"));
  }

  EXPECT_TRUE(Empty(sandbox.path() / "tmp")) << "the bot's own data folder is removed at exit";
  EXPECT_TRUE(Empty(sandbox.path() / "home")) << "nobody's saves are touched";
}

// From a fresh folder the bot wins every level in order and exits 0; the folder then has every
// level unlocked, and a second run on it starts from that progress: the last level only.
TEST(Runner, FreshFolderEveryLevelWonThenASecondRunResumes) {
  TempDir sandbox;
  TempDir data;
  const int n = recess::testing::kBundledLevels;
  RunResult first = Recess(sandbox.path(), "--headless --data-dir " + data.path().string());
  EXPECT_EQ(first.code, 0) << ::testing::PrintToString(first.lines);
  std::vector<std::string> levels;
  for (auto& l : first.lines)
    if (l.starts_with("level ")) levels.push_back(l.substr(0, l.find(':')));
  std::vector<std::string> want;
  for (int i = 1; i <= n; ++i) want.push_back("level " + std::to_string(i));
  EXPECT_EQ(levels, want);
  auto progress = recess::nrbf::ReadLevelData(data.Read("LevelData.dat"));
  ASSERT_TRUE(progress && progress.record->Levels);
  EXPECT_EQ(*progress.record->Levels, std::vector<bool>(static_cast<size_t>(n), true));

  RunResult second = Recess(sandbox.path(), "--headless --data-dir " + data.path().string());
  EXPECT_EQ(second.code, 0) << ::testing::PrintToString(second.lines);
  std::vector<std::string> played;
  for (auto& l : second.lines)
    if (l.starts_with("level ")) played.push_back(l);
  ASSERT_EQ(played.size(), 1u) << ::testing::PrintToString(second.lines);
  EXPECT_THAT(played.front(), ::testing::StartsWith("level " + std::to_string(n) + ": finished"));
}

// A run cut short by --frames is not judged: exit 0, with the lines of what was played.
TEST(Runner, FramesStopAnUnjudgedRun) {
  TempDir sandbox;
  RunResult r = Recess(sandbox.path(), "--headless --frames 1500");
  EXPECT_EQ(r.code, 0);
  ASSERT_GE(r.lines.size(), 2u) << ::testing::PrintToString(r.lines);
  EXPECT_THAT(r.lines, ::testing::Contains(MatchesRegex("level 1: won in .*")));
  EXPECT_THAT(r.lines.back(), MatchesRegex(kSummary));
  EXPECT_TRUE(Empty(sandbox.path() / "tmp"));
}

// A scripted run uses the data folder it is given and keeps it.
TEST(Runner, ScriptedRunKeepsItsDataFolder) {
  TempDir sandbox;
  TempDir data;
  sandbox.Write("script.txt", "5 click MainParent/MainMenu/PlayButton\n");
  RunResult r = Recess(sandbox.path(), "--headless --frames 30 --data-dir " + data.path().string() + " --input " +
                                     (sandbox.path() / "script.txt").string());
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.lines, ::testing::Contains(MatchesRegex(R"(run: 0 of [0-9]+ levels won, .*)")));
  EXPECT_TRUE(std::filesystem::exists(data.path() / "LevelData.dat"));
  EXPECT_TRUE(Empty(sandbox.path() / "home"));
}

// On a folder whose progress has every level unlocked, the bot picks up at the last level:
// finishing it finishes the game, and the levels won before count.
TEST(Runner, BotStartsFromTheSavedProgress) {
  TempDir sandbox;
  TempDir data;
  recess::nrbf::LevelDataRecord record;
  const int n = recess::testing::kBundledLevels;
  record.Stars = std::vector<int32_t>(n, 0);
  record.Levels = std::vector<bool>(n, true);
  data.Write("LevelData.dat", recess::nrbf::WriteLevelData(record));
  RunResult r = Recess(sandbox.path(), "--headless --data-dir " + data.path().string());
  EXPECT_EQ(r.code, 0) << ::testing::PrintToString(r.lines);
  ASSERT_EQ(r.lines.size(), 2u) << ::testing::PrintToString(r.lines);
  const std::string last = std::to_string(n);
  EXPECT_THAT(r.lines[0], MatchesRegex("level " + last + R"(: finished in [0-9.]+ s, \+0 cash, balance 0)"));
  EXPECT_THAT(r.lines[1], MatchesRegex("autoplay: " + last + " of " + last + " levels won, .*"));
}

}  // namespace
