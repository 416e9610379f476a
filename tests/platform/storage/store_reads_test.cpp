// Reading the stores back: reads that fail for a moment or come back short lose nothing, a
// file that cannot be read at all stays where it is and is never saved over, one entry that
// does not read costs only itself, and what the stores change on loading is logged.

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/storage/currency_store.h"
#include "platform/storage/prefs_store.h"
#include "tests/support/read_faults.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using testing::FaultyReads;
using testing::ReadFault;
using testing::ReadFaultLog;

// Holds both kinds of value a pref can have, whole numbers and a text. The tests that expect a
// file to be left alone compare it with these bytes.
const std::string kPrefs = "{\n  \"4,2Buy\": 1,\n  \"4,2Equiped\": 1,\n  \"Complete\": 3,\n  \"name\": \"Jo\"\n}\n";
const std::string kCurrency = "{\n  \"coins\": 347,\n  \"diamonds\": 10\n}\n";

// Faults a read recovers from: the data read and the read that finds the end (read 2) each.
std::vector<ReadFault> PassingFaults() {
  using K = ReadFault::Kind;
  // After the kind and the errno come the read the fault starts at and how many reads in a row it
  // hits. Reads are numbered from 1 and failed ones count too, so a fault of {1, 1} spoils the
  // first read and lets its retry through.
  return {
      {K::Error, EIO, 1, 1},
      {K::Error, EIO, 2, 1},
      {K::Error, EIO, 1, kReadRetries},  // every retry but the last fails too
      {K::Error, EINTR, 1, 1},
      {K::Error, EINTR, 2, 50},  // an interrupted read is resumed however often
      {K::Short, 0, 1, 1000, 1},
      {K::Short, 0, 1, 1000, 7},
  };
}

// Faults that outlive the retries: the file cannot be read.
std::vector<ReadFault> LastingFaults() {
  using K = ReadFault::Kind;
  // One failure more than the longest passing row: the first try and all kReadRetries retries
  // fail. In the second row the data itself arrives, but without the read that finds the end the
  // store cannot know it has the whole file, so that counts as unreadable too.
  return {
      {K::Error, EIO, 1, kReadRetries + 1},
      {K::Error, EIO, 2, kReadRetries + 1},
      {K::Error, ENOMEM, 1, 1000},
  };
}

// The log is the one thing shared here. Each test makes its own directories, as most of them need
// a new one per case.
class StoreReads : public ::testing::Test {
 protected:
  StoreReads() { log.SetEcho(false); }
  Log log;
};

TEST_F(StoreReads, AReadThatFailsForAMomentOrComesBackShortLosesNothing) {
  for (const auto& fault : PassingFaults()) {
    SCOPED_TRACE(testing::Describe(fault));
    {
      testing::TempDir dir;
      dir.Write("prefs.json", kPrefs);
      // Counts the faults the hook really injected. Without that check a fault aimed at a read
      // that never happens would let the test pass without testing anything.
      auto seen = std::make_shared<ReadFaultLog>();
      log.Clear();
      PrefsStore prefs(dir.path(), log, FaultyReads("prefs.json", fault, seen));
      EXPECT_GT(seen->injected, 0) << "the fault was met";
      EXPECT_EQ(prefs.GetInt("4,2Buy"), 1);
      EXPECT_EQ(prefs.GetInt("4,2Equiped"), 1);
      EXPECT_EQ(prefs.GetInt("Complete"), 3);
      EXPECT_EQ(prefs.GetText("name"), "Jo");
      // Clean after loading: a recovered read must not make the store write the file again.
      EXPECT_FALSE(prefs.Dirty());
      EXPECT_THAT(log.Lines(), ElementsAre());
      // The list is exact, so a copy set aside or a leftover temporary file would fail it.
      EXPECT_THAT(dir.Names(), ElementsAre("prefs.json"));
    }
    {
      testing::TempDir dir;
      dir.Write("currency.json", kCurrency);
      auto seen = std::make_shared<ReadFaultLog>();
      log.Clear();
      CurrencyStore wallet(dir.path(), CurrencyStore::DefaultCurrencies(), log, FaultyReads("currency.json", fault, seen));
      EXPECT_GT(seen->injected, 0);
      EXPECT_EQ(wallet.Get("coins"), 347);
      EXPECT_EQ(wallet.Get("diamonds"), 10);
      EXPECT_THAT(log.Lines(), ElementsAre());
      EXPECT_THAT(dir.Names(), ElementsAre("currency.json"));
    }
  }
}

