// SDL's preference path, a phone build's persistent-data folder, as far as a desktop shows it:
// SDL makes it inside the user's data home, and the game's saves can live there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/window/frontend.h"
#include "platform/core/world.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/stores.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

TEST(PreferencePath, IsAPrivateFolderOfTheUserDataHomeThatHoldsTheSaves) {
  testing::TempDir home;
  const char* before = std::getenv("XDG_DATA_HOME");
  const std::string kept = before ? before : "";
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const std::string pref = window::PreferencePath();
  if (before) setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");

  ASSERT_FALSE(pref.empty());
  const std::filesystem::path dir(pref);
  EXPECT_EQ(dir.lexically_relative(home.path()).string().rfind("recess", 0), 0u) << pref;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "SDL makes the folder";
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "nobody else reads the saves";

  // The game takes it as its data folder: locked, and a save lands in it.
  std::string why;
  auto lock = DataDirLock::Acquire(dir, why);
  ASSERT_TRUE(lock) << why;
  {
    WorldOptions o;
    o.dataDir = dir;
    World w(o);
    w.log().SetEcho(false);
    Prefs(w).SetInt("CurrentLevel", 4);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json"));
}

}  // namespace
}  // namespace recess
