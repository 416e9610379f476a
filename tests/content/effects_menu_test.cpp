// The effects demonstration is one button away from the main menu, and Back returns there.

#include <gmock/gmock.h>

#include "app/boot.h"
#include "behaviours/game_manager.h"
#include "platform/input/input.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"

namespace recess {
namespace {

using testing::TempDir;

TEST(EffectsFromTheMenu, OpensTheBrowserAndComesBack) {
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  w.RunFrames(3);
  ASSERT_EQ(w.activeSceneName(), "Menu");
  Input& input = w.Get<Input>();
  // The click names the button by its path, and the frames after it give the press and the scene
  // load it asks for time to take effect before the active scene is checked.
  input.Click("MainParent/MainMenu/EffectsButton");
  w.RunFrames(3);
  ASSERT_EQ(w.activeSceneName(), "Effects");
  EXPECT_NE(w.FindComponent<GameManager>(), nullptr) << "the effects browser is there";
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  EXPECT_FALSE(gui->menuObj->activeSelf()) << "the menu is out of the way";
  input.Click("MainParent/EffectsBack/BackButton");
  w.RunFrames(3);
  EXPECT_EQ(w.activeSceneName(), "Menu");
  // The gui pointer taken in the Effects scene is still used here, which holds because the UI root
  // persists across scene loads; the menu was hidden, not destroyed.
  EXPECT_TRUE(gui->menuObj->activeInHierarchy());
  EXPECT_EQ(w.Find("EffectsBack"), nullptr) << "the Back button goes with the demonstration";
}

}  // namespace
}  // namespace recess