TEST_F(StoreReads, EachFailedReadInARowHasItsOwnRetries) {
  // Two runs of failures, each within the retries, with a short read between them.
  using K = ReadFault::Kind;
  testing::TempDir dir;
  dir.Write("prefs.json", kPrefs);
  auto seen = std::make_shared<ReadFaultLog>();
  PrefsStore prefs(dir.path(), log,
                   FaultyReads("prefs.json",
                               {{K::Error, EIO, 1, kReadRetries}, {K::Short, 0, kReadRetries + 1, 1, 1},
                                {K::Error, EIO, kReadRetries + 2, kReadRetries}},
                               seen));
  // With R for kReadRetries, reads 1 to R fail, read R + 1 is short and reads R + 2 to 2R + 1
  // fail, which makes 2R + 1 faults. If the retries were counted over the whole file, the second
  // run would use them up; the short read between the runs has to start the count anew.
  EXPECT_EQ(seen->injected, 2 * kReadRetries + 1);
  EXPECT_EQ(prefs.GetInt("4,2Buy"), 1);
  EXPECT_THAT(log.Lines(), ElementsAre());
}

TEST_F(StoreReads, ALinkThatLeadsNowhereIsSetAsideNotLeftInPlace) {
  // Unlike an I/O error, it will never read: nothing is lost by putting it aside and saving anew.
  for (const char* target : {"prefs.json", "missing.json"}) {
    // The first target makes the link point at itself, an endless loop; the second points at a
    // file that does not exist. The system reports them as different errors, and both must be
    // treated as a broken file.
    SCOPED_TRACE(target);
    testing::TempDir dir;
    std::filesystem::create_symlink(target, dir.path() / "prefs.json");
    log.Clear();
    PrefsStore prefs(dir.path(), log);
    // A file marked unreadable blocks every save, so the mark must stay off here for the Flush
    // below to work.
    EXPECT_FALSE(prefs.file().Unreadable());
    // is_symlink looks at the link itself. A check that follows the link finds nothing when its
    // target is missing, even though the link was moved.
    EXPECT_TRUE(dir.Exists("prefs.json.bad") || std::filesystem::is_symlink(dir.path() / "prefs.json.bad"));
    prefs.SetInt("x", 1);
    EXPECT_TRUE(prefs.Flush());
  }
}

