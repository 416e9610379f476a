// What a start-up loads: a headless run maps no window, GL, sound or HTTP library; away from
// what the build puts beside it (the content cache, the window module), the executable plays
// the same game and says what it is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/scene_io/content_cache.h"
#include "tests/support/run_command.h"

namespace {

using recess::testing::Outcome;
using recess::testing::RunRecess;
using recess::testing::RunShell;

// The process id keeps test programs running side by side apart, and the name keeps the cases of
// one program apart. The path is cleared but not created, so a caller wanting a folder makes it
// itself, and asking again for the same name deletes what the first call's user left there.
std::filesystem::path TempPath(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() / ("recess-startup-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(p);
  return p;
}

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string rather than a failure, so callers must check separately that there was something to
// read.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Startup, AHeadlessRunLoadsNoWindowSoundOrHttpLibrary) {
#ifdef RECESS_UNDER_EMULATOR
  GTEST_SKIP() << "the emulator's loader is not the target's";
#else
  auto data = TempPath("libs");
  // The loader names every library it maps, at start and by dlopen alike.
  Outcome r = RunShell("LD_DEBUG=files " + recess::testing::RecessCommand("--headless --frames 3 --data-dir " +
                                                                          data.string()));
  ASSERT_EQ(r.code, 0) << r.output.substr(0, 4000);
  // Proves that the loader's report reached the output; without it the search below would pass on
  // a silent run.
  ASSERT_NE(r.output.find("libstdc++"), std::string::npos) << "LD_DEBUG printed nothing:\n" << r.output.substr(0, 2000);
  // Bare stems match whatever version suffix follows. The search covers the whole output, paths
  // included, so the data folder's name must contain none of them.
  for (const char* lib : {"libSDL2", "libGLESv2", "libEGL", "libasound", "libpulse", "libX11", "libwayland",
                          "libcurl", "libssl", "libgnutls", "recess-window"})
    EXPECT_EQ(r.output.find(lib), std::string::npos) << lib << " was loaded";
  std::filesystem::remove_all(data);
#endif
}

// The executable alone in a folder of its own (a hard link, so nothing is copied).
class LoneExecutable : public testing::Test {
 protected:
  // A skip here keeps the test body from running, but TearDown still follows. A hard link needs
  // both paths on one filesystem, so a temporary folder on another one ends in the skip, not in a
  // failure.
  void SetUp() override {
#ifdef RECESS_UNDER_EMULATOR
    GTEST_SKIP() << "run through the emulator";
#else
    dir_ = TempPath("lone");
    std::filesystem::create_directories(dir_);
    std::error_code ec;
    std::filesystem::create_hard_link(RECESS_BINARY, dir_ / "recess", ec);
    if (ec) GTEST_SKIP() << "cannot link " << RECESS_BINARY << " into " << dir_ << ": " << ec.message();
    real_ = std::filesystem::path(RECESS_BINARY).parent_path();
#endif
  }
  void TearDown() override {
    std::error_code ec;
    // The path is still empty after the emulator's skip. The error code keeps a failed removal
    // from throwing.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::string Lone(const std::string& args) const { return (dir_ / "recess").string() + " " + args; }

  std::filesystem::path dir_, real_;
};

TEST_F(LoneExecutable, PlaysTheSameGameWithoutTheContentCacheOrWithABrokenOne) {
  // One seed and one frame count for all three runs, while each gets its own data folder, so that
  // no run starts from another's saves. The trailing space separates the options appended below.
  const std::string args = "--headless --seed 11 --frames 1500 ";
  Outcome built = RunRecess(args + "--trace " + (dir_ / "built.jsonl").string() + " --data-dir " + (dir_ / "d1").string());
  ASSERT_EQ(built.code, 0) << built.output;
  EXPECT_EQ(built.output.find("is not used"), std::string::npos) << built.output;
  Outcome none = RunShell(Lone(args + "--trace " + (dir_ / "none.jsonl").string() + " --data-dir " + (dir_ / "d2").string()));
  ASSERT_EQ(none.code, 0) << none.output;
  EXPECT_EQ(none.output.find("is not used"), std::string::npos) << "no cache is no fault:\n" << none.output;
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next run starts. It must come after the run without a cache, which uses the same folder.
  std::ofstream(dir_ / "content.cache") << "not a cache at all";
  Outcome broken =
      RunShell(Lone(args + "--trace " + (dir_ / "broken.jsonl").string() + " --data-dir " + (dir_ / "d3").string()));
  ASSERT_EQ(broken.code, 0) << broken.output;
  EXPECT_NE(broken.output.find("content.cache is not used: not a content cache"), std::string::npos) << broken.output;

  const std::string trace = Slurp(dir_ / "built.jsonl");
  // Three missing or empty traces would also be equal, so the baseline must hold a scene event.
  EXPECT_NE(trace.find("\"event\":\"scene\""), std::string::npos) << "the run reached no scene";
  // Compared inside EXPECT_TRUE so that a mismatch does not print two whole traces.
  EXPECT_TRUE(Slurp(dir_ / "none.jsonl") == trace) << "without the cache the game differs";
  EXPECT_TRUE(Slurp(dir_ / "broken.jsonl") == trace) << "with a broken cache the game differs";
}

TEST_F(LoneExecutable, AWindowWithoutItsModuleSaysWhyAndEnds) {
  if (!std::filesystem::exists(real_ / "recess-window.so")) GTEST_SKIP() << "this build links its window in";
  Outcome r = RunShell("DISPLAY=:97 " + Lone("--frames 1 --data-dir " + (dir_ / "d").string()));
  EXPECT_EQ(r.code, 1) << r.output;
  // The full path shows that the module is sought beside the linked executable, not in the build's
  // folder.
  EXPECT_NE(r.output.find("cannot load the window front-end " + (dir_ / "recess-window.so").string()),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("run with --headless"), std::string::npos) << r.output;

  // A shared library in the module's place that is not the module: no entry point to call.
  Outcome libm = RunShell("ldconfig -p | grep -m1 -o '/[^ ]*/libm.so.6$'");
  // Keeps the first line only: "/lib/libm.so.6\n" becomes "/lib/libm.so.6". The exit code tested
  // next is that of grep, the pipe's last command, which is nonzero when nothing matched.
  const std::string other = libm.output.substr(0, libm.output.find('\n'));
  if (libm.code != 0 || other.empty()) GTEST_SKIP() << "no libm.so.6 to stand in for the module";
  // Now the file loads, so the failure moves on from opening the module to looking up its entry
  // point, and the message changes with it.
  std::filesystem::create_symlink(other, dir_ / "recess-window.so");
  Outcome wrong = RunShell("DISPLAY=:97 " + Lone("--frames 1 --data-dir " + (dir_ / "d").string()));
  EXPECT_EQ(wrong.code, 1) << wrong.output;
  EXPECT_NE(wrong.output.find("recess-window.so has no recess_window_run; run with --headless"), std::string::npos)
      << wrong.output;
}

// The build's own step: the cache of the folder given, or one line and code 1.
TEST(Startup, TheContentCacheCommandWritesTheFoldersCache) {
  auto dir = TempPath("cache-content");
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "Only.json") << R"({"scene": "Only", "objects": [{"name": "One"}]})";
  auto out = TempPath("cache-out");
  Outcome r = RunRecess("content-cache " + out.string() + " " + dir.string());
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string written = Slurp(out);
  EXPECT_TRUE(written == recess::ContentCache::Build(dir)) << "not the cache of " << dir;
  auto cache = recess::ContentCache::FromBytes(written);
  ASSERT_NE(cache, nullptr);
  // One scene file went in, so one entry comes out.
  EXPECT_EQ(cache->size(), 1u);

  // The output's parent folder does not exist, which makes the write fail while the content folder
  // itself is still good.
  Outcome nowhere = RunRecess("content-cache " + (dir / "no-such-folder" / "content.cache").string() + " " + dir.string());
  EXPECT_EQ(nowhere.code, 1) << nowhere.output;
  EXPECT_NE(nowhere.output.find("recess: cannot write "), std::string::npos) << nowhere.output;
  std::filesystem::remove_all(dir);
  std::filesystem::remove(out);
}

}  // namespace
