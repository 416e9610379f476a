// Saves through the world's stores: files that land together or not at all, the commit
// record that finishes a save cut short, and failing saves that wait before they try again.

#include <cerrno>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/storage/stores.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

WorldOptions In(const testing::TempDir& dir) {
  WorldOptions o;
  o.dataDir = dir.path();
  return o;
}

// Renames into `target` fail while `*broken`; others go through.
FileOps RenameOntoFails(std::string target, std::shared_ptr<bool> broken) {
  FileOps ops;
  ops.rename = [target, broken](const char* from, const char* to) {
    if (*broken && fs::path(to).filename() == target) {
      errno = EIO;
      return -1;
    }
    return ::rename(from, to);
  };
  return ops;
}

TEST(FilesTogether, ACrashAfterTheRecordIsFinishedAtTheNextStartAndOnlyOnce) {
  testing::TempDir dir;
  dir.Write("currency.json", "{\"coins\": 10}\n");
  dir.Write("LevelData.dat", "old level");
  auto broken = std::make_shared<bool>(true);
  // The second rename fails: the first file is new, the second old, the record on disk,
  // as a kill between the two renames leaves them.
  auto r = WriteFilesTogether(dir.path(), {{"currency.json", "{\"coins\": 99}\n"}, {"LevelData.dat", "new level"}},
                              RenameOntoFails("LevelData.dat", broken));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(dir.Exists(kCommitRecordName));
  EXPECT_EQ(dir.Read("LevelData.dat"), "old level");

  std::string report;
  EXPECT_EQ(ReplayCommitRecord(dir.path(), &report), 1u);
  EXPECT_THAT(report, HasSubstr("finished a save that was cut short"));
  EXPECT_EQ(dir.Read("currency.json"), "{\"coins\": 99}\n");
  EXPECT_EQ(dir.Read("LevelData.dat"), "new level");
  EXPECT_FALSE(dir.Exists(kCommitRecordName));
  EXPECT_EQ(dir.Names().size(), 2u) << "no temporary file is left";

  EXPECT_EQ(ReplayCommitRecord(dir.path(), &report), 0u) << "nothing to do twice";
  EXPECT_EQ(dir.Read("LevelData.dat"), "new level");
}

TEST(FilesTogether, AFailureBeforeTheRecordLeavesEveryFileOld) {
  testing::TempDir dir;
  dir.Write("currency.json", "old coins");
  dir.Write("LevelData.dat", "old level");
  int writes = 0;
  FileOps ops;
  ops.write = [&](int fd, const void* d, size_t n) -> ssize_t {
    if (++writes == 2) {  // the second file's bytes
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, d, n);
  };
  EXPECT_FALSE(WriteFilesTogether(dir.path(), {{"currency.json", "new"}, {"LevelData.dat", "new"}}, ops).ok);
  EXPECT_EQ(dir.Read("currency.json"), "old coins");
  EXPECT_EQ(dir.Read("LevelData.dat"), "old level");
  EXPECT_EQ(dir.Names().size(), 2u) << "no record, no temporary file";
}

TEST(FilesTogether, ARecordThatIsNotOursIsKeptAsideAndTouchesNothing) {
  testing::TempDir dir;
  dir.Write("LevelData.dat", "mine");
  dir.Write("LevelData.dat.tmp.1.1", "someone else's");
  dir.Write(kCommitRecordName, "recess commit 1\nLevelData.dat.tmp.1.1\t../LevelData.dat\nend\n");
  std::string report;
  EXPECT_EQ(ReplayCommitRecord(dir.path(), &report), 0u);
  EXPECT_THAT(report, HasSubstr("is not a commit record"));
  EXPECT_EQ(dir.Read("LevelData.dat"), "mine");
  EXPECT_TRUE(dir.Exists(std::string(kCommitRecordName) + ".bad"));
}

