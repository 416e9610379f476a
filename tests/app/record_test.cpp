// A session recorded with --record replays with --input into the same game.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_command.h"

namespace {

using recess::testing::Outcome;

// The leak checker's report at exit is not what these runs are about.
Outcome Play(const std::string& args) {
  return recess::testing::RunShell("ASAN_OPTIONS=detect_leaks=0 " + recess::testing::RecessCommand(args));
}

// A file that cannot be opened reads as an empty string, so callers check the exit code and look
// for expected text before trusting a comparison.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Plays the script once while recording, then plays the recording, and compares the two traces
// whole.
TEST(Recording, AScriptedSessionReplaysFromItsRecordingIntoTheSameTrace) {
  // The process id keeps test processes running at the same time apart; whatever an earlier
  // process with the same id left is cleared first.
  auto dir = std::filesystem::temp_directory_path() / ("recess-record-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Menu, level 1, a walk, a tap and a second finger: the recording holds them all.
  std::ofstream(dir / "script.input") << "10 click PlayButton\n40 click MainParent/LevelSelection/Grid/1\n"
                                         "400 press up\n460 release up\n470 tap 640 360\n"
                                         "500 pointer 2 100 100 down\n520 pointer 2 120 100 up\n";
  // Both runs must share the seed and the frame count, or their traces could differ for reasons
  // other than the input. The last scripted event is at frame 520, well within the 700.
  const std::string common = " --headless --frames 700 --seed 5 ";
  // Each run gets its own data folder, so progress saved by the first cannot change the second.
  const Outcome recorded = Play(common + "--input " + (dir / "script.input").string() + " --record " +
                                (dir / "rec.input").string() + " --trace " + (dir / "a.jsonl").string() + " --data-dir " +
                                (dir / "a").string());
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  std::string recording = Slurp(dir / "rec.input");
  EXPECT_NE(recording.find("40 click MainParent/LevelSelection/Grid/1"), std::string::npos) << recording;
  // The tap is recorded as events of pointer 0, and its release falls on the same frame, 470.
  EXPECT_NE(recording.find("470 pointer 0 640 360 up"), std::string::npos) << recording;
  const Outcome replayed = Play(common + "--input " + (dir / "rec.input").string() + " --trace " +
                                (dir / "b.jsonl").string() + " --data-dir " + (dir / "b").string());
  ASSERT_EQ(replayed.code, 0) << replayed.output;
  std::string a = Slurp(dir / "a.jsonl"), b = Slurp(dir / "b.jsonl");
  // Guards the comparison below: two traces that never got past the menu would be equal too.
  EXPECT_NE(a.find("\"School\""), std::string::npos) << "the level was reached\n" << a;
  EXPECT_EQ(a, b);
  std::filesystem::remove_all(dir);
}

}  // namespace
