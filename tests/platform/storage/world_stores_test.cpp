/*
 * Checks that prefs and currency set through a World are found by a later World on the same
 * folder, and that a World without a folder leaves nothing behind.
 */
#include <gtest/gtest.h>

#include "platform/storage/stores.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

TEST(WorldStores, ValuesSurviveANewWorldOnTheSameFolder) {
  recess::testing::TempDir dir;
  {
    WorldOptions o;
    o.dataDir = dir.path();
    World w(o);
    Prefs(w).SetInt("CurrentLevel", 4);
    Prefs(w).SetText("name", "Sam");
    Currency(w).Set("coins", 250);
    w.Frame();  // flushed at the end of the frame
  }
  WorldOptions o;
  o.dataDir = dir.path();
  World w(o);
  EXPECT_EQ(Prefs(w).GetInt("CurrentLevel"), 4);
  EXPECT_EQ(Prefs(w).GetText("name"), "Sam");
  EXPECT_EQ(Currency(w).Get("coins"), 250);
  EXPECT_EQ(Currency(w).Get("diamonds"), 0);
  EXPECT_EQ(Prefs(w).GetInt("never"), 0);
}

TEST(WorldStores, NoFolderConfiguredUsesAPrivateScratchFolder) {
  std::filesystem::path used;
  {
    World w;
    Prefs(w).SetInt("x", 1);
    w.Frame();
    // The frame only hands the save to the background writer, so the file is certain to exist only
    // after this wait.
    w.Get<Stores>().WaitForWrites();
    // Copied out, because the path is needed after the world is gone.
    used = w.Get<Stores>().dataDir();
    EXPECT_TRUE(std::filesystem::exists(used / "prefs.json"));
  }
  EXPECT_FALSE(std::filesystem::exists(used)) << "removed with its world";
  World w2;
  EXPECT_EQ(Prefs(w2).GetInt("x"), 0) << "a new world without a folder starts empty";
}

}  // namespace
}  // namespace recess
