// The stores' states used against their rules: a change or a save after the last save of the
// world's end, a file loaded twice, an outcome for bytes never handed over. Builds with checks
// stop with a message; the others go on as before, the late change lost as the log says.

#include <gtest/gtest.h>

#include <functional>

#include "platform/storage/stores.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

/// A subsystem made after the stores that saves as the world ends, when the stores have made
/// their last save already.
struct LateSaver : Subsystem {
  explicit LateSaver(World& world) : world(world) {}
  void WorldEnding() override {
    if (change) change(world);
  }
  World& world;
  std::function<void(World&)> change;
};

#if RECESS_ASSERTS_ON
void EndAWorldThatSavesLate(const std::filesystem::path& dir, std::function<void(World&)> change) {
  WorldOptions options;
  options.dataDir = dir;
  World w(options);
  w.Get<Stores>();
  w.Get<LateSaver>().change = std::move(change);
}

struct Misuse {
  const char* what;
  std::function<void(const std::filesystem::path&)> act;
  const char* message;
};

const JsonFile::Accept kAcceptAll = [](const nlohmann::json&, std::string&, std::vector<std::string>&) { return true; };

const Misuse kMisuses[] = {
    {"a preference set after the last save",
     [](const std::filesystem::path& dir) { EndAWorldThatSavesLate(dir, [](World& w) { Prefs(w).SetInt("late", 1); }); },
     "a store changed after its last save"},
    {"currency set after the last save",
     [](const std::filesystem::path& dir) {
       EndAWorldThatSavesLate(dir, [](World& w) { Currency(w).Set("coins", 5); });
     },
     "a store changed after its last save"},
    {"a file handed over after the last save",
     [](const std::filesystem::path& dir) {
       EndAWorldThatSavesLate(dir, [](World& w) { w.Get<Stores>().SaveFile("late.dat", "x"); });
     },
     "SaveFile after the stores' last save"},
    {"a store file loaded twice",
     [](const std::filesystem::path& dir) {
       Log log;
       JsonFile file(dir / "a.json", log, {});
       file.Load(kAcceptAll);
       file.Load(kAcceptAll);
     },
     "a store file loaded twice"},
    {"an outcome for changes never made",
     [](const std::filesystem::path& dir) {
       Log log;
       JsonFile file(dir / "a.json", log, {});
       file.MarkDirty();
       file.Saved(2, StorageResult::Success());
     },
     "a save's outcome for changes the store never had"},
};

TEST(StoreMisuseDeathTest, EachMisuseStopsWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Misuse& m : kMisuses) {
    testing::TempDir tmp;
    EXPECT_DEATH(m.act(tmp.path()), m.message) << m.what;
  }
}
#endif

TEST(StoreMisuse, WhatIsSavedAtTheWorldsEndFromItsOwnTimeLands) {
  // The rule's other side: a change made while the world still plays is saved by the last
  // save, and a subsystem that changes nothing at the end trips nothing.
  testing::TempDir tmp;
  {
    WorldOptions options;
    options.dataDir = tmp.path();
    World w(options);
    w.Get<Stores>();
    w.Get<LateSaver>();
    Prefs(w).SetInt("early", 3);
    Currency(w).Set("coins", 4);
  }
  Log log;
  log.SetEcho(false);
  EXPECT_EQ(PrefsStore(tmp.path(), log).GetInt("early"), 3);
  EXPECT_EQ(CurrencyStore(tmp.path(), CurrencyStore::DefaultCurrencies(), log).Get("coins"), 4);
}

}  // namespace
}  // namespace recess
