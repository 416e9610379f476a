/*
 * Runs the currency store against real files in a temporary directory, mostly by changing amounts,
 * flushing, and opening a second store to see what reached the disk. Faults come in through the
 * file operations handed to the store, and the log is checked for what it reports. Between them
 * the tests hold the store to three rules: unknown names in the file are kept, a failed flush
 * loses neither the old file nor the new amount, and a file that can't be parsed is moved aside.
 */
#include "platform/storage/currency_store.h"

#include <cerrno>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class CurrencyStoreTest : public ::testing::Test {
 protected:
  CurrencyStoreTest() { log.SetEcho(false); }
  // Each call loads the directory afresh, so a second store shows what is on disk, whatever the
  // first still holds in memory.
  CurrencyStore Open(FileOps ops = {}) {
    return CurrencyStore(tmp.path(), CurrencyStore::DefaultCurrencies(), log, std::move(ops));
  }

  testing::TempDir tmp;
  Log log;
};

TEST_F(CurrencyStoreTest, KnowsCoinsAndDiamondsStartingAtZero) {
  auto wallet = Open();
  EXPECT_TRUE(wallet.IsKnown("coins"));
  EXPECT_TRUE(wallet.IsKnown("diamonds"));
  EXPECT_EQ(wallet.Get("coins"), 0);
  EXPECT_EQ(wallet.Get("diamonds"), 0);
  EXPECT_FALSE(wallet.Dirty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CurrencyStoreTest, UnknownCurrencyIsLoggedReadsZeroAndIsNotSaved) {
  auto wallet = Open();
  wallet.Set("tickets", 5);
  EXPECT_TRUE(log.Contains("tickets"));
  EXPECT_FALSE(wallet.Dirty());
  // Cleared so that the next check can only be met by a line from Get, not by the one Set left.
  log.Clear();
  EXPECT_EQ(wallet.Get("tickets"), 0);
  EXPECT_TRUE(log.Contains("tickets"));
  EXPECT_FALSE(wallet.IsKnown("Coins"));  // names are exact
}

TEST_F(CurrencyStoreTest, AmountsSurviveANewStore) {
  {
    auto wallet = Open();
    wallet.Set("coins", CurrencyStore::kMaxAmount);
    wallet.Set("diamonds", 3);
    ASSERT_TRUE(wallet.Flush());
    EXPECT_FALSE(wallet.Dirty());
  }
  auto again = Open();
  EXPECT_EQ(again.Get("coins"), CurrencyStore::kMaxAmount);
  EXPECT_EQ(again.Get("diamonds"), 3);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CurrencyStoreTest, NamesFromANewerBuildSurviveARoundTrip) {
  // A flush rewrites the file, so a name this build doesn't know has to be carried along or its 4
  // would be lost.
  tmp.Write("currency.json", R"({"coins": 10, "tickets": 4})");
  auto wallet = Open();
  EXPECT_EQ(wallet.Get("coins"), 10);
  wallet.Set("coins", 11);
  ASSERT_TRUE(wallet.Flush());
  // Compared as parsed values, so spacing and key order don't matter.
  auto doc = nlohmann::json::parse(tmp.Read("currency.json"));
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"coins": 11, "tickets": 4})"));
}

TEST_F(CurrencyStoreTest, FailedFlushKeepsOldAmountsAndLogsTheFile) {
  auto fail = std::make_shared<bool>(false);
  FileOps ops;
  ops.rename = [fail](const char* a, const char* b) {
    if (!*fail) return ::rename(a, b);
    errno = EIO;
    return -1;
  };
  auto wallet = Open(ops);
  wallet.Set("coins", 100);
  // This flush has to succeed, so that there is an old file for the failed one to preserve.
  ASSERT_TRUE(wallet.Flush());

  *fail = true;
  wallet.Set("coins", 250);
  EXPECT_FALSE(wallet.Flush());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_THAT(log.Lines()[0], HasSubstr(wallet.Path().string()));
  EXPECT_THAT(tmp.Names(), ElementsAre("currency.json"));
  // The new store reads 100 from disk while the first still holds 250 in memory.
  EXPECT_EQ(Open().Get("coins"), 100);

  *fail = false;
  // Nothing is set in between: the failed flush must have left the store dirty, or this one would
  // have nothing to write.
  EXPECT_TRUE(wallet.Flush());
  EXPECT_EQ(Open().Get("coins"), 250);
}

TEST_F(CurrencyStoreTest, UnparsableFileIsKeptAsideAndStoreStartsEmpty) {
  // The first isn't JSON at all; the second parses but has an array at the top where an object is
  // needed.
  const char* cases[] = {
      "coins: 3",
      "[{\"coins\": 3}]",
      // A single amount that does not read costs only itself: see store_reads_test.cpp.
  };
  for (const char* content : cases) {
    SCOPED_TRACE(content);
    // A directory for each case, or the second bad file would find currency.json.bad already
    // taken.
    testing::TempDir dir;
    Log quiet;
    quiet.SetEcho(false);
    dir.Write("currency.json", content);
    CurrencyStore wallet(dir.path(), CurrencyStore::DefaultCurrencies(), quiet);
    EXPECT_EQ(wallet.Get("coins"), 0);
    EXPECT_EQ(dir.Read("currency.json.bad"), content);
    EXPECT_THAT(dir.Names(), ElementsAre("currency.json.bad"));
    EXPECT_TRUE(quiet.Contains((dir.path() / "currency.json.bad").string()));
  }
}

}  // namespace
}  // namespace recess
