// The bundled content is what its generators (content/tools) write: a hand edit of a generated
// file is undone by the next run of the scripts, so it must go into the script instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ContentGenerators, WriteExactlyTheBundledFiles) {
  if (!testing::OnPath("python3")) GTEST_SKIP() << "python3 is not installed";
  testing::TempDir out;
  const fs::path tools = fs::path(RECESS_CONTENT_DIR) / "tools";
  std::string run = "cd '" + tools.string() + "' && export RECESS_CONTENT_OUT='" + out.path().string() + "'";
  for (const char* script : {"ui", "enemies", "scenes", "school", "effects", "icons", "ui_icons"})
    run += std::string(" && python3 -B ") + script + ".py";
  auto r = testing::RunShell(run);
  ASSERT_EQ(r.code, 0) << r.output;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out.path())) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), out.path());
    SCOPED_TRACE(rel.string());
    ++files;
    const fs::path bundled = fs::path(RECESS_CONTENT_DIR) / rel;
    ASSERT_TRUE(fs::exists(bundled)) << "written by the generators but not bundled";
    EXPECT_TRUE(Bytes(e.path()) == Bytes(bundled)) << "differs from what the generators write: run them (see content/tools/common.py)";
  }
  EXPECT_GE(files, 10);
  // Every bundled scene and template comes from a generator.
  for (const char* dir : {"scenes", "prefabs"})
    for (const auto& e : fs::directory_iterator(fs::path(RECESS_CONTENT_DIR) / dir))
      if (e.path().extension() == ".json") {
        EXPECT_TRUE(fs::exists(out.path() / dir / e.path().filename())) << e.path() << " has no generator";
      }
}

}  // namespace
}  // namespace recess
