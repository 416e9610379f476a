// Saves through the world's stores: files that land together or not at all, the commit
// record that finishes a save cut short, failing saves that wait before they try again, and
// the background writer: frames that never wait for it, reads that see what is on its way,
// outcomes taken in on the frame loop, and a world that ends only once everything is written.

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/storage/stores.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_gate.h"

namespace recess {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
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
    stores.WaitForWrites();
    EXPECT_FALSE(dir.Exists("currency.json")) << "the reward waits for its level";
    EXPECT_EQ(Currency(w).Get("coins"), 200) << "memory holds it all along";

    stores.SaveFile("LevelData.dat", "level two unlocked");
    stores.WaitForWrites();
    EXPECT_EQ(dir.Read("LevelData.dat"), "level two unlocked");
    EXPECT_THAT(dir.Read("currency.json"), HasSubstr("200"));
    EXPECT_FALSE(dir.Exists(kCommitRecordName));
    EXPECT_FALSE(stores.currencyHeld());

    Currency(w).Set("coins", 150);  // a purchase afterwards is saved on its own again
    w.Frame();
    stores.WaitForWrites();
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
  stores.WaitForWrites();
  EXPECT_EQ(w.log().Count("LevelData.dat couldn't be saved"), 1u);
  std::string error;
  EXPECT_EQ(stores.ReadFile("LevelData.dat", 1000, error), "won") << "a read sees the save";

  // A purchase while the win is unsaved must not reach the disk alone: the record of the
  // failed try would undo it at the next start.
  std::vector<std::string> handedOver;
  w.AddEventListener([&](const EngineEvent& e) {
    if (e.kind == EventKind::StoreWrite) handedOver.push_back(e.text);
  });
  Currency(w).Set("coins", 120);
  for (int i = 0; i < 8; ++i) {
    w.Frame();
    stores.WaitForWrites();
  }
  EXPECT_THAT(handedOver, ::testing::Contains("currency.json + LevelData.dat")) << "the win is tried again";
  EXPECT_THAT(handedOver, ::testing::Each(HasSubstr("LevelData.dat"))) << "the purchase goes only with the win";
  EXPECT_EQ(w.log().Count("LevelData.dat couldn't be saved"), 1u) << "one line for every try of one kind";

  *broken = false;  // the writer is idle: nothing reads it meanwhile
  for (int i = 0; i < 20; ++i) {
    w.Frame();
    stores.WaitForWrites();
  }
  EXPECT_EQ(dir.Read("LevelData.dat"), "won");
  EXPECT_THAT(dir.Read("currency.json"), HasSubstr("120"));
  EXPECT_FALSE(dir.Exists(kCommitRecordName));
  EXPECT_TRUE(w.log().Contains("saved " + (dir.path() / "LevelData.dat").string() + " again"));
}

TEST(WorldSaves, AFailingSaveWaitsLongerEachTimeButANewChangeIsTriedAtOnce) {
  testing::TempDir dir;
  World w(In(dir));
  w.log().SetEcho(false);
  auto& stores = w.Get<Stores>();
  auto tries = std::make_shared<int>(0);
  FileOps full;
  full.write = [tries](int, const void*, size_t) -> ssize_t {
    ++*tries;
    errno = ENOSPC;
    return -1;
  };
  stores.fileOps() = full;
  Prefs(w).SetInt("volume", 3);
  // The writer answers within each frame here, so the waits are exact.
  auto frame = [&] {
    w.Frame();
    stores.WaitForWrites();
  };
  const int frames = 1000;
  for (int i = 0; i < frames; ++i) frame();
  // 1, 2, 4, ... up to the cap: about a dozen tries, not a thousand.
  EXPECT_GE(*tries, 8);
  EXPECT_LE(*tries, 14);
  EXPECT_EQ(w.log().Count("could not save"), 1u);

  const int before = *tries;
  Prefs(w).SetInt("volume", 4);
  frame();
  EXPECT_EQ(*tries, before + 1) << "a new change is tried in its own frame";

  stores.fileOps() = FileOps{};
  for (int i = 0; i < static_cast<int>(Stores::kMaxRetryFrames) + 1; ++i) frame();
  EXPECT_THAT(dir.Read("prefs.json"), HasSubstr("4")) << "the disk has room again: saved at the next try";
}

