// The bundled screens' own words: each level button names the level the level table plays and
// shows a picture of it, each level that opens a mission window has a tip of its own, and a lost
// level's fail window says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/boot.h"
#include "level/game_play.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "progress/level_manger.h"
#include "progress/levels_click.h"
#include "tests/support/bundled_game.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"
#include "ui/screen_notes.h"

namespace recess {
namespace {

using testing::TempDir;

struct Bundled {
  TempDir dir;
  World w{testing::In(dir)};
  bool booted = false;
  Bundled() {
    w.log().SetEcho(false);
    testing::WriteProgress(dir, testing::Progress(testing::kBundledLevels, testing::kBundledLevels));
    booted = BootGame(w, RECESS_CONTENT_DIR);
    if (booted) w.RunFrames(3);
  }
  template <class T>
  T* At(const std::string& path) {
    SceneObject* o = FindByPath(w, path);
    return o ? o->GetComponent<T>() : nullptr;
  }
};

// The buttons' names come from the menu's list, the levels from the school's table: the two agree
// level by level, so a level renamed or moved in one shows its new name on its button.
TEST(ScreenTexts, EachLevelButtonNamesTheLevelItPlays) {
  Bundled g;
  ASSERT_TRUE(g.booted);
  LevelManger* m = LevelManger::ins.ptr();
  ASSERT_NE(m, nullptr);
  g.w.Get<Input>().Click("MainParent/MainMenu/PlayButton");  // the buttons fill in as they first show
  g.w.RunFrames(3);
  std::vector<std::string> shown;
  for (int level = 1; level <= testing::kBundledLevels; ++level) {
    LevelsClick* b = testing::ButtonOf(*m, level);
    ASSERT_TRUE(b && b->LevelName) << level;
    shown.push_back(b->LevelName->text);
  }
  g.w.LoadScene("School");
  g.w.Frame();
  GamePlay* gp = GamePlay::ins.ptr();
  ASSERT_NE(gp, nullptr);
  ASSERT_EQ(gp->levels.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], gp->levels[i].name) << "level " << i + 1;
}

// Each level button shows a picture of its own level: a file among the bundled sprites, and no
// two buttons the same one (the template's plain tile on all of them would be).
TEST(ScreenTexts, EachLevelButtonShowsAPictureOfItsOwnLevel) {
  Bundled g;
  ASSERT_TRUE(g.booted);
  LevelManger* m = LevelManger::ins.ptr();
  ASSERT_NE(m, nullptr);
  g.w.Get<Input>().Click("MainParent/MainMenu/PlayButton");
  g.w.RunFrames(3);
  std::set<std::string> seen;
  for (int level = 1; level <= testing::kBundledLevels; ++level) {
    SCOPED_TRACE(level);
    LevelsClick* b = testing::ButtonOf(*m, level);
    ASSERT_TRUE(b && b->btn);
    const Image* picture = b->btn->GetComponent<Image>();
    ASSERT_NE(picture, nullptr);
    const auto file = std::filesystem::path(RECESS_CONTENT_DIR) / "sprites" / (picture->sprite + ".png");
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_TRUE(seen.insert(picture->sprite).second) << picture->sprite << " shown on two buttons";
  }
}

// A level with a mission window has a tip, and not one shared with the other levels of its kind
// of play; a level without one has none to show.
TEST(ScreenTexts, EachMissionWindowHasATipOfItsOwn) {
  Bundled g;
  ASSERT_TRUE(g.booted);
  auto* tip = g.At<LevelTip>("MainParent/GamePlayPanel/Instructions/Hint");
  ASSERT_NE(tip, nullptr);
  g.w.LoadScene("School");
  g.w.Frame();
  GamePlay* gp = GamePlay::ins.ptr();
  ASSERT_NE(gp, nullptr);
  ASSERT_EQ(tip->tips.size(), gp->levels.size());
  std::set<std::string> seen;
  for (size_t i = 0; i < gp->levels.size(); ++i) {
    SCOPED_TRACE(gp->levels[i].name);
    const std::string& t = tip->tips[i];
    EXPECT_EQ(!t.empty(), gp->levels[i].showInstruction);
    if (t.empty()) continue;
    EXPECT_TRUE(seen.insert(t).second) << "the same tip as another level";
  }
}

// Level 11 left alone: the bus reaches the stop first, and the fail window that follows says so.
TEST(ScreenTexts, TheFailWindowSaysTheBusGotThereFirst) {
  Bundled g;
  ASSERT_TRUE(g.booted);
  Input& in = g.w.Get<Input>();
  in.Click("MainParent/MainMenu/PlayButton");
  g.w.RunFrames(5);
  in.Click("MainParent/LevelSelection/Grid/11");
  const std::string gp = "MainParent/GamePlayPanel/";
  auto shown = [&](const std::string& path) {
    SceneObject* o = FindByPath(g.w, path);
    return o && o->activeInHierarchy();
  };
  int frames = 0;
  for (; frames < 60 * 30 && !shown(gp + "Instructions/OkButton"); ++frames) g.w.Frame();
  ASSERT_TRUE(shown(gp + "Instructions/OkButton"));
  in.Click(gp + "Instructions/OkButton");
  for (frames = 0; frames < 60 * 90 && !shown(gp + "LevelFail"); ++frames) g.w.Frame();
  ASSERT_TRUE(shown(gp + "LevelFail"));
  ASSERT_EQ(GUIHandler::ins->failCause(), FailCause::CarFirst);
  auto* reason = g.At<FailReason>(gp + "LevelFail/Reason");
  auto* line = g.At<Text>(gp + "LevelFail/Reason");
  ASSERT_TRUE(reason && line);
  EXPECT_FALSE(reason->carFirst.empty());
  EXPECT_EQ(line->text, reason->carFirst);
}

}  // namespace
}  // namespace recess
