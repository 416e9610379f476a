// Files and disks that break the stores: values no store can hold, deep or huge files,
// special files in place of a save, and failures that repeat on every retry.

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/storage/currency_store.h"
#include "platform/storage/prefs_store.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Valid JSON whose content no store can take, and files no store may read whole.
struct BadStoreFile {
  const char* name;
  std::string content;
  const char* reason;  // part of the log line
};

// Nested(3) gives "[[[]]]". The brackets balance at each depth, so a file built around it is valid
// JSON and can be refused for its depth alone.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
// `n` values in a list's brackets: a key, an open bracket and the list's own bracket make n + 3.
std::string Values(size_t n) {
  std::string s;
  // The first value goes in without a comma: Values(3) is "0,0,0".
  for (size_t i = 0; i < n; ++i) s += i == 0 ? "0" : ",0";
  return s;
}

std::vector<BadStoreFile> BadFiles() {
  // The two "one past" rows miss their limit by exactly one. The outer object is a level itself,
  // so Nested(32) inside it makes 33. Values(65534) plus the 3 counted above makes 65537. Both
  // reasons spell the limit out as a number, so a change to either constant must be made here too.
  return {
      {"number out of range", R"({"coins": 1e400})", "not a value a store can hold"},
      {"huge negative exponent in a key's value", R"({"volume": -1e999})", "not a value a store can hold"},
      {"deep nesting", "{\"a\":" + Nested(100000) + "}", "nested deeper than"},
      {"one level past the depth", "{\"a\":" + Nested(JsonFile::kMaxDepth) + "}", "(nested deeper than 32 levels)"},
      {"one value past the count", "{\"a\": [" + Values(JsonFile::kMaxValues - 2) + "]}", "(more than 65536 values)"},
      {"top level array", R"([1, 2])", "top level"},
  };
}

// Each test gets a new fixture, so `tmp` and `log` start empty. Cases looped over within one test
// share them, which is why those loops make their own directory and clear the log.
class StoreFaults : public ::testing::Test {
 protected:
  StoreFaults() { log.SetEcho(false); }
  testing::TempDir tmp;
  Log log;
};

TEST_F(StoreFaults, FilesNoStoreCanHoldAreKeptAsideAndLaterSavesWork) {
  for (const char* file : {"prefs.json", "currency.json"}) {
    for (const auto& c : BadFiles()) {
      SCOPED_TRACE(std::string(file) + ": " + c.name);
      // A directory per case keeps the name file + ".bad" free; with an older copy there, the new
      // one would get another name.
      testing::TempDir dir;
      dir.Write(file, c.content);
      log.Clear();
      const bool prefs = std::string(file) == "prefs.json";
      // Runs after the store is built, since loading and its log line happen in the constructor.
      // It is generic because the stores differ in type and in how a value is set. A failed ASSERT
      // leaves just this lambda, so the remaining cases still run.
      auto check = [&](auto& store, auto set, auto get) {
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_THAT(log.Lines()[0], HasSubstr(c.reason));
        EXPECT_THAT(log.Lines()[0], HasSubstr("kept it as"));
        EXPECT_EQ(dir.Read(std::string(file) + ".bad"), c.content) << "the old bytes are kept";
        // The whole file was refused, so it is moved aside and not copied: its old name is free
        // for the save below.
        EXPECT_FALSE(dir.Exists(file));
        set(store);
        EXPECT_TRUE(store.Flush()) << "nothing stops the next save";
        EXPECT_EQ(log.Lines().size(), 1u) << "one line, not one per frame";
        get();
      };
      if (prefs) {
        PrefsStore store(dir.path(), log);
        EXPECT_EQ(store.GetInt("coins"), 0);
        // The second store is opened on the same directory after the flush, so the 4 it returns
        // has to come from the disk.
        check(store, [](PrefsStore& s) { s.SetInt("volume", 4); },
              [&] { EXPECT_EQ(PrefsStore(dir.path(), log).GetInt("volume"), 4); });
      } else {
        CurrencyStore store(dir.path(), CurrencyStore::DefaultCurrencies(), log);
        EXPECT_EQ(store.Get("coins"), 0);
        check(store, [](CurrencyStore& s) { s.Set("coins", 40); },
              [&] { EXPECT_EQ(CurrencyStore(dir.path(), CurrencyStore::DefaultCurrencies(), log).Get("coins"), 40); });
      }
    }
  }
}

TEST_F(StoreFaults, NestingUpToTheLimitIsStillJustAWrongType) {
  // Deep but within the limit: dropped for its content, not refused for its depth.
  tmp.Write("prefs.json", "{\"a\":" + Nested(JsonFile::kMaxDepth - 1) + ", \"b\": 2}");
  // The object adds one level to Nested(31), 32 in all, which is still allowed. The parse goes
  // through, "a" is dropped as a list, and "b" after it loads.
  PrefsStore prefs(tmp.path(), log);
  EXPECT_EQ(log.Count("\"a\": a list is neither a whole number nor a text"), 1u);
  EXPECT_EQ(log.Count("nested deeper"), 0u);
  EXPECT_EQ(prefs.GetInt("b"), 2);
}

