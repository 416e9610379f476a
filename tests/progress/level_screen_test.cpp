/*
 * Runs the level selection and its buttons in a world built over a temporary directory. The usual
 * path is to write a progress record, build the menu with MakeMenu, run a frame so the buttons set
 * themselves up, and then read what the tiles show. The play tests go on through PlayScene: a
 * press stores the level in the preferences and requests a scene, which becomes active only in the
 * next frame. The last test checks that the two components and their operations can be found by
 * name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_sequence.h"
#include "progress/register.h"
#include "tests/support/menu_fixture.h"
#include "ui/gui_handler.h"

namespace recess {
namespace {

using testing::ButtonOf;
using testing::In;
using testing::MakeMenu;
using testing::Progress;
using testing::StarsShown;
using testing::TempDir;
using testing::WriteProgress;

TEST(LevelScreen, ListAndIconModesBuildNamedButtonsUnderThePanel) {
  struct Case {
    const char* name;
    bool zigzag, icons;
    float scale;
    // Expected size of lvlObj: the zigzag list records its four buttons there, while the icon
    // layout leaves it empty.
    size_t recorded;
  };
  for (const auto& c : {Case{"list", true, false, 0.9f, 4}, Case{"icon", false, true, 1.0f, 0}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    World w(In(dir));
    auto* m = MakeMenu(w, 4, c.zigzag, c.icons);
    auto* panel = m->parentFirst.get();
    // Stops the case on a wrong count, since the loop below indexes four children.
    ASSERT_EQ(panel->childCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      auto* b = panel->GetChild(i);
      EXPECT_EQ(b->name(), std::to_string(i + 1)) << "created in level order";
      EXPECT_FLOAT_EQ(b->localScale().x, c.scale);
      EXPECT_FLOAT_EQ(b->localScale().y, c.scale);
      EXPECT_FLOAT_EQ(b->localScale().z, c.scale);
    }
    EXPECT_EQ(m->lvlObj.size(), c.recorded);
  }
}

TEST(LevelScreen, StarsShowPerButtonAndNeverOnTheCurrentLevel) {
  TempDir dir;
  // Level 3 claims more stars than the button has pictures; level 4 is the current one.
  WriteProgress(dir, Progress(5, 4, {2, 0, 7, 3, 1}));
  World w(In(dir));
  w.time().SetTimeScale(0.009f);  // as a paused level leaves it
  auto* m = MakeMenu(w, 5);
  w.Frame();
  // The record gives 2, 0, 7, 3, 1. The 7 is capped at the number of pictures, the 3 is hidden
  // because level 4 is current, and level 5 shows its star although it is not open yet.
  const int expected[] = {2, 0, testing::kStarPictures, 0, 1};
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(StarsShown(*ButtonOf(*m, level)), expected[level - 1]);
  }
  EXPECT_TRUE(ButtonOf(*m, 4)->CurrentLevel->activeSelf());
  EXPECT_FLOAT_EQ(w.time().timeScale(), 1) << "the level buttons set the time scale back to 1";
}

// Each tile names its level under its caption, and a level won carries its mark: known from the
// level after it standing open, or, for the last level, whose win opens nothing, from its stars.
TEST(LevelScreen, TilesNameTheirLevelAndMarkTheWonOnes) {
  struct Case {
    const char* what;
    int unlocked;
    std::vector<int32_t> stars;
    // A level is marked when the one after it is open or when it has stars. With 2 open and stars
    // {0, 0, 1, 0}, level 1 is marked because level 2 is open, level 2 is not because level 3 is
    // closed, and level 3 is marked by its star: "x.x.".
    const char* won;  // per level, 'x' for a mark
  };
  const Case cases[] = {
      {"first run", 1, {}, "...."},
      {"two won, the third to play", 3, {}, "xx.."},
      {"stars on a level still to play", 2, {0, 0, 1, 0}, "x.x."},
      {"all open, the last not won", 4, {}, "xxx."},
      {"all open, the last with a star", 4, {0, 0, 0, 1}, "xxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteProgress(dir, Progress(4, c.unlocked, c.stars));
    World w(In(dir));
    auto* m = MakeMenu(w, 4);
    // Set before the frame, because the tiles take their names while it runs.
    m->levelNames = {"Homework", "Lunch", "Class"};  // one short: the fourth has no name
    w.Frame();
    std::string won;
    for (int level = 1; level <= 4; ++level) won += ButtonOf(*m, level)->Won->activeSelf() ? 'x' : '.';
    EXPECT_EQ(won, c.won);
    EXPECT_EQ(ButtonOf(*m, 1)->LevelNo->text, "Level 1") << "the caption stays";
    EXPECT_EQ(ButtonOf(*m, 2)->LevelName->text, "Lunch");
    EXPECT_EQ(ButtonOf(*m, 3)->LevelName->text, "Class");
    EXPECT_EQ(ButtonOf(*m, 4)->LevelName->text, "");
  }
}

// Winning the level played marks its tile at once (the screen is refreshed with the record).
TEST(LevelScreen, AWinRecordedMarksItsTile) {
  TempDir dir;
  WriteProgress(dir, Progress(4, 2));
  World w(In(dir));
  auto* m = MakeMenu(w, 4);
  w.Frame();
  ASSERT_FALSE(ButtonOf(*m, 2)->Won->activeSelf());
  // LevelCompleted takes the won level from this preference and not from its argument, so it has
  // to be stored first. No frame follows, so the mark must come from the call itself.
  Prefs(w).SetInt(LevelsClick::CompleteKey, 2);
  m->LevelCompleted(0);
  EXPECT_TRUE(ButtonOf(*m, 2)->Won->activeSelf());
  // Level 3 has just been opened by the win, which alone earns it no mark.
  EXPECT_FALSE(ButtonOf(*m, 3)->Won->activeSelf());
}

TEST(LevelScreen, IconButtonsTakeTheirPictureAndLockState) {
  TempDir dir;
  WriteProgress(dir, Progress(3, 2, {1, 0, 0}));
  World w(In(dir));
  auto* m = MakeMenu(w, 3, false, true, {"one", "two"});
  auto* panel = m->parentFirst.get();
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    auto* b = panel->GetChild(i)->GetComponent<LevelsClick>();
    // No frame is run here: the picture, stars and lock checked below come from this call, made by
    // the operation's name.
    EXPECT_TRUE(TypeOf<LevelsClick>().Call(*b, "InitializeIcons"));
    EXPECT_EQ(b->LevelNo->text, std::to_string(i + 1));
  }
  auto button = [&](size_t i) { return panel->GetChild(i)->GetComponent<LevelsClick>(); };
  EXPECT_EQ(button(0)->btn->GetComponent<Image>()->sprite, "one");
  EXPECT_EQ(button(1)->btn->GetComponent<Image>()->sprite, "two");
  EXPECT_EQ(button(2)->btn->GetComponent<Image>()->sprite, "") << "no picture for level 3: left as it was";
  EXPECT_EQ(StarsShown(*button(0)), 1);
  EXPECT_TRUE(button(1)->CurrentLevel->activeSelf());
  EXPECT_FALSE(button(1)->LockIcon->activeSelf());
  EXPECT_TRUE(button(2)->LockIcon->activeSelf());
}

// The level selection's tiles show their level's picture, locked or open; a level past the
// list of pictures keeps the template's.
TEST(LevelScreen, ListTilesShowTheirLevelsPicture) {
  TempDir dir;
  // Only level 1 is open, which makes level 2 the locked tile with a picture.
  WriteProgress(dir, Progress(3, 1));
  World w(In(dir));
  auto* m = MakeMenu(w, 3, true, false, {"level_01", "level_02"});
  w.Frame();
  auto sprite = [&](int level) { return ButtonOf(*m, level)->btn->GetComponent<Image>()->sprite; };
  EXPECT_EQ(sprite(1), "level_01");
  EXPECT_EQ(sprite(2), "level_02") << "a locked level shows its picture too";
  EXPECT_EQ(sprite(3), "") << "no picture for level 3: left as it was";
}

// Pressing a level button leaves for the loading scene, with or without the persistent UI.
struct PlayScene {
  // Declared before the world, so the directory exists when In(dir) is evaluated and is removed
  // only after the world is destroyed.
  TempDir dir;
  World w{In(dir)};
  LevelManger* m = nullptr;
  // This pointer and the two below stay null unless the scene is built with the persistent UI.
  GUIHandler* gui = nullptr;
  SceneObject* topCanvas = nullptr;
  SceneObject* levelPanel = nullptr;

  explicit PlayScene(bool withGui) {
    w.log().SetEcho(false);
    WriteProgress(dir, Progress(5, 4));
    w.RegisterScene("Menu", [](World&) { return true; });
    w.RegisterScene("Loading", [](World&) { return true; });
    w.LoadScene("Menu");
    w.Frame();
    if (withGui) {
      auto& root = w.CreateObject("MainParent");
      // Keeps the UI root alive when a press switches scenes.
      w.MarkPersistent(root);
      topCanvas = &w.CreateObject("TopCanvas", &root);
      levelPanel = &w.CreateObject("LevelSelection", &root);
      // The references are filled in within the batch, so the component is complete by the time
      // the batch ends.
      w.BeginBatch();
      gui = root.AddComponent<GUIHandler>();
      gui->topCanvas = Ref<SceneObject>(topCanvas);
      gui->levelManagerObj = Ref<SceneObject>(levelPanel);
      w.EndBatch();
    }
    m = MakeMenu(w, 5);
    w.Frame();
  }

  // A started sequencer whose slot 4 tries AdMob (which has nothing loaded).
  AdsSequence* AddSequencer() {
    auto* ads = w.CreateObject("Ads").AddComponent<AdsSequence>();
    w.Frame();
    ads->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, 4);
    return ads;
  }

  // The button as the scene binds it: its click calls Play.
  void Press(int level) {
    auto* b = ButtonOf(*m, level);
    // Each press appends another action, so pressing the same button twice would run Play twice on
    // the second click.
    b->btn->onClick.push_back(UiAction::Call(b->gameObject(), "Play"));
    b->btn->Click();
  }
};

TEST(LevelScreen, PlayStoresTheLevelBeforeTheSceneChanges) {
  for (bool withGui : {false, true}) {
    SCOPED_TRACE(withGui ? "with the persistent UI" : "empty UI slot");
    PlayScene s(withGui);
    AdsSequence* ads = s.AddSequencer();
    // Set after the constructor's frame, in which the buttons put the scale back to 1, so the
    // check below sees only what the press does.
    s.w.time().SetTimeScale(0.009f);

    s.Press(4);

    EXPECT_EQ(Prefs(s.w).GetInt("CurrentLevel"), 4);
    EXPECT_EQ(Prefs(s.w).GetInt("Complete"), 4);
    EXPECT_EQ(s.w.activeSceneName(), "Menu") << "the switch waits for the end of the frame";
    EXPECT_EQ(ads->sceneNumb[4], 4) << "slot 4's interstitial was asked for";
    // A slot that was not asked for keeps -1.
    EXPECT_EQ(ads->sceneNumb[0], -1);
    if (withGui) {
      EXPECT_FALSE(s.topCanvas->activeSelf());
      EXPECT_FALSE(s.levelPanel->activeSelf());
    }
    // Only the path through the persistent UI restores the scale; without it the press leaves
    // 0.009 in place.
    EXPECT_FLOAT_EQ(s.w.time().timeScale(), withGui ? 1.0f : 0.009f);
    s.w.Frame();
    EXPECT_EQ(s.w.activeSceneName(), "Loading");
  }
}

TEST(LevelScreen, NoInterstitialWithoutAConnectionOrASequencer) {
  {
    PlayScene s(false);
    AdsSequence* ads = s.AddSequencer();
    ads->NoInternet = true;
    s.Press(2);
    EXPECT_EQ(ads->sceneNumb[4], -1) << "no interstitial request";
    // The missing connection stops only the ad: the level is stored all the same.
    EXPECT_EQ(Prefs(s.w).GetInt("Complete"), 2);
  }
  {
    PlayScene s(false);  // no sequencer: the request slot is empty and the level still loads
    s.Press(1);
    s.w.Frame();
    EXPECT_EQ(s.w.activeSceneName(), "Loading");
  }
}

TEST(LevelScreen, LockedButtonDoesNotPlay) {
  PlayScene s(false);
  // PlayScene opens levels 1 to 4 of 5, so level 5 is the locked one.
  s.Press(5);
  s.w.Frame();
  EXPECT_EQ(Prefs(s.w).GetInt("Complete"), 0);
  EXPECT_EQ(s.w.activeSceneName(), "Menu");
}

TEST(LevelScreen, ButtonsWithoutALevelNumberAreLeftAlone) {
  // Zero means "no level number". It is the result for empty text, zero, negatives, letters before
  // or after the digits, and a value too large for a 32-bit int.
  for (const char* name : {"", "0", "-2", "4a", "Level 3", "99999999999"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ParseLevelNumber(name), 0);
  }
  EXPECT_EQ(ParseLevelNumber("12"), 12);

  PlayScene s(false);
  auto* b = ButtonOf(*s.m, 2);
  // The button is renamed after it was built, so InitializeLevel has to read the new name and Play
  // must then do nothing.
  b->gameObject().SetName("back");
  b->InitializeLevel();
  b->Play();
  s.w.Frame();
  EXPECT_EQ(Prefs(s.w).GetInt("Complete"), 0);
  EXPECT_EQ(s.w.activeSceneName(), "Menu");
}

TEST(LevelScreen, MainMenuLoadsTheMenuScene) {
  PlayScene s(false);
  // Leaves the menu first; otherwise the final check would hold even if MainMenu did nothing.
  s.w.LoadScene("Loading");
  s.w.Frame();
  ASSERT_EQ(s.w.activeSceneName(), "Loading");
  EXPECT_TRUE(TypeOf<LevelManger>().Call(*s.m, "MainMenu"));
  s.w.Frame();
  EXPECT_EQ(s.w.activeSceneName(), "Menu");
}

TEST(Registration, ProgressComponentsAreLoadableByName) {
  RegisterProgressComponents();
  for (const char* name : {"LevelManger", "LevelsClick"}) {
    SCOPED_TRACE(name);
    auto* type = Components().Find(name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->make);
  }
  auto* manager = Components().Find("LevelManger");
  // Operations are looked up by these exact strings, spelling included, so renaming one breaks
  // whatever calls it by name. The manager's is InitializeIcon, the button's InitializeIcons.
  for (const char* op : {"InitializVariables", "Load", "Save", "LevelCompleted", "Completed", "Reset",
                         "InitializeLevel", "InitializeIcon", "MainMenu"})
    EXPECT_TRUE(manager->ops.contains(op)) << op;
  EXPECT_TRUE(Components().Find("LevelsClick")->ops.contains("Play"));
}

}  // namespace
}  // namespace recess
