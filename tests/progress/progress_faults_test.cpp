// The progress file against files that are not progress: each unreadable one is kept, a
// special or oversize file is refused before it is read.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/menu_fixture.h"

namespace recess {
namespace {

using testing::In;
using testing::MakeMenu;
using testing::Progress;
using testing::ReadProgress;
using testing::TempDir;

TEST(ProgressFaults, EachUnreadableFileIsKeptUnderItsOwnName) {
  TempDir dir;
  const std::vector<std::string> junk = {"first junk", "second junk", "third junk"};
  // Each round starts a new world on the same folder and overwrites the default progress saved by
  // the round before. The name .bad is free the first time, then .1 and .2 are added, so an older
  // copy is not replaced by a newer one.
  for (const auto& bytes : junk) {
    dir.Write("LevelData.dat", bytes);
    World w(In(dir));
    w.log().SetEcho(false);
    MakeMenu(w, 3);
    EXPECT_EQ(ReadProgress(w, dir), Progress(3, 1));
  }
  EXPECT_EQ(dir.Read("LevelData.dat.bad"), junk[0]);
  EXPECT_EQ(dir.Read("LevelData.dat.bad.1"), junk[1]);
  EXPECT_EQ(dir.Read("LevelData.dat.bad.2"), junk[2]);
}

TEST(ProgressFaults, SpecialAndOversizeFilesAreRefusedBeforeReading) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  // Opening a FIFO for reading can block while it has no writer, and /dev/zero has no end, so
  // reading either could hang the load. The oversize file is one byte past kProgressFileLimit, the
  // smallest size that must be refused.
  const std::vector<Case> cases = {
      {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"oversize",
       [](const std::filesystem::path& p) {
         std::ofstream(p).close();
         std::filesystem::resize_file(p, kProgressFileLimit + 1);  // sparse
       },
       "more than the limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Put in place before the menu is made, since the manager loads the file at creation.
    c.make(dir.path() / "LevelData.dat");
    World w(In(dir));
    w.log().SetEcho(false);
    auto* m = MakeMenu(w, 3);
    EXPECT_EQ(m->currentLevel, 1);
    EXPECT_EQ(w.log().Count(c.reason), 1u);
    EXPECT_TRUE(dir.Exists("LevelData.dat.bad")) << "kept aside";
    EXPECT_EQ(ReadProgress(w, dir), Progress(3, 1)) << "the default progress took its place";
  }
}

}  // namespace
}  // namespace recess