TEST_F(StoreReads, AFileThatCannotBeReadStaysAndIsNeverSavedOver) {
  for (const auto& fault : LastingFaults()) {
    SCOPED_TRACE(testing::Describe(fault));
    for (const bool prefsFile : {true, false}) {
      const std::string name = prefsFile ? "prefs.json" : "currency.json";
      const std::string& bytes = prefsFile ? kPrefs : kCurrency;
      SCOPED_TRACE(name);
      testing::TempDir dir;
      dir.Write(name, bytes);
      log.Clear();
      // Takes the store after its failed load. `change` gets the round's number so that each round
      // sets a different value and leaves something to save.
      auto play = [&](auto& store, auto change) {
        EXPECT_TRUE(store.file().Unreadable());
        EXPECT_EQ(log.Count("cannot read"), 1u) << "said once";
        EXPECT_EQ(log.Count("left in place"), 1u);
        for (int i = 0; i < 3; ++i) {
          change(store, i);
          EXPECT_FALSE(store.Flush()) << "not saved over";
        }
        // A refused save must not clear the flag, or the store would look saved while its changes
        // exist in memory alone.
        EXPECT_TRUE(store.Dirty()) << "the changes are known to be unsaved";
        EXPECT_EQ(log.Count("it could not be read, and saving"), 1u) << "one line however often it is tried";
        EXPECT_THAT(dir.Names(), ElementsAre(name)) << "no .bad: the file is not broken";
        // Checked after three refused saves, so it covers the saving as well as the loading.
        EXPECT_EQ(dir.Read(name), bytes);
      };
      if (prefsFile) {
        PrefsStore prefs(dir.path(), log, FaultyReads(name, fault));
        // Asked before `play` changes anything: the store starts out empty, and 0 is what a
        // missing key gives.
        EXPECT_EQ(prefs.GetInt("4,2Buy"), 0) << "plays on without it";
        play(prefs, [](PrefsStore& s, int i) { s.SetInt("Complete", 10 + i); });
      } else {
        CurrencyStore wallet(dir.path(), CurrencyStore::DefaultCurrencies(), log, FaultyReads(name, fault));
        EXPECT_EQ(wallet.Get("coins"), 0);
        play(wallet, [](CurrencyStore& s, int i) { s.Set("coins", 50 + i); });
      }
      // The next start that reads it whole has everything.
      Log later;
      // These stores get no read hook, so they read the untouched file normally. Their own log
      // keeps the lines of the failed start apart.
      later.SetEcho(false);
      if (prefsFile) EXPECT_EQ(PrefsStore(dir.path(), later).GetInt("4,2Buy"), 1);
      else EXPECT_EQ(CurrencyStore(dir.path(), CurrencyStore::DefaultCurrencies(), later).Get("coins"), 347);
    }
  }
}

// One entry that does not read: what the store keeps, the one line per dropped key, and the
// copy of the file as it was.
struct EntryCase {
  const char* name;
  std::string content;
  // For the wallet a dropped name may be listed here as well, with the 0 that Get then returns.
  std::map<std::string, std::int64_t> kept;  ///< integers the store then holds
  // The two stores word the line differently, `dropped key "a"` for prefs and `dropped "a"` for
  // the wallet, so each test builds its own text from these names.
  std::vector<std::string> dropped;          ///< keys named by a "dropped" line, one line each
};

