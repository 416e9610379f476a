// The executable's command line, run as a user would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/param_name.h"
#include "tests/support/run_command.h"

namespace {

using recess::testing::Outcome;
using recess::testing::RunRecess;

// Puts the process id in the name, so test processes running side by side do not share a path.
// Whatever an earlier run left there is deleted and nothing is created, so the path returned does
// not exist yet. A second call with the same name deletes what the first caller made; each test
// removes its own files at the end.
std::filesystem::path TempPath(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() / ("recess-cli-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(p);
  return p;
}

TEST(Cli, HelpAndVersionExitZero) {
  Outcome help = RunRecess("--help");
  EXPECT_EQ(help.code, 0);
  // Only a fragment is looked for, so the help text may be reworded as long as it still lists this
  // flag.
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
  Outcome version = RunRecess("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_NE(version.output.find("recess"), std::string::npos);
}

struct BadArgs {
  const char* args;
};
// GoogleTest finds this by argument type and prints the arguments themselves in a failure message,
// not the bytes of the struct.
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.args; }
class CliRejects : public testing::TestWithParam<BadArgs> {};

TEST_P(CliRejects, WithOneLineReasonAndCodeTwo) {
  Outcome r = RunRecess(GetParam().args);
  EXPECT_EQ(r.code, 2) << r.output;
  while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  // The trailing newlines are gone by now, so a newline still found means a second line of output.
  EXPECT_EQ(r.output.find('\n'), std::string::npos) << "one line: " << r.output;
  EXPECT_TRUE(r.output.ends_with("use --help")) << r.output;
}

// 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds, so it tests
// overflow, while -1 tests wrapping round to a huge value. The inner quotes in ' 7' keep the
// leading space as part of the value, and '' passes an empty one.
INSTANTIATE_TEST_SUITE_P(Cases, CliRejects,
                         testing::Values(BadArgs{"--no-such-flag"}, BadArgs{"--frames abc"}, BadArgs{"--frames -3"},
                                         BadArgs{"--seed"}, BadArgs{"--data-dir ''"},
                                         // Seeds that would quietly play another game.
                                         BadArgs{"--seed -1"}, BadArgs{"--seed 18446744073709551616"},
                                         BadArgs{"--seed 1e23"}, BadArgs{"--seed 7.5"}, BadArgs{"--seed ' 7'"},
                                         BadArgs{"--monkey -1"}, BadArgs{"--monkey seven"}),
                         [](const auto& info) { return recess::test_names::ParamName(info.param.args); });

TEST(Cli, HeadlessRunWritesTraceAndCreatesPrivateDataFolder) {
  auto dir = TempPath("data");
  auto trace = TempPath("trace.jsonl");
  Outcome r = RunRecess("--headless --frames 5 --data-dir " + dir.string() + " --trace " + trace.string());
  ASSERT_EQ(r.code, 0) << r.output;
  // TempPath left nothing at this path, so the folder can only have been made by the run.
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  auto perms = std::filesystem::status(dir).permissions();
  // The mask keeps the nine read, write and execute bits, so the check demands exactly 0700:
  // everything for the owner, nothing for group or others.
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  std::ifstream in(trace);
  EXPECT_TRUE(in.good());
  // Every line that is there must be one JSON object with frame and time.
  std::string line;
  while (std::getline(in, line)) {
    // With exceptions turned off, a line that does not parse gives a discarded value. That is not
    // an object, so the next check fails and prints the line.
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    EXPECT_TRUE(j.contains("frame") && j.contains("time") && j.contains("event")) << line;
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove(trace);
}

}  // namespace

namespace {

TEST(Cli, ProgressDumpPrintsJsonOrSaysWhyUnreadable) {
  // A file in the progress format, built byte by byte: stars {2,0}, highScore 0, levels {1,0}, flag false.
  const unsigned char bytes[] = {
      0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0,  // header
      0x0C, 0x02, 0, 0, 0, 0x03, 'L', 'i', 'b',                                // library 2 "Lib"
      0x05, 0x01, 0, 0, 0, 0x09, 'L', 'e', 'v', 'e', 'l', 'D', 'a', 't', 'a', 0x04, 0, 0, 0,
      0x05, 'S', 't', 'a', 'r', 's', 0x09, 'h', 'i', 'g', 'h', 'S', 'c', 'o', 'r', 'e',
      0x06, 'L', 'e', 'v', 'e', 'l', 's', 0x16, 'I', 's', 'G', 'a', 'm', 'e', 'S', 't', 'a', 'r', 't', 'e', 'd',
      'F', 'i', 'r', 's', 't', 'T', 'i', 'm', 'e',
      0x07, 0x00, 0x07, 0x00, 0x08, 0x08, 0x01, 0x01, 0x02, 0, 0, 0,  // types, library id
      0x09, 0x03, 0, 0, 0,                                            // Stars -> 3
      0x00, 0, 0, 0,                                                  // highScore 0
      0x09, 0x04, 0, 0, 0,                                            // Levels -> 4
      0x00,                                                           // flag
      0x0F, 0x03, 0, 0, 0, 0x02, 0, 0, 0, 0x08, 0x02, 0, 0, 0, 0x00, 0, 0, 0,
      0x0F, 0x04, 0, 0, 0, 0x02, 0, 0, 0, 0x01, 0x01, 0x00,
      0x0B};
  auto good = TempPath("LevelData.dat");
  {
    // The inner block closes the stream, which flushes the bytes to disk before the other process
    // opens the file.
    std::ofstream out(good, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  Outcome ok = RunRecess("progress dump " + good.string());
  ASSERT_EQ(ok.code, 0) << ok.output;
  auto j = nlohmann::json::parse(ok.output, nullptr, false);
  ASSERT_TRUE(j.is_object()) << ok.output;
  EXPECT_EQ(j["Stars"], nlohmann::json::parse("[2,0]"));
  // The flags are stored as the bytes 1 and 0 but must be printed as JSON booleans; nlohmann does
  // not count true as equal to 1.
  EXPECT_EQ(j["Levels"], nlohmann::json::parse("[true,false]"));
  EXPECT_EQ(j["highScore"], 0);
  EXPECT_EQ(j["IsGameStartedFirstTime"], false);

  auto bad = TempPath("bad.dat");
  {
    std::ofstream out(bad, std::ios::binary);
    // The start is the same as in the good file, so the refusal comes from the missing rest and
    // not from a wrong beginning.
    out.write(reinterpret_cast<const char*>(bytes), 40);  // cut short
  }
  Outcome no = RunRecess("progress dump " + bad.string());
  EXPECT_EQ(no.code, 1);
  EXPECT_NE(no.output.find("bad.dat"), std::string::npos) << no.output;
  // TempPath only clears the name, so this file is sure to be absent; that must give the same code
  // as an unreadable one.
  EXPECT_EQ(RunRecess("progress dump " + TempPath("missing.dat").string()).code, 1);
  std::filesystem::remove(good);
  std::filesystem::remove(bad);
}

}  // namespace

namespace {

TEST(Cli, CheckScenesReportsEveryBrokenFileAndFails) {
  auto dir = TempPath("content");
  std::filesystem::create_directories(dir / "scenes");
  {
    // The stream is a temporary that is destroyed at the end of the statement, so each file is
    // complete before the command runs.
    std::ofstream(dir / "scenes" / "good.json") << R"({"scene":"Good","buildIndex":0,"objects":[{"name":"a"}]})";
    std::ofstream(dir / "scenes" / "unknown.json")
        << R"({"scene":"U","buildIndex":1,"objects":[{"name":"a","components":[{"type":"NoSuchThing"}]}]})";
    std::ofstream(dir / "scenes" / "notjson.json") << "{ this is not json";
  }
  Outcome r = RunRecess("check-scenes " + dir.string());
  EXPECT_EQ(r.code, 1) << r.output;
  // The two bad files fail in different ways: this one is valid JSON with an unknown component
  // type, the other does not parse at all. Both names must appear in the output of one run, so the
  // check has to go on after the first failure, whichever file it meets first.
  EXPECT_NE(r.output.find("unknown.json"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("NoSuchThing"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("notjson.json"), std::string::npos) << r.output;

  // With only good.json left the same folder must pass, which shows that the failure above came
  // from the two removed files.
  std::filesystem::remove(dir / "scenes" / "unknown.json");
  std::filesystem::remove(dir / "scenes" / "notjson.json");
  EXPECT_EQ(RunRecess("check-scenes " + dir.string()).code, 0);
  std::filesystem::remove_all(dir);
}

TEST(Cli, BundledContentChecksClean) {
  Outcome r = RunRecess(std::string("check-scenes ") + RECESS_CONTENT_DIR);
  EXPECT_EQ(r.code, 0) << r.output;
}

}  // namespace

namespace {

// A host and the exit code it must lead to: 0 when the run goes ahead, 2 when it is refused, the
// code CliRejects expects for other bad arguments.
struct HostCase {
  const char* host;
  int code;
};
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.host; }
class CliStoreHost : public testing::TestWithParam<HostCase> {};

TEST_P(CliStoreHost, OnlyPlainHostNamesAreTaken) {
  auto dir = TempPath("hostdata");
  // The quotes keep a shell from reading characters such as ? as a pattern. One frame is enough,
  // since an accepted host only has to let the run start and end.
  Outcome r = RunRecess("--headless --frames 1 --data-dir " + dir.string() + " --store-host '" + GetParam().host + "'");
  EXPECT_EQ(r.code, GetParam().code) << r.output;
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Hosts, CliStoreHost,
                         testing::Values(HostCase{"example.org", 0}, HostCase{"evil.com/path", 2},
                                         HostCase{"a.b?id=x", 2}, HostCase{"user@host", 2}),
                         [](const auto& info) { return recess::test_names::ParamName(info.param.host); });

}  // namespace

namespace {

// Reads in binary so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The whole bundled game, played by the bot, twice with one seed and once with another.
TEST(Cli, HeadlessAutoplayIsDeterministicForASeed) {
  std::vector<std::string> traces;
  for (int seed : {5, 5, 6}) {
    // The number of traces so far, 0, 1 and 2, names each run's folder. The two runs with seed 5
    // therefore both start from an empty folder, and progress saved by the first cannot change the
    // second.
    auto dir = TempPath("auto" + std::to_string(traces.size()));
    auto trace = TempPath("auto" + std::to_string(traces.size()) + ".jsonl");
    // No frame limit is given, so the run lasts until the game ends it.
    Outcome r = RunRecess("--headless --seed " + std::to_string(seed) + " --data-dir " + dir.string() + " --trace " +
                       trace.string());
    ASSERT_TRUE(r.code == 0 || r.code == 3) << "played to its end (3: not every level won)\n" << r.output;
    traces.push_back(ReadAll(trace));
    std::filesystem::remove_all(dir);
    std::filesystem::remove(trace);
  }
  // The files are compared byte for byte, so anything that differs between runs, such as the time
  // of day or the data folder's path, would break this if it were written to the trace.
  EXPECT_EQ(traces[0], traces[1]) << "same seed, same run";
  EXPECT_NE(traces[0], traces[2]) << "the seed reaches the game (rewards, the bot's pauses)";
  // Two empty traces would also be equal; this and the checks below show that the compared runs
  // really played.
  EXPECT_NE(traces[0].find("\"event\":\"level_outcome\""), std::string::npos);
  EXPECT_NE(traces[0].find("\"text\":\"up\""), std::string::npos) << "an outcome is written as its word";
  EXPECT_NE(traces[0].find("autoplay: finished"), std::string::npos);
}

}  // namespace

namespace {

TEST(Cli, SceneStartsInTheNamedSceneWithoutTheBotOrRefusesAnUnknownOne) {
  auto dir = TempPath("scene-data");
  auto trace = TempPath("scene-trace.jsonl");
  Outcome r = RunRecess("--headless --frames 30 --scene Effects --data-dir " + dir.string() + " --trace " + trace.string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(trace);
  std::vector<std::string> scenes;
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    // The object check has to come first, because value() throws on anything that is not an
    // object, including a line that failed to parse.
    if (j.is_object() && j.value("event", "") == "scene") scenes.push_back(j.value("text", ""));
  }
  // The whole list is compared, so a menu scene loaded before or after this one would add an entry
  // and fail the test.
  EXPECT_EQ(scenes, std::vector<std::string>{"Effects"}) << "straight into it, the menu never built";
  Outcome bad = RunRecess("--headless --frames 5 --scene Nowhere --data-dir " + dir.string());
  // The arguments are well formed and only the scene is missing, so the code is 1 and not the 2 of
  // a rejected command line.
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.output.find("no scene named Nowhere"), std::string::npos) << bad.output;
  std::filesystem::remove_all(dir);
  std::filesystem::remove(trace);
}

// Headless, every frame run is timed and none is shown.
TEST(Cli, FrameStatsCountTheFramesRun) {
  auto dir = TempPath("stats-data");
  Outcome r = RunRecess("--headless --frames 12 --frame-stats --data-dir " + dir.string());
  ASSERT_EQ(r.code, 0) << r.output;
  // The text stops just before the first timing, which changes from run to run; the frame count
  // must match exactly.
  EXPECT_NE(r.output.find("frame stats: 12 frames; game logic per frame p50 "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("frames shown"), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The monkey from the command line: headless, on a scratch folder of its own, its figures on
// standard output and code 0 while every check holds.
TEST(Cli, MonkeyPlaysHeadlessAndSaysWhatItDid) {
  Outcome r = RunRecess("--monkey 3 --frames 3000", recess::testing::Streams::kStdoutOnly);
  EXPECT_EQ(r.code, 0) << r.output;
  // At 60 frames a second, 3000 frames are 50 seconds, or about 0.0139 hours, which is printed as
  // 0.01. The real time taken follows "in " and is left out because it varies.
  EXPECT_NE(r.output.find("monkey: seed 3: 0.01 h of game time in "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("monkey: every check held"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("autoplay:"), std::string::npos) << "the bot stays out of it: " << r.output;
}

}  // namespace
