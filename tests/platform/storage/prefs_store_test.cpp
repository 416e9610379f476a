/*
 * Runs the preferences store against real files in a temporary directory: values are set, flushed
 * and read back through a second store, which sees only the disk. Loading happens in the
 * constructor, so a test that needs a damaged file or a leftover writes it before making the
 * store. Replaced file operations count opens and make writes or renames fail. The rules checked
 * are that a flush writes only after a real change, that a failure leaves the old file whole and
 * the change pending, and that an unreadable file is never overwritten.
 */
#include "platform/storage/prefs_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <limits>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace recess {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class PrefsStoreTest : public ::testing::Test {
 protected:
  PrefsStoreTest() { log.SetEcho(false); }
  fs::path PrefsPath() const { return tmp.path() / "prefs.json"; }

  testing::TempDir tmp;
  Log log;
};

// Counts temp-file opens and fails writes while *fail is set.
struct Disk {
  // Both values sit behind shared pointers because Ops() copies them into its lambdas; a test can
  // then flip or read them after the store has taken the operations.
  std::shared_ptr<bool> fail = std::make_shared<bool>(false);
  std::shared_ptr<int> file_opens = std::make_shared<int>(0);
  FileOps Ops() const {
    FileOps ops;
    ops.open = [opens = file_opens](const char* p, int f, mode_t m) {
      // Opening the directory itself is left out, so the count goes up by one for a flush that
      // writes.
      if ((f & O_DIRECTORY) == 0) ++*opens;
      return ::open(p, f, m);
    };
    ops.write = [fail = fail](int fd, const void* d, size_t n) -> ssize_t {
      if (!*fail) return ::write(fd, d, n);
      // Get some bytes out first so a torn file would be visible.
      if (n > 4) ::write(fd, d, 4);
      errno = ENOSPC;
      return -1;
    };
    return ops;
  }
};

TEST_F(PrefsStoreTest, MissingKeysReadZeroAndEmpty) {
  PrefsStore prefs(tmp.path(), log);
  EXPECT_EQ(prefs.GetInt("volume"), 0);
  EXPECT_EQ(prefs.GetText("name"), "");
  EXPECT_FALSE(prefs.HasKey("volume"));
  EXPECT_FALSE(prefs.Dirty());
  EXPECT_TRUE(prefs.Flush());
  EXPECT_FALSE(tmp.Exists("prefs.json"));  // nothing to save, nothing written
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PrefsStoreTest, AKeyHoldsOneKind) {
  PrefsStore prefs(tmp.path(), log);
  prefs.SetText("slot", "first");
  prefs.SetInt("slot", 3);
  EXPECT_EQ(prefs.GetInt("slot"), 3);
  EXPECT_EQ(prefs.GetText("slot"), "");
  prefs.SetText("slot", "again");
  EXPECT_EQ(prefs.GetInt("slot"), 0);
  EXPECT_EQ(prefs.GetText("slot"), "again");
  EXPECT_TRUE(prefs.HasKey("slot"));
}