TEST(WorldSaves, TheEndOfTheWorldTriesOnceMoreWhateverTheWait) {
  testing::TempDir dir;
  std::vector<std::string> lines;
  {
    World w(In(dir));
    w.log().SetEcho(false);
    w.log().AddListener([&](const std::string& line) { lines.push_back(line); });
    auto broken = std::make_shared<bool>(true);
    auto& stores = w.Get<Stores>();
    stores.fileOps() = RenameOntoFails("prefs.json", broken);
    Prefs(w).SetInt("volume", 5);
    for (int i = 0; i < 200; ++i) {  // now in a long wait
      w.Frame();
      stores.WaitForWrites();
    }
    EXPECT_FALSE(dir.Exists("prefs.json"));
    *broken = false;
  }
  EXPECT_THAT(dir.Read("prefs.json"), HasSubstr("5"));
  EXPECT_THAT(lines, Not(::testing::Contains(HasSubstr("is not saved")))) << "the end waited for the last try";
}

TEST(WorldSaves, NoFrameWaitsForTheDiskAndReadsSeeWhatIsOnItsWay) {
  testing::TempDir dir;
  dir.Write("LevelData.dat", "level one");
  World w(In(dir));
  w.log().SetEcho(false);
  auto& stores = w.Get<Stores>();
  auto gate = std::make_shared<testing::Gate>();
  stores.fileOps() = testing::HeldAt(gate);
  Prefs(w).SetInt("volume", 2);
  Currency(w).Set("coins", 30);
  w.Frame();  // both handed over at its end; the disk holds the writer
  stores.SaveFile("LevelData.dat", "level two");
  w.RunFrames(5);

  EXPECT_FALSE(dir.Exists("prefs.json"));
  EXPECT_FALSE(dir.Exists("currency.json"));
  EXPECT_EQ(dir.Read("LevelData.dat"), "level one");
  EXPECT_EQ(stores.savesOnTheirWay(), 3u);
  EXPECT_EQ(Prefs(w).GetInt("volume"), 2) << "memory is the truth meanwhile";
  EXPECT_EQ(Currency(w).Get("coins"), 30);
  std::string error;
  EXPECT_EQ(stores.ReadFile("LevelData.dat", 1000, error), "level two") << "a read sees the save on its way";

  gate->Open();
  stores.WaitForWrites();
  EXPECT_EQ(stores.savesOnTheirWay(), 0u);
  EXPECT_THAT(dir.Read("prefs.json"), HasSubstr("2"));
  EXPECT_THAT(dir.Read("currency.json"), HasSubstr("30"));
  EXPECT_EQ(dir.Read("LevelData.dat"), "level two");
  EXPECT_EQ(stores.ReadFile("LevelData.dat", 1000, error), "level two") << "and the file once it is there";
}

// The target of every rename, in order, as the writer makes them.
struct RenameLog {
  std::mutex mutex;
  std::vector<std::string> targets;
  std::vector<std::string> Taken() {
    std::lock_guard lock(mutex);
    return targets;
  }
};

TEST(WorldSaves, AWinAndPurchasesWhileTheDiskIsBusyLandWholeAndInTheirOrder) {
  testing::TempDir dir;
  dir.Write("currency.json", "{\"coins\": 10}\n");
  dir.Write("LevelData.dat", "level one");
  World w(In(dir));
  w.log().SetEcho(false);
  auto& stores = w.Get<Stores>();
  auto gate = std::make_shared<testing::Gate>();
  auto renames = std::make_shared<RenameLog>();
  FileOps ops;
  ops.rename = [renames](const char* from, const char* to) {
    std::lock_guard lock(renames->mutex);
    renames->targets.push_back(fs::path(to).filename().string());
    return ::rename(from, to);
  };
  stores.fileOps() = testing::HeldAt(gate, ops);

  Prefs(w).SetInt("Complete", 1);
  w.Frame();  // the writer is held at this save
  stores.HoldCurrencyForNextSave();
  Currency(w).Set("coins", 200);  // the level's reward
  w.Frame();
  stores.SaveFile("LevelData.dat", "level two");  // the level it pays for
  Currency(w).Set("coins", 150);  // purchases right after: they wait for the win to land
  w.Frame();
  Currency(w).Set("coins", 120);
  w.Frame();

  gate->Open();
  stores.WaitForWrites();
  w.Frame();
  stores.WaitForWrites();
  // The reward and its level through one commit record, then both purchases as one save.
  EXPECT_THAT(renames->Taken(),
              ElementsAre("prefs.json", kCommitRecordName, "currency.json", "LevelData.dat", "currency.json"));
  EXPECT_THAT(dir.Read("currency.json"), HasSubstr("120"));
  EXPECT_EQ(dir.Read("LevelData.dat"), "level two");
}

