// Round trips against Mono's BinaryFormatter: our files must load in .NET and
// .NET's files must load here. Skipped where mcs or mono is not installed.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/nrbf/level_data_file.h"
#include "tests/support/run_command.h"

namespace recess::nrbf {
namespace {

namespace fs = std::filesystem;

using recess::testing::OnPath;
using recess::testing::Outcome;
using recess::testing::RunShell;

// Keeps brackets, commas and spaces as one literal shell argument. The text must not contain a
// single quote, which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Null and empty stay distinct: no list gives null, an empty one gives []. Values 3, 1, 0, 2 give
// [3,1,0,2], without spaces.
std::string ToolList(const std::optional<Int32Array>& list) {
  if (!list) return "null";
  std::string out = "[";
  for (size_t i = 0; i < list->size(); ++i) out += (i ? "," : "") + std::to_string((*list)[i]);
  return out + "]";
}

std::string ToolList(const std::optional<std::vector<bool>>& list) {
  if (!list) return "null";
  std::string out = "[";
  // The separator is made a std::string because both operands would otherwise be character
  // pointers, which can't be added.
  for (size_t i = 0; i < list->size(); ++i) out += std::string(i ? "," : "") + ((*list)[i] ? "true" : "false");
  return out + "]";
}

// The line LevelDataTool read prints for a record.
std::string ToolLine(const LevelDataRecord& r) {
  // The first record in Cases gives "[3,1,0,2] 1234 [true,false,true] true" and a newline. The
  // newline counts, as the tool's whole output is compared with this.
  return ToolList(r.Stars) + " " + std::to_string(r.highScore) + " " + ToolList(r.Levels) + " " +
         (r.IsGameStartedFirstTime ? "true" : "false") + "\n";
}

// A file that can't be opened yields an empty string, which the reader then refuses as truncated.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compiles the C# tool once for the suite and shares the folder, build result and log through
// static members. SetUp then decides for each test whether to skip, fail or run.
class MonoInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("mcs") || !OnPath("mono")) return;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/recess-nrbf-XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir_ = pattern;
    const fs::path source = fs::path(__FILE__).parent_path() / "interop" / "LevelDataTool.cs";
    const Outcome build = RunShell("mcs -nologo -out:" + Quote((dir_ / "LevelDataTool.exe").string()) + " " +
                            Quote(source.string()));
    buildLog_ = new std::string(build.output);
    built_ = build.code == 0;
  }

  static void TearDownTestSuite() {
    // dir_ stays empty when the tools are absent or no folder could be made. The error code
    // overload keeps a failed cleanup from throwing.
    if (!dir_.empty()) {
      std::error_code ignored;
      fs::remove_all(dir_, ignored);
    }
    delete buildLog_;
    buildLog_ = nullptr;
  }

  void SetUp() override {
    // Missing tools skip the test, but a failed build with the tools present is a failure. A null
    // log means that no folder was made and the compiler never ran.
    if (!OnPath("mcs") || !OnPath("mono")) GTEST_SKIP() << "mcs or mono not on PATH";
    ASSERT_TRUE(built_) << "mcs failed:\n" << (buildLog_ ? *buildLog_ : std::string("no temp folder"));
  }

  // args goes to the shell as it is, so callers quote paths and lists themselves.
  static Outcome Tool(const std::string& args) {
    return RunShell("mono " + Quote((dir_ / "LevelDataTool.exe").string()) + " " + args);
  }

  static std::vector<LevelDataRecord> Cases() {
    std::vector<int32_t> stars;
    std::vector<bool> levels;
    // The stars cycle through 0 to 3, and the levels are false at multiples of 5. A length of 300
    // doesn't fit in one byte.
    for (int i = 0; i < 300; ++i) {
      stars.push_back(i % 4);
      levels.push_back(i % 5 != 0);
    }
    return {
        {std::vector<int32_t>{3, 1, 0, 2}, 1234, std::vector<bool>{true, false, true}, true},
        {std::nullopt, 0, std::nullopt, false},
        {std::vector<int32_t>{}, -5, std::vector<bool>{}, true},
        {std::nullopt, INT32_MAX, std::vector<bool>{false}, false},
        {stars, 98765, levels, true},
    };
  }

  static inline fs::path dir_;
  static inline bool built_ = false;
  static inline std::string* buildLog_ = nullptr;
};

TEST_F(MonoInterop, MonoReadsOurFiles) {
  int n = 0;
  for (const auto& record : Cases()) {
    SCOPED_TRACE(ToolLine(record));
    const fs::path file = dir_ / ("ours" + std::to_string(n++) + ".dat");
    {
      // The inner block closes the stream, so the data is on disk before mono opens the file.
      std::ofstream out(file, std::ios::binary);
      out << WriteLevelData(record);
    }
    const Outcome read = Tool("read " + Quote(file.string()));
    EXPECT_EQ(read.code, 0) << read.output;
    EXPECT_EQ(read.output, ToolLine(record));
  }
}

TEST_F(MonoInterop, WeReadMonoFiles) {
  int n = 0;
  // The mode is appended straight to the command, hence the leading space in " untyped".
  for (const char* mode : {"", " untyped"}) {
    for (const auto& record : Cases()) {
      SCOPED_TRACE(ToolLine(record) + mode);
      // n runs on across both modes, so no file from the first is reused in the second.
      const fs::path file = dir_ / ("mono" + std::to_string(n++) + ".dat");
      const Outcome write = Tool("write " + Quote(file.string()) + " " + Quote(ToolList(record.Stars)) + " " +
                             std::to_string(record.highScore) + " " + Quote(ToolList(record.Levels)) + " " +
                             (record.IsGameStartedFirstTime ? "true" : "false") + mode);
      // Without a successful write there is no file worth reading, so this stops the test.
      ASSERT_EQ(write.code, 0) << write.output;
      const auto read = ReadLevelData(Slurp(file));
      ASSERT_TRUE(read) << read.error;
      EXPECT_EQ(*read.record, record);
    }
  }
}

}  // namespace
}  // namespace recess::nrbf
