// The bundled loading screen keeps the sizes it is authored in: at the 1280x720 it is made for,
// its bar, texts and tip have their authored widths, not two-thirds of them.

#include <gtest/gtest.h>

#include <string>

#include "app/boot.h"
#include "platform/ui/layout.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

TEST(LoadingCanvas, DrawsAtTheSizeItIsAuthoredIn) {
  testing::TempDir dir;
  World w{testing::In(dir)};
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  w.Frame();
  ASSERT_TRUE(w.LoadScene("Loading"));
  UiModel& ui = w.Get<UiModel>();
  w.Frame();
  ui.Build();
  struct Case {
    const char* path;
    float width;
  };
  for (Case c : {Case{"LoadingCanvas/Bar", 800}, Case{"LoadingCanvas/Status", 400}, Case{"LoadingCanvas/Tip", 900}}) {
    SCOPED_TRACE(c.path);
    SceneObject* o = FindByPath(w, c.path);
    ASSERT_TRUE(o);
    auto r = ui.RectOf(*o);
    ASSERT_TRUE(r) << "laid out";
    EXPECT_NEAR(r->w, c.width, 1);
  }
}

}  // namespace
}  // namespace recess