TEST_F(PrefsStoreTest, ValuesSurviveANewStore) {
  {
    PrefsStore prefs(tmp.path(), log);
    // The extremes of 64 bits catch a detour through a double, which can't hold
    // 9223372036854775807 exactly.
    prefs.SetInt("big", std::numeric_limits<std::int64_t>::max());
    prefs.SetInt("small", std::numeric_limits<std::int64_t>::min());
    // A stored 0 reads the same as a missing key, as does the empty text below, so only HasKey can
    // tell after the reload that they were saved.
    prefs.SetInt("zero", 0);
    // The quote, newline and backslash must be escaped in JSON, and the ë takes more than one byte
    // in UTF-8.
    prefs.SetText("name", "Zoë \"the kid\"\n\\");
    prefs.SetText("empty", "");
    prefs.SetInt("gone", 1);
    prefs.DeleteKey("gone");
    EXPECT_TRUE(prefs.Dirty());
    ASSERT_TRUE(prefs.Flush());
    EXPECT_FALSE(prefs.Dirty());
  }
  PrefsStore again(tmp.path(), log);
  EXPECT_EQ(again.GetInt("big"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(again.GetInt("small"), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(again.HasKey("zero"));
  EXPECT_EQ(again.GetText("name"), "Zoë \"the kid\"\n\\");
  EXPECT_TRUE(again.HasKey("empty"));
  EXPECT_EQ(again.GetInt("empty"), 0);  // a text stays a text across the file
  EXPECT_FALSE(again.HasKey("gone"));
  EXPECT_FALSE(again.Dirty());
  EXPECT_TRUE(log.Lines().empty());

  // Deleting everything is a change like any other: it reaches the file only with the flush, which
  // the third store then confirms.
  again.DeleteAll();
  ASSERT_TRUE(again.Flush());
  PrefsStore cleared(tmp.path(), log);
  EXPECT_FALSE(cleared.HasKey("big"));
  EXPECT_FALSE(cleared.HasKey("name"));
}

TEST_F(PrefsStoreTest, FlushWritesOnlyWhenSomethingChanged) {
  Disk disk;
  PrefsStore prefs(tmp.path(), log, disk.Ops());
  prefs.SetInt("volume", 7);
  ASSERT_TRUE(prefs.Flush());
  EXPECT_EQ(*disk.file_opens, 1);

  EXPECT_TRUE(prefs.Flush());
  prefs.SetInt("volume", 7);  // same value, as a settings screen does every frame
  // Removing a key that isn't there must not mark the store dirty.
  prefs.DeleteKey("never-set");
  EXPECT_FALSE(prefs.Dirty());
  EXPECT_TRUE(prefs.Flush());
  EXPECT_EQ(*disk.file_opens, 1);

  // A real change takes the count from 1 to 2, which proves that the counter would have noticed a
  // needless write above.
  prefs.SetInt("volume", 8);
  EXPECT_TRUE(prefs.Flush());
  EXPECT_EQ(*disk.file_opens, 2);
}

TEST_F(PrefsStoreTest, FailedFlushKeepsOldFileLogsOnceAndRetries) {
  Disk disk;
  PrefsStore prefs(tmp.path(), log, disk.Ops());
  prefs.SetText("name", "saved");
  ASSERT_TRUE(prefs.Flush());
  const std::string saved = tmp.Read("prefs.json");

  *disk.fail = true;
  // The hook lets four bytes out before it fails, so a store that wrote straight into prefs.json
  // would leave it torn, and the byte comparison below would show it.
  prefs.SetText("name", "a much longer unsaved name that would tear the file");
  EXPECT_FALSE(prefs.Flush());
  EXPECT_EQ(log.Count(PrefsPath().string()), 1u);
  // Together with the count above, this means the one line that names the file is the only line
  // logged.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(prefs.Dirty());
  EXPECT_EQ(tmp.Read("prefs.json"), saved);
  EXPECT_THAT(tmp.Names(), ElementsAre("prefs.json"));
  EXPECT_EQ(PrefsStore(tmp.path(), log).GetText("name"), "saved");

  *disk.fail = false;
  // No value is set again: the change that failed to save is still pending, and this flush writes
  // it.
  EXPECT_TRUE(prefs.Flush());
  EXPECT_FALSE(prefs.Dirty());
  EXPECT_EQ(PrefsStore(tmp.path(), log).GetText("name"), "a much longer unsaved name that would tear the file");
}

TEST_F(PrefsStoreTest, BrokenJsonIsReportedWithItsPlace) {
  tmp.Write("prefs.json", "{\n  \"volume\": 3,\n  \"name\" \"Sam\"\n}");
  PrefsStore prefs(tmp.path(), log);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr(PrefsPath().string()));
  EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("near line 3, column 14"));
}

TEST_F(PrefsStoreTest, UnparsableFileIsKeptAsideAndStoreStartsEmpty) {
  // The first three can't be parsed; the last two are valid JSON without an object at the top. The
  // junk is given its length because it starts with a zero byte, which would otherwise end the
  // string at once.
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"not JSON", "{\"volume\": 3,"},
      {"empty file", ""},
      {"binary junk", std::string("\0\xff\x01", 3)},
      {"array at top", "[1, 2]"},
      {"text at top", "\"volume\""},
      // A single entry that does not read costs only itself: see store_reads_test.cpp.
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory keeps the expected name at prefs.json.bad; in a shared one the later cases
    // would get numbered names.
    testing::TempDir dir;
    Log quiet;
    quiet.SetEcho(false);
    dir.Write("prefs.json", c.content);

    PrefsStore prefs(dir.path(), quiet);
    EXPECT_FALSE(prefs.HasKey("volume"));
    EXPECT_FALSE(prefs.HasKey("name"));
    EXPECT_EQ(dir.Read("prefs.json.bad"), c.content);
    EXPECT_THAT(dir.Names(), ElementsAre("prefs.json.bad"));
    ASSERT_EQ(quiet.Lines().size(), 1u);
    EXPECT_THAT(quiet.Lines()[0], ::testing::HasSubstr((dir.path() / "prefs.json.bad").string()));

    // The store works normally afterwards and leaves the kept copy alone.
    prefs.SetInt("volume", 2);
    // Moving the bad file aside has freed the path, so saving is allowed again. Compare the test
    // where the move fails.
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(PrefsStore(dir.path(), quiet).GetInt("volume"), 2);
    EXPECT_EQ(dir.Read("prefs.json.bad"), c.content);
  }
}