TEST(WorldSaves, AHeldRewardLandsOnlyWithTheNextFile) {
  testing::TempDir dir;
  {
    World w(In(dir));
    w.log().SetEcho(false);
    auto& stores = w.Get<Stores>();
    stores.HoldCurrencyForNextSave();
    Currency(w).Set("coins", 200);
    for (int i = 0; i < 5; ++i) w.Frame();
    EXPECT_FALSE(dir.Exists("currency.json")) << "the reward waits for its level";
    EXPECT_EQ(Currency(w).Get("coins"), 200) << "memory holds it all along";

    stores.SaveFile("LevelData.dat", "level two unlocked");
    EXPECT_EQ(dir.Read("LevelData.dat"), "level two unlocked");
    EXPECT_THAT(dir.Read("currency.json"), HasSubstr("200"));
    EXPECT_FALSE(dir.Exists(kCommitRecordName));
    EXPECT_FALSE(stores.currencyHeld());

    Currency(w).Set("coins", 150);  // a purchase afterwards is saved on its own again
    w.Frame();
    EXPECT_THAT(dir.Read("currency.json"), HasSubstr("150"));
  }
}

TEST(WorldSaves, AFailedWinIsRetriedWholeAndNeverSplit) {
  testing::TempDir dir;
  World w(In(dir));
  w.log().SetEcho(false);
  auto& stores = w.Get<Stores>();
  auto broken = std::make_shared<bool>(true);
  w.Get<Stores>().fileOps() = RenameOntoFails("LevelData.dat", broken);
  stores.HoldCurrencyForNextSave();
  Currency(w).Set("coins", 200);
  stores.SaveFile("LevelData.dat", "won");
  EXPECT_EQ(w.log().Count("LevelData.dat couldn't be saved"), 1u);
  std::string error;
  EXPECT_EQ(stores.ReadFile("LevelData.dat", 1000, error), "won") << "a read sees the save";

  // A purchase while the win is unsaved must not reach the disk alone: the record of the
  // failed try would undo it at the next start.
  Currency(w).Set("coins", 120);
  *broken = false;
  for (int i = 0; i < 3; ++i) w.Frame();
  EXPECT_EQ(dir.Read("LevelData.dat"), "won");
  EXPECT_THAT(dir.Read("currency.json"), HasSubstr("120"));
  EXPECT_FALSE(dir.Exists(kCommitRecordName));
  EXPECT_TRUE(w.log().Contains("saved " + (dir.path() / "LevelData.dat").string() + " again"));
}

TEST(WorldSaves, AFailingSaveWaitsLongerEachTimeButANewChangeIsTriedAtOnce) {
  testing::TempDir dir;
  World w(In(dir));
  w.log().SetEcho(false);
  auto tries = std::make_shared<int>(0);
  FileOps full;
  full.write = [tries](int, const void*, size_t) -> ssize_t {
    ++*tries;
    errno = ENOSPC;
    return -1;
  };
  w.Get<Stores>().fileOps() = full;
  Prefs(w).SetInt("volume", 3);
  const int frames = 1000;
  for (int i = 0; i < frames; ++i) w.Frame();
  // 1, 2, 4, ... up to the cap: about a dozen tries, not a thousand.
  EXPECT_GE(*tries, 8);
  EXPECT_LE(*tries, 14);
  EXPECT_EQ(w.log().Count("could not save"), 1u);

  const int before = *tries;
  Prefs(w).SetInt("volume", 4);
  w.Frame();
  EXPECT_EQ(*tries, before + 1) << "a new change is tried in its own frame";

  w.Get<Stores>().fileOps() = FileOps{};
  for (int i = 0; i < static_cast<int>(Stores::kMaxRetryFrames) + 1; ++i) w.Frame();
  EXPECT_THAT(dir.Read("prefs.json"), HasSubstr("4")) << "the disk has room again: saved at the next try";
}

TEST(WorldSaves, TheEndOfTheWorldTriesOnceMoreWhateverTheWait) {
  testing::TempDir dir;
  {
    World w(In(dir));
    w.log().SetEcho(false);
    auto broken = std::make_shared<bool>(true);
    w.Get<Stores>().fileOps() = RenameOntoFails("prefs.json", broken);
    Prefs(w).SetInt("volume", 5);
    for (int i = 0; i < 200; ++i) w.Frame();  // now in a long wait
    *broken = false;
  }
  EXPECT_THAT(dir.Read("prefs.json"), HasSubstr("5"));
}

}  // namespace
}  // namespace recess