TEST_F(StoreReads, OneMistypedPrefIsDroppedAloneAndTheRestLoad) {
  // A number is judged by its value and not by its spelling: 1.0 and -3.0e2 are whole, 1.5 is not.
  // 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not the signed one
  // used here. 1e19 is whole too, yet larger than the signed maximum of about 9.22e18.
  const std::vector<EntryCase> cases = {
      {"1.0 is the integer 1", R"({"4,2Buy":1,"4,2Equiped":1,"1,1Buy":1.0})",
       {{"4,2Buy", 1}, {"4,2Equiped", 1}, {"1,1Buy", 1}}, {}},
      {"-3.0e2 is -300", R"({"volume":-3.0e2})", {{"volume", -300}}, {}},
      {"a fraction", R"({"4,2Buy":1,"4,2Equiped":1,"1,1Buy":1.5})", {{"4,2Buy", 1}, {"4,2Equiped", 1}}, {"1,1Buy"}},
      {"true", R"({"4,2Buy":1,"muted":true})", {{"4,2Buy", 1}}, {"muted"}},
      {"null", R"({"4,2Buy":1,"name":null})", {{"4,2Buy", 1}}, {"name"}},
      {"a list", R"({"slots":[1],"4,2Buy":1})", {{"4,2Buy", 1}}, {"slots"}},
      {"an object", R"({"audio":{"volume":3},"4,2Buy":1})", {{"4,2Buy", 1}}, {"audio"}},
      {"beyond 64 bits", R"({"volume":18446744073709551615,"4,2Buy":1})", {{"4,2Buy", 1}}, {"volume"}},
      {"a whole number beyond 64 bits", R"({"volume":1e19,"4,2Buy":1})", {{"4,2Buy", 1}}, {"volume"}},
      {"two bad entries", R"({"a":0.5,"b":false,"4,2Buy":1})", {{"4,2Buy", 1}}, {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    dir.Write("prefs.json", c.content);
    log.Clear();
    PrefsStore prefs(dir.path(), log);
    for (const auto& [key, value] : c.kept) EXPECT_EQ(prefs.GetInt(key), value) << key;
    // The total, together with one line for each expected key, shows that no other key was
    // dropped.
    EXPECT_EQ(log.Count("dropped"), c.dropped.size());
    for (const auto& key : c.dropped) {
      EXPECT_EQ(log.Count("dropped key \"" + key + "\""), 1u) << key;
      EXPECT_FALSE(prefs.HasKey(key));
    }
    // Reading 1.0 as 1 is no loss, so it brings no log line, no copy and no need to save.
    if (c.dropped.empty()) {
      EXPECT_THAT(log.Lines(), ElementsAre());
      EXPECT_THAT(dir.Names(), ElementsAre("prefs.json"));
      EXPECT_FALSE(prefs.Dirty()) << "nothing to write back";
      continue;
    }
    // A dropped entry makes the store copy the file, where a file refused as a whole is moved.
    // Both names therefore hold the old bytes until the flush replaces prefs.json.
    EXPECT_EQ(dir.Read("prefs.json.bad"), c.content) << "the file as it was is kept";
    EXPECT_EQ(dir.Read("prefs.json"), c.content) << "and stays in place until the next save";
    // Has to succeed before the file is opened again: without the save, the second store would
    // read the old content and drop the same keys once more.
    ASSERT_TRUE(prefs.Flush()) << "what was kept is saved";
    PrefsStore again(dir.path(), log);
    for (const auto& [key, value] : c.kept) EXPECT_EQ(again.GetInt(key), value) << key;
    // The log is not cleared between the two loads, so an unchanged total means that the second
    // one dropped nothing.
    EXPECT_EQ(log.Count("dropped"), c.dropped.size()) << "the saved file reads whole";
    // The second load had nothing to drop and so made no further copy.
    EXPECT_THAT(dir.Names(), UnorderedElementsAre("prefs.json", "prefs.json.bad"));
  }
}

TEST_F(StoreReads, OneWrongAmountIsDroppedAloneAndTheRestLoad) {
  // Amounts are stricter than prefs: a text is dropped even when it spells a number, as "3" does.
  // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, so it is dropped;
  // one less can be read and is capped instead, as WhatLoadingChangesIsLoggedOnce shows.
  const std::vector<EntryCase> cases = {
      {"12.0 is 12", R"({"coins":12.0,"diamonds":3})", {{"coins", 12}, {"diamonds", 3}}, {}},
      {"a text", R"({"coins":"3","diamonds":7})", {{"coins", 0}, {"diamonds", 7}}, {"coins"}},
      {"a fraction", R"({"coins":2.5,"diamonds":7})", {{"coins", 0}, {"diamonds", 7}}, {"coins"}},
      {"null", R"({"coins":300,"diamonds":null})", {{"coins", 300}, {"diamonds", 0}}, {"diamonds"}},
      {"beyond 64 bits", R"({"coins":9223372036854775808,"diamonds":7})", {{"diamonds", 7}}, {"coins"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    dir.Write("currency.json", c.content);
    log.Clear();
    CurrencyStore wallet(dir.path(), CurrencyStore::DefaultCurrencies(), log);
    for (const auto& [name, amount] : c.kept) EXPECT_EQ(wallet.Get(name), amount) << name;
    EXPECT_EQ(log.Count("dropped"), c.dropped.size());
    for (const auto& name : c.dropped) EXPECT_EQ(log.Count("dropped \"" + name + "\""), 1u) << name;
    if (c.dropped.empty()) {
      EXPECT_THAT(log.Lines(), ElementsAre());
      EXPECT_THAT(dir.Names(), ElementsAre("currency.json"));
      continue;
    }
    EXPECT_EQ(dir.Read("currency.json.bad"), c.content);
    // Writes the file without the dropped entry, so the amounts checked below come from the new
    // file.
    ASSERT_TRUE(wallet.Flush());
    CurrencyStore again(dir.path(), CurrencyStore::DefaultCurrencies(), log);
    for (const auto& [name, amount] : c.kept) EXPECT_EQ(again.Get(name), amount) << name;
  }
}

TEST_F(StoreReads, AKeptCopyThatCannotBeWrittenLeavesTheFileUnsavedOver) {
  testing::TempDir dir;
  const std::string content = R"({"4,2Buy":1,"1,1Buy":1.5})";
  dir.Write("prefs.json", content);
  // Only the copy's writes fail: the store's own saves would go through.
  auto copies = std::make_shared<std::set<int>>();
  FileOps ops;
  ops.open = [copies](const char* p, int f, mode_t m) {
    int fd = ::open(p, f, m);
    // A failed open returns -1, which is no descriptor and must not be noted.
    if (fd >= 0 && std::string(p).find(".bad.tmp.") != std::string::npos) copies->insert(fd);
    return fd;
  };
  ops.write = [copies](int fd, const void* d, size_t n) -> ssize_t {
    if (!copies->count(fd)) return ::write(fd, d, n);
    errno = ENOSPC;
    return -1;
  };
  PrefsStore prefs(dir.path(), log, ops);
  EXPECT_EQ(prefs.GetInt("4,2Buy"), 1) << "the entries that read are in use all the same";
  EXPECT_EQ(log.Count("cannot keep a copy (write to"), 1u);
  EXPECT_EQ(log.Count("No space left"), 1u);
  prefs.SetInt("x", 1);
  // Saving would write the entries that loaded and lose "1,1Buy" for good, because no copy of it
  // was made. The store therefore refuses until the old content is kept somewhere.
  EXPECT_FALSE(prefs.Flush()) << "the file is the only copy of the dropped entry";
  EXPECT_EQ(dir.Read("prefs.json"), content);
  // The failed copy must clean up after itself: neither a .bad file nor its temporary file may
  // remain.
  EXPECT_THAT(dir.Names(), ElementsAre("prefs.json"));
}

TEST_F(StoreReads, EveryKeptCopyHasItsOwnName) {
  testing::TempDir dir;
  const std::string older = R"({"old":0.5})";
  // Takes the first name a copy would get, so the store has to find another.
  dir.Write("prefs.json.bad", older);
  const std::string content = R"({"4,2Buy":1,"1,1Buy":1.5})";
  dir.Write("prefs.json", content);
  PrefsStore prefs(dir.path(), log);
  EXPECT_EQ(dir.Read("prefs.json.bad"), older) << "an older copy is never written over";
  EXPECT_EQ(dir.Read("prefs.json.bad.1"), content);
  // The line has to give the path really used, or a reader of the log would be sent to the older
  // copy.
  EXPECT_EQ(log.Count((dir.path() / "prefs.json.bad.1").string()), 1u);
}

TEST_F(StoreReads, WhatLoadingChangesIsLoggedOnce) {
  struct Case {
    const char* name;
    std::string content;
    std::int64_t coins;
    // Parts of the expected lines. Their number is compared with the whole log, so a line not
    // listed here fails the case.
    std::vector<std::string> lines;  ///< each once
  };
  // A repeated key gives one line however often it comes: "coins" with 5, 6 and 7 ends at 7 and is
  // reported once. Amounts of coins are held to 0 to 2147483647, which is 2^31 - 1. That value
  // itself passes without a line, while 2147483648 is cut down by one and logged.
  const std::vector<Case> cases = {
      {"a duplicate key", R"({"coins":5,"coins":99999})", 99999,
       {"key \"coins\" is given more than once; the last one is used"}},
      {"a key three times", R"({"coins":5,"coins":6,"coins":7,"diamonds":1,"diamonds":2})", 7,
       {"key \"coins\" is given more than once", "key \"diamonds\" is given more than once"}},
      {"2^31", R"({"coins":2147483648})", 2147483647,
       {"amount of \"coins\" is more than 2147483647 (2147483648); taken as 2147483647"}},
      {"the largest 64-bit amount", R"({"coins":9223372036854775807})", 2147483647,
       {"is more than 2147483647 (9223372036854775807)"}},
      {"the largest 32-bit amount", R"({"coins":2147483647})", 2147483647, {}},
      {"negative", R"({"coins":-1})", 0, {"amount of \"coins\" is negative (-1); taken as 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    dir.Write("currency.json", c.content);
    log.Clear();
    CurrencyStore wallet(dir.path(), CurrencyStore::DefaultCurrencies(), log);
    EXPECT_EQ(wallet.Get("coins"), c.coins);
    EXPECT_EQ(log.Lines().size(), c.lines.size());
    for (const auto& line : c.lines) EXPECT_EQ(log.Count(line), 1u) << line;
    // No .bad here: a capped amount or a repeated key counts as a correction, not as a dropped
    // entry.
    EXPECT_THAT(dir.Names(), ElementsAre("currency.json"));
  }
  // A name the game does not count in 32 bits keeps its amount.
  testing::TempDir dir;
  // The same number that is capped and logged for "coins" above must bring no line under this
  // name.
  dir.Write("currency.json", R"({"tickets":9223372036854775807})");
  log.Clear();
  CurrencyStore wallet(dir.path(), CurrencyStore::DefaultCurrencies(), log);
  ASSERT_TRUE(wallet.Flush());
  EXPECT_THAT(log.Lines(), ElementsAre());
}

TEST_F(StoreReads, ADuplicatePrefKeyIsLoggedOnce) {
  testing::TempDir dir;
  // Three times the same key, with a first value that equals the default for a missing key.
  // Reading 1 therefore shows that a later value was used.
  dir.Write("prefs.json", R"({"4,2Buy":0,"4,2Buy":1,"4,2Buy":1})");
  PrefsStore prefs(dir.path(), log);
  EXPECT_EQ(prefs.GetInt("4,2Buy"), 1);
  EXPECT_EQ(log.Count("key \"4,2Buy\" is given more than once"), 1u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(Duplicates, AreKeysGivenTwiceInOneObjectOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> duplicates;
  };
  // Keys are compared within one object, so the same name in an outer object or in the next list
  // item is no duplicate. In the fourth row "a" comes back after two inner objects have closed, so
  // the outer object's keys must still be remembered. In the last row "j" has the same value twice
  // and counts all the same; names are listed in the order they are found.
  const Case cases[] = {
      {R"({"a":{"x":1},"x":2})", {}},
      {R"({"a":{"x":1,"x":2},"x":3})", {"x"}},
      {R"({"a":[{"x":1},{"x":2}]})", {}},
      {R"({"a":{"b":{}},"b":1,"a":2})", {"a"}},
      {R"([{"k":1,"k":2},{"j":1,"j":1}])", {"k", "j"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    std::vector<std::string> found;
    // `found` is new for each case, so names from one text cannot carry over to the next. A
    // duplicate is no parse error: the call succeeds and just reports the names.
    ASSERT_TRUE(ParseLimitedJson(c.text, why, &found)) << why;
    EXPECT_EQ(found, c.duplicates);
  }
}

}  // namespace
}  // namespace recess
