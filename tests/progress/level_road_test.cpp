/*
 * Walks a player's path through the menu, loading and school scenes in one world and checks what
 * survives each switch. The persistent UI root is built first, then a click on level 1 leads
 * through the loading bar to School, and Next on the GUIHandler returns to the menu. Scene changes
 * take effect in Frame, so each request is followed by a frame before the active scene is checked.
 */
#include <gtest/gtest.h>

#include "tests/support/menu_fixture.h"
#include "ui/gui_handler.h"
#include "ui/loading.h"

namespace recess {
namespace {

using testing::In;
using testing::TempDir;

// Menu -> pick a level -> loading bar -> gameplay -> Next -> Menu, through the frame loop.
TEST(LevelRoad, PickPlayAndFinishALevel) {
  TempDir dir;
  World w(In(dir));
  w.log().SetEcho(false);

  // The panels hang under a persistent root because the references to them are read again after
  // later scene loads.
  auto& root = w.CreateObject("MainParent");
  w.MarkPersistent(root);
  auto& top = w.CreateObject("TopCanvas", &root);
  auto& levelPanel = w.CreateObject("LevelSelection", &root);
  auto& gamePanel = w.CreateObject("GamePlay", &root);
  auto& loadingPanel = w.CreateObject("LoadingPanel", &root);
  gamePanel.SetActive(false);
  w.BeginBatch();
  auto* gui = root.AddComponent<GUIHandler>();
  gui->topCanvas = Ref<SceneObject>(&top);
  gui->levelManagerObj = Ref<SceneObject>(&levelPanel);
  gui->gamePlayObj = Ref<SceneObject>(&gamePanel);
  gui->loadingObj = Ref<SceneObject>(&loadingPanel);
  w.EndBatch();

  w.RegisterScene("Menu", [](World& world) {
    testing::MakeMenu(world, 4);
    return true;
  });
  w.RegisterScene("Loading", [](World& world) {
    auto& bar = world.CreateObject("Bar");
    bar.AddComponent<RectTransform>();
    bar.AddComponent<Image>();
    bar.AddComponent<Loading>()->levelToLoad = "School";
    return true;
  });
  w.RegisterScene("School", [](World& world) {
    world.CreateObject("Classroom");
    return true;
  });

  w.LoadScene("Menu");
  w.Frame();
  auto* manager = LevelManger::ins.ptr();
  ASSERT_NE(manager, nullptr);
  auto* first = testing::ButtonOf(*manager, 1);
  first->btn->onClick.push_back(UiAction::Call(first->gameObject(), "Play"));
  first->btn->Click();
  EXPECT_FALSE(top.activeSelf());
  EXPECT_FALSE(levelPanel.activeSelf());
  w.Frame();
  ASSERT_EQ(w.activeSceneName(), "Loading");

  // The cap of 30 frames makes a loading bar that never finishes fail at the assertion below
  // instead of hanging the test.
  for (int i = 0; i < 30 && w.activeSceneName() != "School"; ++i) w.Frame();
  ASSERT_EQ(w.activeSceneName(), "School");
  EXPECT_TRUE(gamePanel.activeSelf());
  EXPECT_FALSE(loadingPanel.activeSelf());

  gui->Next();
  w.Frame();
  ASSERT_EQ(w.activeSceneName(), "Menu");
  EXPECT_TRUE(LevelManger::next.get());
  EXPECT_TRUE(LevelManger::ins.ptr() == manager) << "one manager across all three scenes";
  EXPECT_EQ(w.FindComponents<LevelManger>().size(), 1u);
  auto file = testing::ReadProgress(w, dir);
  ASSERT_TRUE(file);
  // Level 1 was the highest open level, so finishing it opens index 1, which is level 2; the other
  // two stay locked.
  EXPECT_EQ(file->Levels, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(file->Stars, (std::vector<int32_t>{0, 0, 0, 0})) << "Next always records 0 stars";

  // The reloaded menu's buttons show level 2 open and current.
  w.Frame();
  int open = 0;
  for (auto* b : w.FindComponents<LevelsClick>()) {
    if (b->btn->interactable) ++open;
    EXPECT_EQ(b->CurrentLevel->activeSelf(), b->gameObject().name() == "2") << b->gameObject().name();
  }
  EXPECT_EQ(open, 2);
}

}  // namespace
}  // namespace recess
