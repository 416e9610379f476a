/*
 * Follows saved level progress from LevelData.dat into the manager and its buttons and back to
 * disk. A typical test puts a file in a temporary folder, makes the menu, which loads it, then
 * completes or resets a level and compares memory, screen and disk. Saves can still be under way
 * when the call that asked for them returns, so tests wait for the stores before they look at the
 * result. Other tests supply damaged files, lists of the wrong length or failing file operations,
 * and expect the progress in memory to stay playable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/menu_fixture.h"
#include "tests/support/writer_gate.h"

namespace recess {
namespace {

using testing::In;
using testing::MakeMenu;
using testing::Progress;
using testing::ReadProgress;
using testing::TempDir;
using testing::WriteProgress;

TEST(LevelProgress, FirstRunCreatesTheDefaultFileAndMarksLevelOne) {
  TempDir dir;
  World w(In(dir));
  w.log().SetEcho(false);
  auto* m = MakeMenu(w, 4);

  auto file = ReadProgress(w, dir);
  ASSERT_TRUE(file) << "the default progress is written at creation";
  EXPECT_EQ(file->Stars, (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(file->Levels, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(file->highScore, 0);
  EXPECT_FALSE(file->IsGameStartedFirstTime);
  EXPECT_EQ(m->currentLevel, 1);
  EXPECT_TRUE(LevelManger::ins.ptr() == m);
  EXPECT_TRUE(w.IsPersistent(m->gameObject()));
  EXPECT_TRUE(w.log().Lines().empty()) << "a missing file on the first run is not an error";

  w.Frame();
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    auto* b = testing::ButtonOf(*m, level);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->LevelNo->text, "Level " + std::to_string(level));
    EXPECT_TRUE(b->LevelNo->enabled());
    EXPECT_EQ(b->CurrentLevel->activeSelf(), level == 1);
    EXPECT_EQ(b->LockIcon->activeSelf(), level != 1);
    EXPECT_EQ(b->btn->interactable, level == 1);
    EXPECT_EQ(b->Unlock, level == 1);
    EXPECT_EQ(testing::StarsShown(*b), 0);
  }
}

TEST(LevelProgress, FilePathJoinsTheDataFolderAndTheFileName) {
  TempDir dir;
  World w(In(dir));
  auto* m = MakeMenu(w, 1);
  EXPECT_EQ(m->FilePath(), dir.path() / "LevelData.dat");
  // The first save may still be in progress when MakeMenu returns, so the check for the file has
  // to wait.
  w.Get<Stores>().WaitForWrites();
  EXPECT_TRUE(dir.Exists("LevelData.dat"));
}

// Completion from the level-selection flow: the played level is the "Complete" key.
TEST(LevelProgress, LevelCompletedRecordsThePlayedLevel) {
  struct Case {
    const char* name;
    int unlocked;
    int64_t complete;  // the played-level key; -1: never written
    int star;
    std::vector<bool> levels;
    std::vector<int32_t> stars;
    int currentLevel;
  };
  // The played level's stars go to index Complete - 1. With 2 levels open and Complete 2, index 2
  // becomes true and level 3 is current; with 5 open and Complete 3, the 2 stars land at index 2
  // and no lock changes. Keys outside 1 to 6 change neither list, yet next is raised in these
  // cases too.
  const std::vector<Case> cases = {
      {"replaying level 3 of 5 open", 5, 3, 2, {true, true, true, true, true, false}, {0, 0, 2, 0, 0, 0}, 5},
      {"finishing the highest level opens the next", 2, 2, 0, {true, true, true, false, false, false}, {0, 0, 0, 0, 0, 0}, 3},
      {"stale key 0 records nothing", 2, 0, 3, {true, true, false, false, false, false}, {0, 0, 0, 0, 0, 0}, 2},
      {"key never written records nothing", 2, -1, 3, {true, true, false, false, false, false}, {0, 0, 0, 0, 0, 0}, 2},
      {"stale key beyond the count records nothing", 2, 9, 3, {true, true, false, false, false, false}, {0, 0, 0, 0, 0, 0}, 2},
      {"the last level played before it is open: stars only", 3, 6, 1, {true, true, true, false, false, false}, {0, 0, 0, 0, 0, 1}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteProgress(dir, Progress(6, c.unlocked));
    World w(In(dir));
    w.log().SetEcho(false);
    // A complete of -1 leaves the key unwritten, which is a different start from a stored 0,
    // though both record nothing.
    if (c.complete >= 0) Prefs(w).SetInt("Complete", c.complete);
    auto* m = MakeMenu(w, 6);
    // The case before raised next, so this also shows that a new world starts with it lowered.
    EXPECT_FALSE(LevelManger::next.get());

    m->LevelCompleted(c.star);

    EXPECT_TRUE(LevelManger::next.get());
    auto file = ReadProgress(w, dir);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Levels, c.levels);
    EXPECT_EQ(file->Stars, c.stars);
    EXPECT_EQ(m->Levels, c.levels);
    EXPECT_EQ(m->currentLevel, c.currentLevel);
    EXPECT_TRUE(testing::ButtonOf(*m, c.currentLevel)->CurrentLevel->activeSelf());
    EXPECT_TRUE(testing::ButtonOf(*m, c.currentLevel)->btn->interactable);
    EXPECT_TRUE(w.log().Lines().empty());
  }
}

// A completion saves and loads again at once: the load must see the save while the disk
// still holds the old file, or it would lock the level it just opened.
TEST(LevelProgress, ACompletionReadsBackItsSaveWhileTheDiskIsBusy) {
  TempDir dir;
  WriteProgress(dir, Progress(4, 2));
  World w(In(dir));
  w.log().SetEcho(false);
  auto gate = std::make_shared<testing::Gate>();
  // The held operations go in before the menu is made, so no save by this manager can slip past
  // the gate.
  w.Get<Stores>().fileOps() = testing::HeldAt(gate);
  Prefs(w).SetInt("Complete", 2);
  auto* m = MakeMenu(w, 4);

  m->LevelCompleted(0);
  w.RunFrames(3);

  // Reads the disk without waiting: the gate is still closed, so a wait for the writes here would
  // not end.
  EXPECT_EQ(ReadProgress(dir), Progress(4, 2)) << "still on its way";
  EXPECT_EQ(m->Levels, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(m->currentLevel, 3);
  EXPECT_TRUE(testing::ButtonOf(*m, 3)->btn->interactable);
  gate->Open();
  EXPECT_EQ(ReadProgress(w, dir), Progress(4, 3));
}

TEST(LevelProgress, CompletingOnceEverythingIsOpenOnlyRaisesNext) {
  TempDir dir;
  WriteProgress(dir, Progress(3, 3, {1, 2, 3}));
  World w(In(dir));
  // Level 2 has 2 stars and is completed again with 0. With all three levels open nothing is
  // recorded, so the 2 is not overwritten; the file is compared byte for byte.
  Prefs(w).SetInt("Complete", 2);
  auto* m = MakeMenu(w, 3);
  const std::string before = dir.Read("LevelData.dat");

  m->LevelCompleted(0);

  EXPECT_TRUE(LevelManger::next.get());
  w.Get<Stores>().WaitForWrites();
  EXPECT_EQ(dir.Read("LevelData.dat"), before);
  EXPECT_EQ(m->Stars, (std::vector<int>{1, 2, 3}));
}

TEST(LevelProgress, CompletedOpensTheNextLockedLevelAndReloadsTheScene) {
  TempDir dir;
  WriteProgress(dir, Progress(4, 2));
  World w(In(dir));
  w.log().SetEcho(false);
  int builds = 0;
  w.RegisterScene("Menu", [&](World& world) {
    ++builds;
    // The manager outlives the reload, so the menu is built in the first round only; building it
    // again would add a second manager.
    if (builds == 1) MakeMenu(world, 4);
    return true;
  });
  w.LoadScene("Menu");
  w.Frame();
  auto* m = LevelManger::ins.ptr();
  ASSERT_NE(m, nullptr);

  // The argument is the star count, not a level. Levels 1 and 2 are open, so the 3 stars go to
  // level 2, the highest open one, at index 1, and level 3 is unlocked. The Complete key is not
  // set here.
  TypeOf<LevelManger>().Call(*m, "Completed", 3);

  EXPECT_TRUE(LevelManger::next.get());
  EXPECT_EQ(ReadProgress(w, dir)->Levels, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(ReadProgress(w, dir)->Stars, (std::vector<int32_t>{0, 3, 0, 0}));
  EXPECT_EQ(m->currentLevel, 3);
  EXPECT_NE(std::ranges::find(w.log().Lines(), std::string("LevelManger: unlocking level 3")), w.log().Lines().end())
      << "the level it recorded goes to the log";
  w.Frame();
  EXPECT_EQ(builds, 2) << "the active scene is loaded again";
  EXPECT_TRUE(LevelManger::ins.get()) << "the manager survives the reload";
}

TEST(LevelProgress, ResetWritesTheDefaultAndRaisesReset) {
  TempDir dir;
  WriteProgress(dir, Progress(4, 3, {2, 1, 0}));
  World w(In(dir));
  int builds = 0;
  w.RegisterScene("Menu", [&](World& world) {
    ++builds;
    if (builds == 1) MakeMenu(world, 4);
    return true;
  });
  w.LoadScene("Menu");
  w.Frame();
  // Both keys get a value other than 0, so a reset that cleared them would show below.
  Prefs(w).SetInt("Complete", 3);
  Prefs(w).SetInt("CurrentLevel", 3);
  auto* m = LevelManger::ins.ptr();

  m->Reset();

  EXPECT_TRUE(LevelManger::reset.get());
  auto file = ReadProgress(w, dir);
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, Progress(4, 1)) << "default progress, first-time flag false";
  EXPECT_EQ(m->currentLevel, 1);
  EXPECT_FALSE(m->IsGameStartedFirstTime);
  EXPECT_EQ(Prefs(w).GetInt("Complete"), 3) << "reset leaves the played-level key alone";
  EXPECT_EQ(Prefs(w).GetInt("CurrentLevel"), 3);
  w.Frame();
  EXPECT_EQ(builds, 2);
}

// Anything that is not a LevelData stream counts as missing, and the old bytes are kept.
TEST(LevelProgress, BytesAfterTheEndAreIgnoredWithOneLine) {
  TempDir dir;
  const std::string valid = nrbf::WriteLevelData(Progress(3, 2, {1}));
  // The stream itself is complete, so the 17 added bytes are reported and not treated as damage;
  // hence there is no .bad copy.
  dir.Write("LevelData.dat", valid + std::string(17, '\x7f'));
  World w(In(dir));
  w.log().SetEcho(false);
  auto* m = MakeMenu(w, 3);
  EXPECT_EQ(m->currentLevel, 2) << "the saved progress is kept";
  EXPECT_FALSE(dir.Exists("LevelData.dat.bad"));
  EXPECT_EQ(w.log().Count("LevelData.dat: ignored 17 bytes after the end of the saved progress"), 1u);
}

TEST(LevelProgress, UnreadableFileIsKeptAsBadAndReplacedByTheDefault) {
  const std::string valid = nrbf::WriteLevelData(Progress(3, 2, {1}));
  std::string otherClass = valid;
  // Both names have 9 letters, so the stream keeps its length and everything after the name stays
  // in place; the class name alone makes the file unreadable.
  otherClass.replace(otherClass.find("LevelData"), 9, "LevelDate");
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"not NRBF at all", "these are not the bytes you are looking for"},
      {"cut short", valid.substr(0, valid.size() / 2)},
      {"another class", otherClass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("LevelData.dat", c.bytes);
    World w(In(dir));
    w.log().SetEcho(false);
    auto* m = MakeMenu(w, 3);

    EXPECT_EQ(ReadProgress(w, dir), Progress(3, 1));
    ASSERT_TRUE(dir.Exists("LevelData.dat.bad"));
    EXPECT_EQ(dir.Read("LevelData.dat.bad"), c.bytes);
    EXPECT_EQ(m->currentLevel, 1);
    EXPECT_EQ(w.log().Count("LevelData.dat"), 1u);
  }
}

TEST(LevelProgress, FailedSaveKeepsTheOldFileAndLogsOnce) {
  TempDir dir;
  WriteProgress(dir, Progress(4, 2, {3}));
  const std::string before = dir.Read("LevelData.dat");
  World w(In(dir));
  w.log().SetEcho(false);
  Prefs(w).SetInt("Complete", 2);
  auto* m = MakeMenu(w, 4);
  // One operation is replaced and the others keep their defaults, so the failure comes while
  // writing, after a file has been opened. That is why the folder is checked for leftovers below.
  FileOps diskFull;
  diskFull.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  // Swapped in after the menu is made, so the save that fails is the completion's.
  w.Get<Stores>().fileOps() = diskFull;

  m->LevelCompleted(2);

  w.Get<Stores>().WaitForWrites();
  EXPECT_EQ(dir.Read("LevelData.dat"), before);
  EXPECT_EQ(w.log().Count("couldn't be saved"), 1u);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"LevelData.dat"})) << "no temporary file is left";
  EXPECT_TRUE(LevelManger::next.get());
  EXPECT_EQ(m->Levels, (std::vector<bool>{true, true, true, false})) << "the completion stays in memory";
  EXPECT_EQ(m->Stars, (std::vector<int>{3, 2, 0, 0}));
  EXPECT_EQ(m->currentLevel, 3);
  EXPECT_TRUE(testing::ButtonOf(*m, 3)->btn->interactable);

  // The next save that gets through writes it.
  w.Get<Stores>().fileOps() = FileOps{};
  // Save writes what is in memory, which includes the completion that did not reach the disk:
  // levels 1 to 3 open, stars 3 and 2. The failure count stays at 1 because this save succeeds.
  m->Save();
  EXPECT_EQ(ReadProgress(w, dir), Progress(4, 3, {3, 2}));
  EXPECT_EQ(w.log().Count("couldn't be saved"), 1u);
}

TEST(LevelProgress, ResetThatCannotBeSavedStillResetsTheScreen) {
  TempDir dir;
  WriteProgress(dir, Progress(3, 3, {1, 1, 1}));
  const std::string before = dir.Read("LevelData.dat");
  World w(In(dir));
  w.log().SetEcho(false);
  auto* m = MakeMenu(w, 3);
  FileOps noRename;
  // The rename is what puts newly written bytes in place of the old file, so when it fails the old
  // file is still whole.
  noRename.rename = [](const char*, const char*) {
    errno = EIO;
    return -1;
  };
  w.Get<Stores>().fileOps() = noRename;

  m->Reset();

  w.Get<Stores>().WaitForWrites();
  EXPECT_EQ(dir.Read("LevelData.dat"), before);
  EXPECT_EQ(m->Levels, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(m->Stars, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(m->currentLevel, 1);
  EXPECT_FALSE(m->IsGameStartedFirstTime);
  EXPECT_FALSE(testing::ButtonOf(*m, 2)->btn->interactable);
  // A lower bound: the test leaves open how many saves Reset tries.
  EXPECT_GE(w.log().Count("couldn't be saved"), 1u);
}

TEST(LevelProgress, FailedFirstSaveStillLeavesAPlayableDefault) {
  TempDir dir;
  World w(In(dir));
  w.log().SetEcho(false);
  FileOps noOpen;
  noOpen.open = [](const char*, int, mode_t) {
    errno = EROFS;
    return -1;
  };
  // Set before MakeMenu because the default progress is saved during creation; any later, that
  // first save could already have gone through.
  w.Get<Stores>().fileOps() = noOpen;
  auto* m = MakeMenu(w, 3);

  w.Get<Stores>().WaitForWrites();
  EXPECT_FALSE(dir.Exists("LevelData.dat"));
  EXPECT_EQ(m->Levels, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(m->currentLevel, 1);
  EXPECT_EQ(w.log().Count("couldn't be saved"), 1u);
}

// Files from a build with another number of levels.
TEST(LevelProgress, FilesForAnotherLevelCountAreFitted) {
  struct Case {
    const char* name;
    nrbf::LevelDataRecord file;
    std::vector<bool> levels;
    std::vector<int> stars;
    int currentLevel;
  };
  // Default-constructed, so it carries no lists; level 1 is opened all the same, otherwise there
  // would be no level to play.
  nrbf::LevelDataRecord noLists;
  // Seven entries for a game of five levels. The open seventh must not count: the highest open
  // level among the first five is 2, so 2 is current.
  std::vector<bool> longer{true, true, false, false, false, false, true};
  const std::vector<Case> cases = {
      {"shorter: new levels locked with no stars", Progress(3, 3, {1, 2}),
       {true, true, true, false, false}, {1, 2, 0, 0, 0}, 3},
      {"longer: extra entries kept", {std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}, 0, longer, false},
       longer, {1, 2, 3, 4, 5, 6, 7}, 2},
      {"no lists at all: level 1 stays playable", noLists, {true, false, false, false, false}, {0, 0, 0, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteProgress(dir, c.file);
    World w(In(dir));
    auto* m = MakeMenu(w, 5);
    EXPECT_EQ(m->Levels, c.levels);
    EXPECT_EQ(m->Stars, c.stars);
    EXPECT_EQ(m->currentLevel, c.currentLevel);
    for (int level = 1; level <= 5; ++level) {
      SCOPED_TRACE(level);
      auto* b = testing::ButtonOf(*m, level);
      EXPECT_EQ(b->btn->interactable, c.levels[static_cast<size_t>(level - 1)]);
      EXPECT_EQ(b->CurrentLevel->activeSelf(), level == c.currentLevel);
    }
    w.Frame();  // the buttons read their stars: no entry is out of range
  }
}

TEST(LevelProgress, LongerFileKeepsItsExtraEntriesThroughASave) {
  TempDir dir;
  std::vector<bool> levels{true, true, false, false, true, true};
  // The 8 and 9 belong to levels 5 and 6, which this four-level game lacks. Completing level 2
  // changes star index 1 and level index 2, and the save has to write the last two entries back
  // unchanged.
  WriteProgress(dir, {std::vector<int32_t>{0, 0, 0, 0, 8, 9}, 0, levels, false});
  World w(In(dir));
  Prefs(w).SetInt("Complete", 2);
  auto* m = MakeMenu(w, 4);
  m->LevelCompleted(1);
  auto file = ReadProgress(w, dir);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Levels, (std::vector<bool>{true, true, true, false, true, true}));
  EXPECT_EQ(file->Stars, (std::vector<int32_t>{0, 1, 0, 0, 8, 9}));
  EXPECT_EQ(m->currentLevel, 3) << "entries beyond the game's levels are not levels";
}

TEST(LevelProgress, ALaterCopyRemovesItselfAndTheFirstStays) {
  TempDir dir;
  World w(In(dir));
  w.RegisterScene("Menu", [](World& world) {
    MakeMenu(world, 3);
    return true;
  });
  w.LoadScene("Menu");
  w.Frame();
  Ref<LevelManger> first = LevelManger::ins.get();
  ASSERT_TRUE(first);
  // The second load runs MakeMenu again and so creates another manager. The Ref kept in first
  // tells whether ins still names the earlier one, which a count of 1 alone would not show.
  w.LoadScene("Menu");
  w.Frame();
  EXPECT_EQ(w.FindComponents<LevelManger>().size(), 1u);
  EXPECT_TRUE(LevelManger::ins.get() == first);
  // The reloaded scene's buttons still got their lock state from the copy's creation.
  int unlocked = 0;
  for (auto* b : w.FindComponents<LevelsClick>()) unlocked += b->btn->interactable ? 1 : 0;
  EXPECT_EQ(w.FindComponents<LevelsClick>().size(), 3u);
  EXPECT_EQ(unlocked, 1);
}

}  // namespace
}  // namespace recess