TEST_F(StoreFaults, NegativeAmountsAreTakenAsZeroWithALogLine) {
  tmp.Write("currency.json", R"({"coins": -250, "diamonds": 7})");
  CurrencyStore wallet(tmp.path(), CurrencyStore::DefaultCurrencies(), log);
  EXPECT_EQ(wallet.Get("coins"), 0);
  EXPECT_EQ(wallet.Get("diamonds"), 7);
  // The good entry adds no line. ASSERT is needed because the next line indexes the list.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_THAT(log.Lines()[0], HasSubstr("\"coins\" is negative (-250); taken as 0"));
  EXPECT_FALSE(tmp.Exists("currency.json.bad")) << "the rest of the file is good";
}

TEST_F(StoreFaults, SpecialFilesAndOversizeFilesAreRefusedWithoutReading) {
  struct Case {
    const char* name;
    // Puts the odd file in place before the store is built.
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  // The link to /dev/zero matters because reading it never reaches an end: a store that tried to
  // load it whole would not return.
  const std::vector<Case> cases = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"oversize",
       [](const fs::path& p) {
         // Sparse: the size is there, the blocks are not.
         std::ofstream(p).close();
         // One byte past the limit is the smallest size that must be refused.
         fs::resize_file(p, kStoreFileLimit + 1);
       },
       "more than the limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    c.make(dir.path() / "prefs.json");
    log.Clear();
    PrefsStore prefs(dir.path(), log);  // returns: a FIFO would block a plain open forever
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], HasSubstr(c.reason));
    EXPECT_TRUE(dir.Exists("prefs.json.bad")) << "set aside, not lost";
    prefs.SetInt("x", 1);
    EXPECT_TRUE(prefs.Flush());
  }
}

TEST_F(StoreFaults, ARepeatedFailureIsLoggedOnceUntilItChanges) {
  // Shared with the write hook below, so the test can change the failure after the store has been
  // given its FileOps. 0 means real writes.
  auto error = std::make_shared<int>(ENOSPC);
  FileOps ops;
  ops.write = [error](int fd, const void* d, size_t n) -> ssize_t {
    if (*error == 0) return ::write(fd, d, n);
    errno = *error;
    return -1;
  };
  PrefsStore prefs(tmp.path(), log, ops);
  for (int i = 0; i < 100; ++i) {
    // A new value each time gives every Flush something to save.
    prefs.SetInt("frame", i);
    EXPECT_FALSE(prefs.Flush());
  }
  EXPECT_EQ(log.Count("could not save"), 1u) << "a hundred failed saves of one kind, one line";
  EXPECT_THAT(log.Lines().back(), HasSubstr("No space left"));

  *error = EIO;
  // No new value is set here: the failed save left the last one pending, so Flush tries it again
  // and meets the new error.
  EXPECT_FALSE(prefs.Flush());
  EXPECT_EQ(log.Count("could not save"), 2u) << "a new kind of failure gets its own line";
  EXPECT_THAT(log.Lines().back(), HasSubstr("Input/output error"));

  *error = 0;
  EXPECT_TRUE(prefs.Flush());
  EXPECT_THAT(log.Lines().back(), HasSubstr("saved " + (tmp.path() / "prefs.json").string() + " again"));
  *error = ENOSPC;
  // The save above left nothing pending, so a fresh change is needed to make Flush write.
  prefs.SetInt("frame", -1);
  EXPECT_FALSE(prefs.Flush());
  EXPECT_EQ(log.Count("could not save"), 3u) << "after a success the same failure is news again";
}

TEST(LogBound, KeepsTheLatestLinesOnly) {
  Log log;
  log.SetEcho(false);
  size_t heard = 0;
  log.AddListener([&](const std::string&) { ++heard; });
  // Far more lines than are kept, and not a round multiple, so the count does not end on a
  // multiple of kKeptLines.
  const size_t total = Log::kKeptLines * 10 + 3;
  for (size_t i = 0; i < total; ++i) log.Write("line " + std::to_string(i));
  EXPECT_EQ(heard, total) << "listeners hear every line";
  EXPECT_EQ(log.written(), total);
  // Together with the next check this leaves the log free to trim in batches: its size may lie
  // anywhere from one to two times kKeptLines.
  EXPECT_LE(log.Lines().size(), 2 * Log::kKeptLines);
  EXPECT_GE(log.Lines().size(), Log::kKeptLines);
  EXPECT_EQ(log.Lines().back(), "line " + std::to_string(total - 1));
  EXPECT_FALSE(log.Contains("line 0")) << "the oldest lines are gone";
}

}  // namespace
}  // namespace recess
