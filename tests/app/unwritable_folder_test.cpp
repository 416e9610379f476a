// An hour of game time, the bot playing, on a data folder the game cannot write: every save
// fails, and the game holds no more memory and keeps no more log lines than the same hour on
// a folder it can write. Each hour runs in a child process, so the one on the unwritable
// folder can give up the rights that let root write anywhere.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/autoplay.h"
#include "app/boot.h"
#include "tests/app/allocation_counter.h"
#include "tests/app/without_root_writes.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::LiveBytes;
using testing::PeakBytes;
using testing::TempDir;

constexpr uint64_t kMinute = 60 * 60;  // frames of 1/60 s

// What the game held after one minute and at the end.
struct Figures {
  bool ran = false;           ///< the bot finished its levels
  uint64_t finishedAt = 0;    ///< the frame it did
  bool couldWrite = false;  ///< a file could be made in the folder (after giving up rights)
  size_t peak[2] = {};      ///< most bytes live at once since the world began
  size_t live[2] = {};      ///< bytes live at that moment
  size_t kept[2] = {};      ///< lines the log holds
  size_t written[2] = {};   ///< lines the log was given
};

// Plays `frames` frames in a child process and hands the figures back through a pipe.
Figures Play(bool writable, uint64_t frames) {
  TempDir dir;
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    Figures f;
    if (!writable) {
      ::chmod(dir.path().c_str(), 0555);
      if (!testing::GiveUpOverridingModes()) ::_exit(3);
    }
    const std::string probe = (dir.path() / "probe").string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    f.couldWrite = fd >= 0;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
    }
    {
      PeakBytes peak;
      const size_t start = LiveBytes();
      World w(testing::In(dir));
      w.log().SetEcho(false);
      if (!BootGame(w, RECESS_CONTENT_DIR)) ::_exit(4);
      EnableAutoplay(w);
      for (uint64_t frame = 1; frame <= frames; ++frame) {
        w.Frame();
        if (!f.finishedAt && AutoplayFinished(w)) f.finishedAt = frame;
        if (frame != kMinute && frame != frames) continue;
        const int at = frame == kMinute ? 0 : 1;
        f.peak[at] = peak.Above();
        f.live[at] = LiveBytes() - start;
        f.kept[at] = w.log().Lines().size();
        f.written[at] = w.log().written();
      }
      f.ran = AutoplayFinished(w);
    }
    const bool sent = ::write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    // No exit handlers: they belong to the test program, not to this copy of it.
    ::_exit(sent ? 0 : 5);
  }
  ::close(fds[1]);
  Figures f;
  const bool got = child > 0 && ::read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
  ::close(fds[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  EXPECT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
  ::chmod(dir.path().c_str(), 0755);  // so the folder can be removed
  return f;
}

// The same stretch of play on both folders; the figures after a minute and at the end.
void ExpectTheSameMemory(uint64_t frames) {
  const Figures open = Play(true, frames);
  const Figures shut = Play(false, frames);
  ASSERT_TRUE(open.couldWrite);
  ASSERT_FALSE(shut.couldWrite) << "the folder was still writable";
  EXPECT_TRUE(open.ran && shut.ran) << "the bot finished its levels in time";
  EXPECT_EQ(shut.finishedAt, open.finishedAt) << "failing saves changed the game";
  for (int at : {0, 1}) {
    SCOPED_TRACE(at == 0 ? "after a minute" : "at the end");
    std::printf("%s: writable peak %zu live %zu lines %zu/%zu; unwritable peak %zu live %zu lines %zu/%zu\n",
                at == 0 ? "1 min" : "end", open.peak[at], open.live[at], open.kept[at], open.written[at],
                shut.peak[at], shut.live[at], shut.kept[at], shut.written[at]);
    // The bytes waiting for the disk (a few small files) and one line per failing file.
    EXPECT_LE(shut.peak[at], open.peak[at] + 16 * 1024);
    EXPECT_LE(shut.live[at], open.live[at] + 16 * 1024);
    EXPECT_LE(shut.written[at], open.written[at] + 8);
  }
  // Nothing grows with the time: after the bot is done, the failing saves add nothing more.
  EXPECT_LE(shut.written[1] - shut.written[0], open.written[1] - open.written[0] + 8);
}

// Long enough for the bot to finish every level and for the failing saves' waits to reach
// their longest; the hour runs in CI (below).
TEST(UnwritableFolder, TenMinutesHoldWhatTheyHoldOnAWritableFolder) { ExpectTheSameMemory(10 * kMinute); }

// CI: build/asan/tests/test_app --gtest_also_run_disabled_tests --gtest_filter='UnwritableFolder.DISABLED_*'
TEST(UnwritableFolder, DISABLED_AnHourHoldsWhatItHoldsOnAWritableFolder) { ExpectTheSameMemory(60 * kMinute); }

// The game itself on such a folder: it starts, plays and ends as on any other, saying once
// per file that it could not save, instead of refusing to start for want of its lock file.
TEST(UnwritableFolder, TheGameStartsAndPlaysWithoutSaving) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0555);
  const std::string as = testing::WithoutModeOverrides();
  if (!as.empty() && !testing::OnPath("setpriv")) GTEST_SKIP() << "running as root without setpriv";
  const auto r = testing::RunShell(as + testing::RecessCommand("--headless --frames 1200 --data-dir " + dir.path().string()));
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(r.code, 4) << "the run says its saves were lost: " << r.output;
  EXPECT_EQ(r.output.find("not starting"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("could not save"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("saves: not saved in " + dir.path().string() + ": prefs.json, currency.json, LevelData.dat;"),
            std::string::npos)
      << r.output;
  EXPECT_TRUE(dir.Names().empty()) << "nothing was written";
}

// The exit code and the summary of headless runs whose saves could not all be written, beside
// the other reasons a run ends badly: an error (1) goes before lost saves (4).
struct LostSaveCase {
  const char* name;
  bool writable;
  const char* args;  ///< after --headless --data-dir DIR; "{script}" is an input script
  int code;
  const char* summary;  ///< on standard output; empty: no "saves:" line at all
};
void PrintTo(const LostSaveCase& c, std::ostream* os) { *os << c.name; }
class LostSaves : public ::testing::TestWithParam<LostSaveCase> {};

TEST_P(LostSaves, ExitCodeAndSummaryTellThatProgressWasLost) {
  const LostSaveCase& c = GetParam();
  TempDir dir, scripts;
  const auto script = scripts.path() / "walk.txt";
  std::ofstream(script) << "1 window 1280 720\n30 click MainParent/MainMenu/PlayButton\n";
  std::string args = c.args;
  if (auto at = args.find("{script}"); at != std::string::npos) args.replace(at, 8, script.string());
  if (!c.writable) ::chmod(dir.path().c_str(), 0555);
  const std::string as = c.writable ? "" : testing::WithoutModeOverrides();
  if (!as.empty() && !testing::OnPath("setpriv")) GTEST_SKIP() << "running as root without setpriv";
  const auto r = testing::RunShell(
      as + testing::RecessCommand("--headless --data-dir " + dir.path().string() + " " + args), testing::Streams::kBoth);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(r.code, c.code) << r.output;
  if (*c.summary) {
    EXPECT_NE(r.output.find(std::string("saves: not saved in ") + dir.path().string() + ": " + c.summary),
              std::string::npos)
        << r.output;
  } else {
    EXPECT_EQ(r.output.find("saves: not saved"), std::string::npos) << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LostSaves,
    ::testing::Values(
        LostSaveCase{"BotStoppedByFrames", false, "--frames 5", 4, "LevelData.dat; this run's progress is lost"},
        LostSaveCase{"BotPastTheFirstWin", false, "--frames 1500", 4,
                     "prefs.json, currency.json, LevelData.dat; this run's progress is lost"},
        LostSaveCase{"InputScript", false, "--input {script} --frames 60", 4, "LevelData.dat;"},
        LostSaveCase{"WritableFolder", true, "--frames 1500", 0, ""},
        LostSaveCase{"UnwritableTraceGoesFirst", false, "--frames 5 --trace /dev/full", 1, "LevelData.dat;"},
        LostSaveCase{"UnwritableTraceAlone", true, "--frames 5 --trace /dev/full", 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace recess
