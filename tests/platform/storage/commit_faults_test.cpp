// A level win's files that land together, against faults: the log names the file that failed,
// a rename that fails leaves no litter it can clear, a commit record that cannot be read is
// left with its files for a later start, and the start counts what it sweeps away truly.

#include <cerrno>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/storage/stores.h"
#include "tests/support/read_faults.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

WorldOptions In(const testing::TempDir& dir) {
  WorldOptions o;
  o.dataDir = dir.path();
  return o;
}

// Writes into temporary files of `file` fail with ENOSPC.
FileOps WritesOfFail(std::string file) {
  // The hooks share this set because a write sees only a descriptor number: open notes which
  // numbers belong to the failing file, and write looks them up. The shared pointer keeps the set
  // alive in the lambdas after this function returns.
  auto fds = std::make_shared<std::set<int>>();
  FileOps ops;
  ops.open = [fds, file](const char* p, int f, mode_t m) {
    int fd = ::open(p, f, m);
    // Matching by prefix catches a name such as LevelData.dat.tmp.12.0 whatever its numbers, and
    // passes over LevelData.dat itself.
    if (fd >= 0 && fs::path(p).filename().string().starts_with(file + ".tmp.")) fds->insert(fd);
    return fd;
  };
  ops.close = [fds](int fd) {
    // The number has to be forgotten before the close, since the system may hand it out again at
    // once, and the next file to get it would then fail its writes too.
    fds->erase(fd);
    return ::close(fd);
  };
  ops.write = [fds](int fd, const void* d, size_t n) -> ssize_t {
    if (!fds->count(fd)) return ::write(fd, d, n);
    errno = ENOSPC;
    return -1;
  };
  return ops;
}

TEST(CommitFaults, AFailedWinNamesTheFileThatFailed) {
  // Each file takes its turn at failing, so a log line that blamed a fixed one of the two would be
  // caught.
  for (const std::string failing : {"currency.json", "LevelData.dat"}) {
    SCOPED_TRACE(failing);
    testing::TempDir dir;
    World w(In(dir));
    w.log().SetEcho(false);
    auto& stores = w.Get<Stores>();
    // Swapped in once the stores exist, so they open on working operations and only the saves
    // below meet the fault.
    stores.fileOps() = WritesOfFail(failing);
    // Without the hold the coins could go to disk as a save of their own. With it, SaveFile below
    // hands both files over as one.
    stores.HoldCurrencyForNextSave();
    Currency(w).Set("coins", 200);
    stores.SaveFile("LevelData.dat", "won");
    stores.WaitForWrites();
    const std::string other = failing == "currency.json" ? "LevelData.dat" : "currency.json";
    // The expected text stops at ".tmp." so that the test does not depend on the numbers that end
    // a temporary name.
    EXPECT_EQ(w.log().Count("storage: " + failing + " couldn't be saved (saved together with " + other +
                            "): write to " + (dir.path() / failing).string() + ".tmp."),
              1u);
    EXPECT_EQ(w.log().Count(other + " couldn't be saved"), 0u) << "the file that did not fail is not blamed";
    // The world ends with this turn of the loop and tries what is unsaved once more, so that last
    // try gets working operations.
    stores.fileOps() = {};
  }
}

TEST(CommitFaults, AFirstRenameThatFailsLeavesNoLitterAndEveryFileOld) {
  testing::TempDir dir;
  dir.Write("currency.json", "old coins");
  dir.Write("LevelData.dat", "old level");
  FileOps ops;
  ops.rename = [](const char* from, const char* to) {
    // The commit record's own rename still goes through. The fault falls after the record is in
    // place and before any file is new, the last moment at which the whole save can still be
    // dropped.
    if (fs::path(to).filename() == "currency.json") {
      errno = EIO;
      return -1;
    }
    return ::rename(from, to);
  };
  auto r = WriteFilesTogether(dir.path(), {{"currency.json", "new coins"}, {"LevelData.dat", "new level"}}, ops);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.file, "currency.json");
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("currency.json", "LevelData.dat")) << "no temporary file, no record";
  EXPECT_EQ(dir.Read("currency.json"), "old coins");
  EXPECT_EQ(dir.Read("LevelData.dat"), "old level");
}