TEST_F(PrefsStoreTest, LaterBadFilesDoNotOverwriteEarlierOnes) {
  const std::string contents[] = {"first {", "second {", "third {"};
  for (const auto& content : contents) {
    tmp.Write("prefs.json", content);
    PrefsStore prefs(tmp.path(), log);
    // Starting empty after a bad file is not a change, so no save is due that would put an empty
    // prefs.json in its place.
    EXPECT_FALSE(prefs.Dirty());
  }
  EXPECT_EQ(tmp.Read("prefs.json.bad"), "first {");
  // The first copy takes the plain name and later ones the next free number, so the oldest is
  // still under prefs.json.bad.
  EXPECT_EQ(tmp.Read("prefs.json.bad.1"), "second {");
  EXPECT_EQ(tmp.Read("prefs.json.bad.2"), "third {");
  EXPECT_TRUE(log.Contains((tmp.path() / "prefs.json.bad.2").string()));
  EXPECT_THAT(tmp.Names(), UnorderedElementsAre("prefs.json.bad", "prefs.json.bad.1", "prefs.json.bad.2"));
}

TEST_F(PrefsStoreTest, BadFileThatCannotBeMovedIsNeverOverwritten) {
  tmp.Write("prefs.json", "{broken");
  // Only moving aside fails; ordinary saves would go through.
  FileOps ops;
  ops.rename = [](const char* from, const char* to) {
    if (std::string_view(to).find(".bad") == std::string_view::npos) return ::rename(from, to);
    errno = EACCES;
    return -1;
  };
  // The operations go in through the constructor because the move aside is tried there, during the
  // load.
  PrefsStore prefs(tmp.path(), log, ops);
  EXPECT_TRUE(log.Contains(PrefsPath().string()));
  EXPECT_FALSE(prefs.HasKey("volume"));

  // Cleared so that the count below covers the flush alone, not the failed move already logged.
  log.Clear();
  prefs.SetInt("volume", 4);
  // Refused although this save's own rename would go through: the bad file still sits at the path,
  // and writing there would destroy its only copy.
  EXPECT_FALSE(prefs.Flush());
  EXPECT_EQ(log.Count(PrefsPath().string()), 1u);
  EXPECT_EQ(tmp.Read("prefs.json"), "{broken");
}

TEST_F(PrefsStoreTest, LeftoversOfAnInterruptedWriteAreRemovedOnLoad) {
  tmp.Write("prefs.json", "{\"volume\": 5}");
  // Named with the store's own prefix so that the load recognises it. Its cut-off content must not
  // be taken for the preferences: the 5 comes from the whole file.
  tmp.Write(TempFilePrefix(PrefsPath()) + "4242.0", "{\"volu");
  PrefsStore prefs(tmp.path(), log);
  EXPECT_EQ(prefs.GetInt("volume"), 5);
  EXPECT_THAT(tmp.Names(), ElementsAre("prefs.json"));
}

}  // namespace
}  // namespace recess
