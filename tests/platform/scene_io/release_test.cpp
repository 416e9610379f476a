// The kept scene documents let go under low memory, and read again on the next switch.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/world.h"
#include "platform/scene_io/scene_io.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::TempDir;

// A scene whose file is gone by the time it is needed again is a failed switch with a log
// line naming the file, not a crash.
TEST(LowMemory, ASceneFileGoneAfterAReleaseFailsItsSwitchAndSaysWhichFile) {
  TempDir content;
  content.Write("Only.json", R"({"scene": "Only", "objects": [{"name": "Thing"}]})");
  World w;
  w.log().SetEcho(false);
  auto& loader = w.Get<SceneLoader>();
  ASSERT_TRUE(loader.RegisterSceneFile(content.path() / "Only.json"));
  w.LoadScene("Only");
  w.RunFrames(2);
  ASSERT_TRUE(w.Find("Thing"));
  EXPECT_EQ(w.ReleaseMemory(), 1u);
  EXPECT_EQ(w.ReleaseMemory(), 0u) << "nothing kept any more";
  w.LoadScene("Only");
  w.RunFrames(2);
  EXPECT_TRUE(w.Find("Thing")) << "built again from its file";
  EXPECT_EQ(w.ReleaseMemory(), 1u) << "kept again once read";
  std::filesystem::remove(content.path() / "Only.json");
  w.LoadScene("Only");
  w.RunFrames(2);
  EXPECT_FALSE(w.Find("Thing")) << "an empty scene";
  EXPECT_TRUE(w.log().Contains("Only.json")) << "the failed read names the file";
}

}  // namespace
}  // namespace recess
