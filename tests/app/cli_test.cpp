// The executable's command line, run as a user would.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

struct Outcome {
  int code;
  std::string output;  // stdout and stderr together
};

Outcome Recess(const std::string& args) {
  std::string cmd = std::string(RECESS_BINARY) + " " + args + " 2>&1";
  Outcome r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::filesystem::path TempPath(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() / ("recess-cli-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(p);
  return p;
}

TEST(Cli, HelpAndVersionExitZero) {
  Outcome help = Recess("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
  Outcome version = Recess("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_NE(version.output.find("recess"), std::string::npos);
}

struct BadArgs {
  const char* args;
};
class CliRejects : public testing::TestWithParam<BadArgs> {};

TEST_P(CliRejects, WithOneLineReasonAndCodeTwo) {
  Outcome r = Recess(GetParam().args);
  EXPECT_EQ(r.code, 2) << r.output;
  while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  EXPECT_EQ(r.output.find('\n'), std::string::npos) << "one line: " << r.output;
  EXPECT_TRUE(r.output.ends_with("use --help")) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliRejects,
                         testing::Values(BadArgs{"--no-such-flag"}, BadArgs{"--frames abc"}, BadArgs{"--frames -3"},
                                         BadArgs{"--seed"}));

TEST(Cli, HeadlessRunWritesTraceAndCreatesPrivateDataFolder) {
  auto dir = TempPath("data");
  auto trace = TempPath("trace.jsonl");
  Outcome r = Recess("--headless --frames 5 --data-dir " + dir.string() + " --trace " + trace.string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  auto perms = std::filesystem::status(dir).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  std::ifstream in(trace);
  EXPECT_TRUE(in.good());
  // Every line that is there must be one JSON object with frame and time.
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    EXPECT_TRUE(j.contains("frame") && j.contains("time") && j.contains("event")) << line;
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove(trace);
}

}  // namespace
