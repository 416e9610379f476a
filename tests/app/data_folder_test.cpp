// The runner and its data folder: a folder it cannot use, a second game on the same
// folder, and saves failing while the run ends.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;

using recess::testing::Outcome;
using recess::testing::RecessCommand;
using recess::testing::RunRecess;
using recess::testing::RunShell;

fs::path Fresh(const std::string& name) {
  auto p = fs::temp_directory_path() / ("recess-folder-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(p);
  return p;
}

bool HaveStrace() { return RunShell("strace -V").code == 0; }

TEST(DataFolder, AFileInItsPlaceIsRefusedAtStart) {
  auto file = Fresh("plainfile");
  std::ofstream(file) << "not a folder";
  Outcome r = RunRecess("--headless --frames 30 --data-dir " + file.string());
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("cannot use " + file.string() + " as the data folder"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("storage:"), std::string::npos) << "no store ever tried it: " << r.output;
  fs::remove(file);
}

TEST(DataFolder, ASecondGameOnTheSameFolderSaysSoAndExits) {
  auto dir = Fresh("locked");
  fs::create_directories(dir);
  // This process plays the first game: it holds the folder's lock.
  int fd = ::open((dir / "recess.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  std::ofstream(dir / "prefs.json") << "{\"kept\": 1}";
  Outcome second = RunRecess("--headless --frames 5 --data-dir " + dir.string());
  EXPECT_EQ(second.code, 1) << second.output;
  EXPECT_NE(second.output.find("another game is already using the data folder"), std::string::npos) << second.output;
  EXPECT_FALSE(fs::exists(dir / "LevelData.dat")) << "the second game touched nothing";

  ::close(fd);  // the first game ends: now a game may start
  Outcome next = RunRecess("--headless --frames 5 --data-dir " + dir.string());
  EXPECT_EQ(next.code, 0) << next.output;
  fs::remove_all(dir);
}

// Every rename fails, so every save of the run fails, the last one while the world ends.
TEST(DataFolder, FailingSavesWithATraceEndTheRunCleanly) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  auto dir = Fresh("rofs");
  auto trace = Fresh("rofs.trace");
  // LeakSanitizer cannot run under ptrace.
  Outcome r = RunShell("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 "
                  "-e inject=rename,renameat,renameat2:error=EROFS " +
                  RecessCommand("--headless --frames 400 --data-dir " + dir.string() + " --trace " + trace.string()));
  EXPECT_EQ(r.code, 4) << "the run says its saves were lost: "
                       << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  std::ifstream in(trace);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("is not saved; its last changes are lost"), std::string::npos)
      << "the world's last line reached the trace";
  fs::remove_all(dir);
  fs::remove(trace);
}

// The writer hands saves on as the disk allows; a trace shows only what the game did.
TEST(DataFolder, SavesHandedToTheWriterStayOutOfTheTrace) {
  auto dir = Fresh("traced");
  auto trace = Fresh("traced.trace");
  Outcome r = RunRecess("--headless --frames 400 --data-dir " + dir.string() + " --trace " + trace.string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir / "LevelData.dat")) << "the run saved";
  std::ifstream in(trace);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("\"scene\""), std::string::npos) << "the trace has the run's events";
  EXPECT_EQ(all.find("store_write"), std::string::npos);
  fs::remove_all(dir);
  fs::remove(trace);
}

}  // namespace

namespace {
TEST(ProgressDump, RefusesDevicesAndFifosWithoutReading) {
  Outcome r = RunRecess("progress dump /dev/zero");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
  auto fifo = Fresh("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  r = RunRecess("progress dump " + fifo.string());  // would wait for a writer forever
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
  fs::remove(fifo);
}
}  // namespace