TEST(CommitFaults, ALaterRenameThatFailsIsFinishedByTheNextTryWithNothingLeftOver) {
  testing::TempDir dir;
  dir.Write("currency.json", "old coins");
  dir.Write("LevelData.dat", "old level");
  // Shared with the hook, so the test can mend the disk between two calls while it keeps the same
  // operations.
  auto broken = std::make_shared<bool>(true);
  FileOps ops;
  ops.rename = [broken](const char* from, const char* to) {
    // By now currency.json has already been replaced, so the save can't be undone, only completed.
    // That is why the record has to outlive this failure, unlike in the test above.
    if (*broken && fs::path(to).filename() == "LevelData.dat") {
      errno = EIO;
      return -1;
    }
    return ::rename(from, to);
  };
  auto r = WriteFilesTogether(dir.path(), {{"currency.json", "coins 1"}, {"LevelData.dat", "level 1"}}, ops);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.file, "LevelData.dat");
  EXPECT_TRUE(dir.Exists(kCommitRecordName)) << "kept: one file is new, the record finishes the other";

  // While the rename still fails, the next try does not pile up another set of files.
  r = WriteFilesTogether(dir.path(), {{"currency.json", "coins 2"}, {"LevelData.dat", "level 2"}}, ops);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(dir.Names().size(), 4u) << "the two files, the record and the one file it still names";

  *broken = false;
  // The record of an earlier try is still there when this one begins. It must be dealt with first:
  // if it were replayed later, its older level would land on top of "level 3".
  r = WriteFilesTogether(dir.path(), {{"currency.json", "coins 3"}, {"LevelData.dat", "level 3"}}, ops);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("currency.json", "LevelData.dat"));
  EXPECT_EQ(dir.Read("currency.json"), "coins 3");
  EXPECT_EQ(dir.Read("LevelData.dat"), "level 3");
}

TEST(CommitFaults, ARecordThatCannotBeFinishedAtStartIsKeptWithItsFiles) {
  // A kill between the two renames of a win: currency.json is new, LevelData.dat is still to go.
  testing::TempDir dir;
  dir.Write("currency.json", "{\"coins\": 547}\n");
  dir.Write("LevelData.dat", "old level");
  dir.Write("LevelData.dat.tmp.1.2", "new level");
  // Between the header and "end", a line pairs a temporary file with its target, parted by a tab.
  // Only LevelData.dat is listed, because the currency rename is already done.
  dir.Write(kCommitRecordName, "recess commit 1\nLevelData.dat.tmp.1.2\tLevelData.dat\nend\n");
  struct Case {
    const char* name;
    std::function<FileOps()> ops;
  };
  const std::vector<Case> cases = {
      {"the record cannot be read",
       [] { return testing::FaultyReads(kCommitRecordName, {testing::ReadFault::Kind::Error, EIO, 1, 100}); }},
      {"its file cannot be moved",
       [] {
         FileOps ops;
         ops.rename = [](const char*, const char*) {
           errno = EIO;
           return -1;
         };
         return ops;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The world lives in its own block so that its last save is over before the directory is
      // checked.
      World w(In(dir));
      w.log().SetEcho(false);
      // Set before the first Get of the stores, because the record is replayed while they are
      // being made; fileOps() would come too late.
      Stores::openingOps = c.ops();
      auto& stores = w.Get<Stores>();
      EXPECT_TRUE(stores.GroupBlocked());
      // The two cases word their message differently, so the sum accepts either one but not both,
      // nor a repeat.
      EXPECT_EQ(w.log().Count("the save it records is left as it is") + w.log().Count("its record is kept"), 1u);
      // A blocked group still loads: 547 is what the finished rename left in currency.json.
      EXPECT_EQ(Currency(w).Get("coins"), 547);
      stores.HoldCurrencyForNextSave();
      Currency(w).Set("coins", 747);
      stores.SaveFile("LevelData.dat", "another level");
      // The frames give the stores chances to retry, and the refusal must still be logged just
      // once.
      for (int i = 0; i < 3; ++i) w.Frame();
      stores.WaitForWrites();
      EXPECT_EQ(w.log().Count("removed"), 0u) << "the file the record names is no leftover";
      EXPECT_EQ(w.log().Count("not saving LevelData.dat: it is saved together with what could not be read (" +
                              std::string(kCommitRecordName) + ")"),
                1u);
    }
    EXPECT_THAT(dir.Names(), UnorderedElementsAre("currency.json", "LevelData.dat", "LevelData.dat.tmp.1.2",
                                                  kCommitRecordName));
    EXPECT_EQ(dir.Read("LevelData.dat"), "old level");
    // The 747 stayed in memory. On disk it would be a reward whose level was never saved.
    EXPECT_EQ(dir.Read("currency.json"), "{\"coins\": 547}\n");
  }
  // A start that can finish it does.
  World w(In(dir));
  w.log().SetEcho(false);
  // Making the stores is enough to replay the record; no frame has to run. It also shows that both
  // blocked starts left the record usable.
  w.Get<Stores>();
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("currency.json", "LevelData.dat"));
  EXPECT_EQ(dir.Read("LevelData.dat"), "new level");
}

TEST(CommitFaults, TheStartCountsEveryUnfinishedWriteItRemoves) {
  testing::TempDir dir;
  // No commit record lies beside these files, so no temporary file is claimed by one and all four
  // may go, the record's own included.
  dir.Write("LevelData.dat.tmp.12.0", "a");
  dir.Write("currency.json.tmp.12.1", "b");
  dir.Write(std::string(kCommitRecordName) + ".tmp.12.2", "c");
  dir.Write("prefs.json.tmp.12.3", "d");
  World w(In(dir));
  w.log().SetEcho(false);
  w.Get<Stores>();
  EXPECT_EQ(w.log().Count("removed 4 unfinished write(s)"), 1u);
  // The second count shows that the total comes in a single line, with no extra line for a file or
  // a store.
  EXPECT_EQ(w.log().Count("removed"), 1u);
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace recess
