// The game's start against reads that fail: the progress file and the stores read at start-up
// lose nothing to a read that fails for a moment, and a file that cannot be read at all keeps
// the whole level win (its progress and its reward) off the disk, so the next start that reads
// it has the pair it had before, never a new level with the old cash or the other way round.

#include <cerrno>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/menu_fixture.h"
#include "tests/support/read_faults.h"

namespace recess {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using testing::FaultyReads;
using testing::In;
using testing::MakeMenu;
using testing::Progress;
using testing::ReadFault;
using testing::ReadFaultLog;
using testing::ReadProgress;
using testing::TempDir;

constexpr int kLevels = 5;
const std::string kCurrency = "{\n  \"coins\": 347,\n  \"diamonds\": 10\n}\n";
const std::string kPrefs = "{\n  \"4,2Buy\": 1,\n  \"Complete\": 3\n}\n";

// A profile three levels in: the files as the game left them.
void WriteProfile(const TempDir& dir) {
  testing::WriteProgress(dir, Progress(kLevels, 3));
  dir.Write("currency.json", kCurrency);
  dir.Write("prefs.json", kPrefs);
}

// What GUIHandler does for a won level 3: the reward is held for the level, Next records it.
void WinLevelThree(World& w, LevelManger& m) {
  w.Get<Stores>().HoldCurrencyForNextSave();
  Currency(w).Set("coins", Currency(w).Get("coins") + 200);
  Prefs(w).SetInt("Complete", 3);
  m.LevelCompleted(0);
  for (int i = 0; i < 3; ++i) w.Frame();
  w.Get<Stores>().WaitForWrites();
}

struct FileFault {
  const char* file;
  ReadFault fault;
};

std::vector<FileFault> Each(std::vector<ReadFault> faults) {
  std::vector<FileFault> out;
  for (const char* file : {"LevelData.dat", "currency.json", "prefs.json"})
    for (const auto& f : faults) out.push_back({file, f});
  return out;
}

TEST(ProgressReads, AReadThatFailsForAMomentAtStartLosesNothing) {
  using K = ReadFault::Kind;
  for (const auto& [file, fault] : Each({{K::Error, EIO, 1, 1},
                                         {K::Error, EIO, 2, 1},
                                         {K::Error, EIO, 1, kReadRetries},
                                         {K::Error, EINTR, 1, 3},
                                         {K::Short, 0, 1, 10000, 3}})) {
    SCOPED_TRACE(std::string(file) + ": " + testing::Describe(fault));
    TempDir dir;
    WriteProfile(dir);
    World w(In(dir));
    w.log().SetEcho(false);
    auto seen = std::make_shared<ReadFaultLog>();
    Stores::openingOps = FaultyReads(file, fault, seen);
    auto* m = MakeMenu(w, kLevels);
    EXPECT_GT(seen->injected, 0) << "the fault was met";
    EXPECT_EQ(m->currentLevel, 3);
    EXPECT_EQ(Currency(w).Get("coins"), 347);
    EXPECT_EQ(Prefs(w).GetInt("4,2Buy"), 1);
    EXPECT_EQ(w.log().Count("storage:"), 0u);
    EXPECT_EQ(w.log().Count("unreadable"), 0u);

    WinLevelThree(w, *m);
    EXPECT_EQ(ReadProgress(dir), Progress(kLevels, 4)) << "the win is saved";
    EXPECT_THAT(dir.Read("currency.json"), HasSubstr("547"));
    EXPECT_THAT(dir.Names(), UnorderedElementsAre("LevelData.dat", "currency.json", "prefs.json"))
        << "nothing set aside";
  }
}

TEST(ProgressReads, AFileThatCannotBeReadKeepsTheWholeWinOffTheDisk) {
  using K = ReadFault::Kind;
  for (const auto& [file, fault] : Each({{K::Error, EIO, 1, kReadRetries + 1}, {K::Error, EIO, 2, 100}})) {
    SCOPED_TRACE(std::string(file) + ": " + testing::Describe(fault));
    const std::string name = file;
    const bool inGroup = name != "prefs.json";
    TempDir dir;
    WriteProfile(dir);
    const std::string level = dir.Read("LevelData.dat");
    {
      World w(In(dir));
      w.log().SetEcho(false);
      Stores::openingOps = FaultyReads(file, fault);
      auto* m = MakeMenu(w, kLevels);
      auto& stores = w.Get<Stores>();
      EXPECT_EQ(w.log().Count("cannot read " + (dir.path() / name).string()), 1u) << "said once";
      EXPECT_EQ(stores.GroupBlocked(), inGroup);
      EXPECT_EQ(m->currentLevel, name == "LevelData.dat" ? 1 : 3) << "plays on with what it has";
      EXPECT_EQ(Currency(w).Get("coins"), name == "currency.json" ? 0 : 347);

      WinLevelThree(w, *m);
      Prefs(w).SetInt("CurrentLevel", 4);
      for (int i = 0; i < 3; ++i) w.Frame();
      stores.WaitForWrites();
      EXPECT_EQ(dir.Read("LevelData.dat") == level, inGroup) << "never saved over, nor alone";
      EXPECT_EQ(dir.Read("currency.json") == kCurrency, inGroup) << "the reward waits with its level";
      if (inGroup) {
        EXPECT_THAT(dir.Read("prefs.json"), HasSubstr("\"CurrentLevel\": 4")) << "prefs.json is no partner of theirs";
        const std::string partner = name == "currency.json" ? "LevelData.dat" : "currency.json";
        EXPECT_EQ(w.log().Count("not saving " + partner + ": it is saved together with what could not be read (" +
                                name + ")"),
                  1u);
        EXPECT_THAT(stores.UnsavedFiles(), Contains(dir.path() / "LevelData.dat"));
        EXPECT_THAT(stores.UnsavedFiles(), Contains(dir.path() / "currency.json"));
      } else {
        EXPECT_EQ(dir.Read("prefs.json"), kPrefs);
        EXPECT_EQ(ReadProgress(dir), Progress(kLevels, 4));
        EXPECT_THAT(stores.UnsavedFiles(), ElementsAre(dir.path() / "prefs.json"));
      }
    }
    EXPECT_THAT(dir.Names(), UnorderedElementsAre("LevelData.dat", "currency.json", "prefs.json"))
        << "nothing set aside: an I/O error is not a broken file";
    if (inGroup) {
      EXPECT_EQ(dir.Read("LevelData.dat"), level);
      EXPECT_EQ(dir.Read("currency.json"), kCurrency);
    }
    // The next start that reads everything has a pair the game had.
    World next(In(dir));
    next.log().SetEcho(false);
    auto* m = MakeMenu(next, kLevels);
    EXPECT_EQ(next.log().Count("storage:"), 0u);
    if (inGroup) {
      EXPECT_EQ(m->currentLevel, 3);
      EXPECT_EQ(Currency(next).Get("coins"), 347);
    } else {
      EXPECT_EQ(m->currentLevel, 4);
      EXPECT_EQ(Currency(next).Get("coins"), 547);
    }
  }
}

TEST(ProgressReads, AReadLaterInTheGameThatFailsLeavesTheFileAndItsPartner) {
  // The progress is read again after each save; a read that fails there (the file's bytes are
  // not in memory any more) is no reason to write a fresh progress over it.
  TempDir dir;
  WriteProfile(dir);
  const std::string level = dir.Read("LevelData.dat");
  World w(In(dir));
  w.log().SetEcho(false);
  auto* m = MakeMenu(w, kLevels);
  auto& stores = w.Get<Stores>();
  stores.fileOps() = FaultyReads("LevelData.dat", {ReadFault::Kind::Error, EIO, 1, 100});
  m->InitializVariables();
  EXPECT_EQ(w.log().Count("cannot read"), 1u);
  WinLevelThree(w, *m);
  EXPECT_EQ(dir.Read("LevelData.dat"), level);
  EXPECT_EQ(dir.Read("currency.json"), kCurrency);
  EXPECT_FALSE(dir.Exists("LevelData.dat.bad"));
}

}  // namespace
}  // namespace recess
