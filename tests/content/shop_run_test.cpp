// The bundled shop end to end: a scripted run of the game buys and equips the cap in the menu
// shop with the cash of a won first level; after a restart the purchase is still there, and
// the next level starts with the cap on the player.

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/boot.h"
#include "profile/global_handler.h"
#include "platform/input/input.h"
#include "platform/storage/stores.h"
#include "player/player_controller.h"
#include "progress/level_manger.h"
#include "progress/levels_click.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"
#include "ui/item_keys.h"

namespace recess {
namespace {

using testing::TempDir;

constexpr int kHats = 4, kBandana = 1, kCap = 2, kCapPrice = 150;
constexpr int kLeastLevelOneReward = 159;

// Plays frames until `done` holds; false after `limit` frames.
template <class F>
bool PlayUntil(World& w, F done, int limit = 3000) {
  for (int i = 0; i < limit; ++i) {
    w.Frame();
    if (done()) return true;
  }
  return false;
}

TEST(ShopRun, AHatBoughtInTheMenuIsWornInTheNextLevelAfterARestart) {
  TempDir data, sandbox;
  {
    World seed(testing::In(data));
    GlobalHandler::SetSavedCash(seed, kLeastLevelOneReward);
  }
  // One tile among many is chosen by its path.
  sandbox.Write("buy.txt",
                "5 click MainParent/MainMenu/ShopButton\n"
                "10 click MainParent/Shop/Tabs/4\n"
                "15 click MainParent/Shop/Tiles/2\n"
                "20 click MainParent/Shop/BuyButton\n"
                "25 click MainParent/Shop/EquipButton\n"
                "30 click MainParent/Shop/CloseButton\n");
  const testing::Outcome run =
      testing::RunRecess("--headless --frames 40 --data-dir " + data.path().string() + " --input " +
                         (sandbox.path() / "buy.txt").string());
  ASSERT_EQ(run.code, 0) << run.output;

  World w(testing::In(data));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  w.RunFrames(3);
  EXPECT_EQ(GlobalHandler::SavedCash(w), kLeastLevelOneReward - kCapPrice);
  EXPECT_TRUE(item_keys::IsOwned(w, kHats, kCap));
  EXPECT_TRUE(item_keys::IsEquipped(w, kHats, kCap));
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  gui->ItemClick(4);
  EXPECT_EQ(gui->inventory.itemImages1[1].txtDetail->text, "EQUIPED");
  EXPECT_EQ(gui->inventory.itemName->text, "Cap");

  // Level 1 won: the second level opens, and the script starts it.
  Prefs(w).SetInt(LevelsClick::CompleteKey, 1);
  LevelManger::ins->LevelCompleted(0);
  Input& input = w.Get<Input>();
  input.Click("MainParent/MainMenu/PlayButton");
  w.RunFrames(2);
  input.Click("MainParent/LevelSelection/Grid/2");
  ASSERT_TRUE(PlayUntil(w, [&] { return w.activeSceneName() == "School" && PlayerController::ins.get(); }));
  w.RunFrames(2);
  EXPECT_EQ(GlobalHandler::LevelIndex(w), 2);
  SceneObject* player = &PlayerController::ins->gameObject();
  ASSERT_TRUE(PlayUntil(w, [&] { return player->activeInHierarchy(); }));
  w.RunFrames(2);
  EXPECT_TRUE(player->Find("Hats/Cap")->activeSelf());
  EXPECT_FALSE(player->Find("Hats/Bandana")->activeSelf());
  EXPECT_FALSE(player->Find("Hats/Beanie")->activeSelf());
}

// A tab change shows the new tab's first item while the buy button stays: Buy then buys that
// item, not the one at the previous tab's tile number (the Cap, second of the hats, 150 cash).
TEST(ShopRun, BuyAfterATabChangeBuysTheItemShown) {
  TempDir data, sandbox;
  {
    World seed(testing::In(data));
    GlobalHandler::SetSavedCash(seed, 300);
    GlobalHandler::SetSavedDiamond(seed, 10);
  }
  sandbox.Write("buy.txt",
                "5 click MainParent/MainMenu/ShopButton\n"
                "10 click MainParent/Shop/Tiles/2\n"
                "15 click MainParent/Shop/Tabs/4\n"
                "20 click MainParent/Shop/BuyButton\n");
  const testing::Outcome run =
      testing::RunRecess("--headless --frames 30 --data-dir " + data.path().string() + " --input " +
                         (sandbox.path() / "buy.txt").string());
  ASSERT_EQ(run.code, 0) << run.output;

  World w(testing::In(data));
  EXPECT_EQ(GlobalHandler::SavedCash(w), 300);
  EXPECT_EQ(GlobalHandler::SavedDiamond(w), 5);
  EXPECT_TRUE(item_keys::IsOwned(w, kHats, kBandana));
  EXPECT_FALSE(item_keys::IsOwned(w, kHats, kCap));
}

// During a level the shop opens from the pause window: play goes on behind it at a crawl, and at
// full speed once it closes, with the countdown running and the main menu left hidden.
TEST(ShopRun, TheShopOpensFromThePauseWindowAndPlayGoesOnAfterIt) {
  TempDir data;
  World w(testing::In(data));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  w.RunFrames(3);
  Input& input = w.Get<Input>();
  input.Click("MainParent/MainMenu/PlayButton");
  w.RunFrames(2);
  input.Click("MainParent/LevelSelection/Grid/1");
  ASSERT_TRUE(PlayUntil(w, [&] { return PlayerController::ins.get() && PlayerController::ins->gameObject().activeInHierarchy(); }));
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  SceneObject* shop = w.Find("MainParent")->Find("Shop");
  SceneObject* pause = gui->gamePlayUI.winPause.get();
  ASSERT_TRUE(shop && pause);
  ASSERT_TRUE(PlayUntil(w, [&] { return IsOpen(gui->gamePlayUI.winInstructions); }));
  input.Click("MainParent/GamePlayPanel/Instructions/OkButton");
  w.RunFrames(2);
  input.Click("MainParent/GamePlayPanel/Main/PauseButton");
  w.RunFrames(2);
  ASSERT_TRUE(pause->activeSelf());
  input.Click("MainParent/GamePlayPanel/Pause/ShopButton");
  w.RunFrames(2);
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_TRUE(shop->activeSelf());
  EXPECT_FLOAT_EQ(w.time().timeScale(), 0.002f);
  EXPECT_FALSE(gui->gamePlayUI.timeStop);
  input.Click("MainParent/Shop/CloseButton");
  w.RunFrames(2);
  EXPECT_FALSE(shop->activeSelf());
  EXPECT_FLOAT_EQ(w.time().timeScale(), 1);
  EXPECT_FALSE(gui->menuObj->activeSelf());
}

}  // namespace
}  // namespace recess