TEST(WorldSaves, TheWorldsEndWaitsForEveryWrite) {
  testing::TempDir dir;
  std::vector<std::string> lines;
  {
    World w(In(dir));
    w.log().SetEcho(false);
    w.log().AddListener([&](const std::string& line) { lines.push_back(line); });
    Prefs(w).SetInt("volume", 7);
    Currency(w).Set("coins", 42);
    w.Frame();
    w.Get<Stores>().SaveFile("LevelData.dat", "level two");
  }  // all three on their way
  EXPECT_THAT(dir.Read("prefs.json"), HasSubstr("7"));
  EXPECT_THAT(dir.Read("currency.json"), HasSubstr("42"));
  EXPECT_EQ(dir.Read("LevelData.dat"), "level two");
  EXPECT_THAT(lines, Not(::testing::Contains(HasSubstr("is not saved")))) << ::testing::PrintToString(lines);
}

// The ids of this process's threads now.
std::set<pid_t> Threads() {
  std::set<pid_t> ids;
  for (const auto& e : fs::directory_iterator("/proc/self/task")) ids.insert(std::stoi(e.path().filename().string()));
  return ids;
}

// The writer's thread comes with the stores, before any frame: the frame of the first save
// does not pay for making it.
TEST(WorldSaves, TheWriterIsReadyBeforeTheFirstSave) {
  testing::TempDir dir;
  World w(In(dir));
  w.log().SetEcho(false);
  const std::set<pid_t> before = Threads();
  w.Get<Stores>();
  const std::set<pid_t> withStores = Threads();
  EXPECT_EQ(withStores.size(), before.size() + 1) << "the stores start their writer";
  Prefs(w).SetInt("volume", 7);
  w.Frame();
  w.Get<Stores>().SaveFile("LevelData.dat", "level two");
  w.Frame();
  EXPECT_EQ(Threads(), withStores) << "no save makes a thread";
}

TEST(WorldSaves, AFailedWriteIsLoggedOnTheFrameLoopOncePerKind) {
  testing::TempDir dir;
  World w(In(dir));
  w.log().SetEcho(false);
  const auto frameLoop = std::this_thread::get_id();
  std::vector<std::thread::id> writers;
  w.log().AddListener([&](const std::string&) { writers.push_back(std::this_thread::get_id()); });
  auto& stores = w.Get<Stores>();
  auto error = std::make_shared<std::atomic<int>>(ENOSPC);
  FileOps ops;
  ops.write = [error](int fd, const void* d, size_t n) -> ssize_t {
    if (*error == 0) return ::write(fd, d, n);
    errno = *error;
    return -1;
  };
  stores.fileOps() = ops;

  Prefs(w).SetInt("volume", 1);
  stores.SaveFile("LevelData.dat", "level two");  // both handed to the writer now
  stores.fileOps();  // waits until the writer is idle, and takes nothing in
  EXPECT_EQ(w.log().Count("could not save"), 0u) << "the outcome waits for the frame loop";
  w.Frame();
  EXPECT_EQ(w.log().Count("could not save " + (dir.path() / "prefs.json").string()), 1u)
      << "taken in as the next frame starts";
  EXPECT_EQ(w.log().Count("LevelData.dat couldn't be saved: write to"), 1u);

  for (int i = 0; i < 40; ++i) {
    Prefs(w).SetInt("volume", 2 + i);
    stores.SaveFile("LevelData.dat", "level " + std::to_string(3 + i));
    w.Frame();
    stores.WaitForWrites();
  }
  EXPECT_EQ(w.log().Count("could not save"), 1u) << "forty failures of one kind, one line";
  EXPECT_EQ(w.log().Count("couldn't be saved"), 1u);

  *error = EIO;
  Prefs(w).SetInt("volume", 100);
  w.Frame();
  stores.WaitForWrites();
  EXPECT_EQ(w.log().Count("could not save"), 2u) << "a new kind of failure is news";

  *error = 0;
  Prefs(w).SetInt("volume", 101);
  stores.SaveFile("LevelData.dat", "level 101");
  w.Frame();
  stores.WaitForWrites();
  EXPECT_TRUE(w.log().Contains("saved " + (dir.path() / "prefs.json").string() + " again"));
  EXPECT_TRUE(w.log().Contains("saved " + (dir.path() / "LevelData.dat").string() + " again"));
  EXPECT_EQ(stores.savesOnTheirWay(), 0u);
  for (const auto& id : writers) EXPECT_EQ(id, frameLoop) << "every line comes from the frame loop";
}

}  // namespace
}  // namespace recess
