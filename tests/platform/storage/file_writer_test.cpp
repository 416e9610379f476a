// The background writer on its own: saves of one key that replace each other while they wait,
// and the order that keeps the disk going through states the game had.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/storage/file_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/writer_gate.h"

namespace recess {
namespace {

namespace fs = std::filesystem;

// A waiting save can be replaced only by one with the same key. The files are what it writes, and
// they may include a file that is also another save's.
struct Save {
  std::string key;
  std::vector<std::string> files;
};

// A writer held at the disk by its first save, which records every rename it makes.
struct HeldWriter {
  // Members are destroyed in reverse order, so the writer goes before the gate it waits at and the
  // folder it writes to.
  testing::TempDir dir;
  std::shared_ptr<testing::Gate> gate = std::make_shared<testing::Gate>();
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> renames = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<FileWriter> writer;
  uint64_t tags = 0;

  HeldWriter() {
    FileOps ops;
    // Renames happen on the writer's thread while the test reads the list from its own, hence the
    // lock. The pointers are copied into the operation, so it does not depend on this object.
    ops.rename = [m = mutex, r = renames](const char* from, const char* to) {
      std::lock_guard lock(*m);
      r->push_back(fs::path(to).filename().string());
      return ::rename(from, to);
    };
    writer = std::make_unique<FileWriter>(testing::HeldAt(gate, ops));
    Submit({"blocker", {"blocker"}}, "held");
    // Once the blocker has arrived at the gate the writer is occupied, so every later Submit stays
    // in the queue until the gate opens. Without this wait a save could be written before the next
    // one is handed over.
    gate->WaitForArrivals();
  }
  // Tags count up from 1, which goes to the blocker, so the first save a test submits has tag 2.
  uint64_t Submit(const Save& s, const std::string& bytes) {
    FileWriter::Job job{s.key, ++tags, dir.path(), {}};
    for (const auto& f : s.files) job.files.push_back({f, bytes});
    writer->Submit(std::move(job));
    return tags;
  }
  std::vector<std::string> Renames() {
    std::lock_guard lock(*mutex);
    return *renames;
  }
};

// A save of one file is a single rename. One of several files puts a commit record in place first
// and then its files in order, so a level win gives the record, currency.json and LevelData.dat.
std::vector<std::string> RenamesOf(const Save& s) {
  if (s.files.size() == 1) return s.files;
  std::vector<std::string> r{kCommitRecordName};
  r.insert(r.end(), s.files.begin(), s.files.end());
  return r;
}

// Replacing a waiting save moves the newest bytes forward in the queue. That is wrong if a save
// behind it carries the same file: with currency and then a win waiting, the newest currency would
// be written first and the win would put older bytes over it.
TEST(FileWriter, ASaveTakesTheWaitingPlaceOfItsKeyOnlyWhenNoFileGoesBackToOlderBytes) {
  const Save currency{"currency.json", {"currency.json"}};
  const Save prefs{"prefs.json", {"prefs.json"}};
  const Save win{"LevelData.dat", {"currency.json", "LevelData.dat"}};
  // These share no file with the saves above, so they can lengthen the queue without ever making a
  // replacement wrong.
  std::vector<Save> others;  // saves of files of their own
  for (int i = 0; i < 16; ++i) others.push_back({"f" + std::to_string(i), {"f" + std::to_string(i)}});
  auto with = [](std::vector<Save> v, const std::vector<Save>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  struct Case {
    const char* name;
    std::vector<Save> waiting;  ///< its first save has the incoming one's key
    Save incoming;
    bool takesThePlace;
  };
  // The second and fifth cases differ only in queue length. Behind one other file the order is
  // kept and the save is appended; behind sixteen the place is taken, so a slow disk does not let
  // the queue grow without end. A shared file forbids it at either length.
  const std::vector<Case> cases = {
      {"nothing behind it", {currency}, currency, true},
      {"another file behind it: the disk keeps the game's order", {currency, prefs}, currency, false},
      {"a level win behind it that carries the same file", {currency, win}, currency, false},
      {"a level win and its next try", {win}, win, true},
      {"a long queue of other files behind it", with({currency}, others), currency, true},
      {"a long queue with a level win behind it", with({currency, win}, others), currency, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeldWriter h;
    std::vector<uint64_t> tags;
    std::map<std::string, std::string> latest;  // file -> bytes of the last save handed over
    for (size_t i = 0; i < c.waiting.size(); ++i) {
      const std::string bytes = c.waiting[i].key + " #" + std::to_string(i);
      tags.push_back(h.Submit(c.waiting[i], bytes));
      for (const auto& f : c.waiting[i].files) latest[f] = bytes;
    }
    const uint64_t incoming = h.Submit(c.incoming, "the newest");
    for (const auto& f : c.incoming.files) latest[f] = "the newest";

    // The gate is still closed, so the only outcomes available now are those of replaced saves.
    // They are reported as ok under the older save's tag, because newer bytes will be written in
    // their stead.
    std::vector<uint64_t> replaced;
    for (const auto& d : h.writer->TakeDone()) {
      EXPECT_TRUE(d.result.ok);
      if (d.replaced) replaced.push_back(d.tag);
    }
    EXPECT_EQ(replaced, c.takesThePlace ? std::vector<uint64_t>{tags[0]} : std::vector<uint64_t>{});

    h.gate->Open();
    ASSERT_TRUE(h.writer->WaitIdle());
    // Written in the order handed over, the newest in the place it took.
    std::vector<std::string> expected{"blocker"};
    // A replacement has the key and files of the save whose place it takes, so the list of renames
    // is the same as for the waiting saves alone.
    std::vector<Save> order = c.waiting;
    if (!c.takesThePlace) order.push_back(c.incoming);
    for (const auto& s : order) {
      auto r = RenamesOf(s);
      expected.insert(expected.end(), r.begin(), r.end());
    }
    EXPECT_EQ(h.Renames(), expected);
    // Whichever way the queue went, each file must end with the bytes handed over last.
    for (const auto& [file, bytes] : latest) EXPECT_EQ(h.dir.Read(file), bytes) << file;
    size_t written = 0;
    for (const auto& d : h.writer->TakeDone()) {
      EXPECT_FALSE(d.replaced);
      EXPECT_TRUE(d.result.ok) << d.result.error;
      ++written;
    }
    // The extra one is the blocker. Replaced saves were collected before the gate opened, so with
    // currency and prefs waiting and a third save appended this comes to 4.
    EXPECT_EQ(written, 1 + order.size());
    (void)incoming;
  }
}

TEST(FileWriter, ManySavesOfOneFileWhileTheDiskIsBusyAreOneWrite) {
  HeldWriter h;
  const Save prefs{"prefs.json", {"prefs.json"}};
  // Nothing else is waiting, so each save replaces the one before it and only the last of the
  // fifty is left to write.
  for (int i = 0; i < 50; ++i) h.Submit(prefs, "volume " + std::to_string(i));
  h.gate->Open();
  ASSERT_TRUE(h.writer->WaitIdle());
  EXPECT_THAT(h.Renames(), ::testing::ElementsAre("blocker", "prefs.json"));
  EXPECT_EQ(h.dir.Read("prefs.json"), "volume 49");
}

TEST(FileWriter, AFailedWriteComesBackWithItsReason) {
  testing::TempDir dir;
  FileOps ops;
  ops.rename = [](const char*, const char*) {
    errno = EROFS;
    return -1;
  };
  FileWriter writer(ops);
  // The tag is chosen by the caller and comes back with the outcome, which is how a result is
  // matched to its save.
  writer.Submit({"prefs.json", 7, dir.path(), {{"prefs.json", "x"}}});
  ASSERT_TRUE(writer.WaitIdle());
  auto done = writer.TakeDone();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].tag, 7u);
  EXPECT_FALSE(done[0].result.ok);
  EXPECT_THAT(done[0].result.error, ::testing::HasSubstr("Read-only file system"));
  EXPECT_TRUE(writer.TakeDone().empty()) << "each outcome once";
  EXPECT_FALSE(dir.Exists("prefs.json"));
}

// The ids of this process's threads now.
std::set<pid_t> Threads() {
  std::set<pid_t> ids;
  for (const auto& e : fs::directory_iterator("/proc/self/task")) ids.insert(std::stoi(e.path().filename().string()));
  return ids;
}

// Started ahead (as the stores do), the writer's thread is there before the first save, which
// it then writes; it runs as a batch thread, which does not take the frame loop's core from it
// when a save wakes it.
TEST(FileWriter, StartMakesTheThreadThatWritesTheFirstSaveAsABatchThread) {
  testing::TempDir dir;
  // The values are filled in on the writer's thread and read by the test, so they are shared and
  // guarded by a mutex.
  struct Seen {
    std::mutex mutex;
    pid_t thread = 0;
    int policy = -1;
  };
  auto seen = std::make_shared<Seen>();
  FileOps ops;
  ops.open = [seen](const char* path, int flags, mode_t mode) {
    {
      std::lock_guard lock(seen->mutex);
      // Opening a file happens on whichever thread does the writing, so asking for the current
      // thread here identifies the writer. The 0 below likewise means the calling thread.
      seen->thread = gettid();
      seen->policy = sched_getscheduler(0);
    }
    return ::open(path, flags, mode);
  };
  FileWriter writer(ops);
  const std::set<pid_t> before = Threads();
  writer.Start();
  const std::set<pid_t> after = Threads();
  std::vector<pid_t> made;
  // The difference needs sorted input, which the sets provide. What remains are the threads that
  // appeared during Start.
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
  ASSERT_EQ(made.size(), 1u) << "Start makes the writer's thread";
  writer.Submit({"prefs.json", 1, dir.path(), {{"prefs.json", "volume 3"}}});
  ASSERT_TRUE(writer.WaitIdle());
  // Comparing the ids and not just their number would also reveal a thread that ended and was
  // replaced by another.
  EXPECT_EQ(Threads(), after) << "the first save makes no thread of its own";
  EXPECT_EQ(dir.Read("prefs.json"), "volume 3");
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->thread, made[0]);
  EXPECT_EQ(seen->policy, SCHED_BATCH);
}

}  // namespace
}  // namespace recess
