// The level start: creation, first frame, the start routine's timeline, InitGame and the
// camera switch, measured in frames of 1/60 s from the first frame.

#include <gtest/gtest.h>

#include "platform/packages/minimap.h"

#include "level/enemy_system_slot.h"
#include "tests/support/play_fixture.h"

namespace recess {
namespace {

using test::PlayScene;

// Frames are counted from 1, so -1 cannot be mistaken for a real frame.
constexpr int kNever = -1;

// Both frame fields hold the wait after the first frame, not the loop count. A playFrame of 30 is
// therefore seen in frame 31, and the test adds that 1 when it compares.
struct StartCase {
  const char* name;
  bool startCam;
  float offTime;
  bool dialogue;
  DialoguesStart when;
  int playFrame;      ///< first frame with the player shown; kNever: waits for the conversation
  int dialogueFrame;  ///< first frame with the conversation shown; kNever: not shown
};

TEST(LevelStart, TimelinesFromTheFirstFrame) {
  // Each wait is a sum of steps at 60 frames a second. Play begins after 0.5 s, which is 30
  // frames. A start camera adds its OffTime, so 3 s gives 30 + 180 = 210. An opening conversation
  // comes 1 s after that point: 30 + 60 = 90, or 30 + 120 + 60 = 210 behind a 2 s camera.
  const StartCase cases[] = {
      {"plain", false, 0, false, DialoguesStart::onStart, 30, kNever},
      {"start camera 3 s", true, 3, false, DialoguesStart::onStart, 210, kNever},
      {"opening conversation", false, 0, true, DialoguesStart::onStart, kNever, 90},
      {"conversation after the activity", false, 0, true, DialoguesStart::onCompelete, 30, kNever},
      {"start camera then conversation", true, 2, true, DialoguesStart::onStart, kNever, 210},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    s.AddGui();
    Levels l = s.Level("L1");
    l.levelData.isStartCam = c.startCam;
    l.levelData.OffTime = c.offTime;
    l.levelData.showDialogue = c.dialogue;
    l.levelData.startDialogues = c.when;
    s.AddGamePlay({l}, 1);
    EXPECT_FALSE(s.Playing()) << "players are hidden at creation";

    // Each variable keeps the first frame in which its condition held. The loop runs on to frame
    // 400, well past the latest expected change at 211, so the checks after it see the settled
    // state.
    int playAt = kNever, dialogueAt = kNever, fadeGoneAt = kNever, startCamAt = kNever, skipShownAt = kNever;
    for (int f = 1; f <= 400; ++f) {
      s.w.Frame();
      if (playAt == kNever && s.Playing()) playAt = f;
      if (dialogueAt == kNever && s.conversation->activeSelf()) dialogueAt = f;
      if (fadeGoneAt == kNever && !s.fadeCanvas->activeSelf()) fadeGoneAt = f;
      if (startCamAt == kNever && s.startCam->activeSelf()) startCamAt = f;
      if (skipShownAt == kNever && s.btnSkip->gameObject().activeSelf()) skipShownAt = f;
    }
    // Frame 1 is the first frame; a wait of t seconds ends t * 60 frames later.
    EXPECT_EQ(playAt, c.playFrame == kNever ? kNever : 1 + c.playFrame);
    EXPECT_EQ(dialogueAt, c.dialogueFrame == kNever ? kNever : 1 + c.dialogueFrame);
    EXPECT_EQ(fadeGoneAt, 1 + 90) << "the fade cover goes 1.5 s after the first frame";
    EXPECT_EQ(startCamAt, c.startCam ? 1 + 30 : kNever);
    EXPECT_FALSE(s.startCam->activeSelf()) << "the start camera never stays";
    // A conversation set for the end of the activity must leave the start as it is without one, so
    // only onStart counts as opening.
    bool opening = c.dialogue && c.when == DialoguesStart::onStart;
    EXPECT_EQ(skipShownAt == kNever, !opening) << "the skip button shows only for an opening conversation";
    // Nothing ends the conversation in this test, so an opening one still holds the dialogue
    // camera after 400 frames.
    EXPECT_EQ(s.dialogueCam->activeSelf(), opening);
    EXPECT_EQ(s.mainCam->activeSelf(), !opening);
  }
}

TEST(LevelStart, SkipButtonStartsPlayAtOnce) {
  PlayScene s;
  s.AddGui();
  Levels l = s.Level("L1");
  l.levelData.showDialogue = true;
  s.AddGamePlay({l}, 1);
  ASSERT_EQ(s.FramesUntil([&] { return s.conversation->activeSelf(); }, 200), 91);
  EXPECT_TRUE(s.opponent->activeSelf());
  EXPECT_TRUE(s.dialougeObj->activeSelf());
  EXPECT_TRUE(s.btnSkip->gameObject().activeSelf());

  // The skip is called by its name through the type's method table, straight after the
  // conversation has appeared.
  TypeOf<GUIHandler>().Call(*s.gui, "SkipCutScene");
  EXPECT_TRUE(s.Playing());
  EXPECT_FALSE(s.btnSkip->gameObject().activeSelf());
  EXPECT_FALSE(s.conversation->activeSelf());
  EXPECT_FALSE(s.dialougeObj->activeSelf());
  EXPECT_TRUE(s.mainCam->activeSelf());
  EXPECT_FALSE(s.dialogueCam->activeSelf());
  // The flag is read from the component's own table, because the local record was copied into it.
  EXPECT_FALSE(s.gp->levels[0].levelData.showDialogue) << "the table forgets the conversation";
}

TEST(LevelStart, StepsChangeObjectsThatStartTheOtherWay) {
  // Every object here starts in the state the step must change, so only the step can fix it.
  PlayScene s;
  s.AddGui();
  SceneObject& inside = s.w.CreateObject("inside");
  inside.SetActive(false);
  Levels l = s.Level("L1");
  l.lvlFun = LevelFunction::Fight;
  l.lvlInsideObj = &inside;
  s.AddGamePlay({l}, 1);
  // These are switched on after creation and before the first frame, so the first frame and the
  // later camera switch have something to undo.
  s.classRoom->SetActive(true);
  s.corridor->SetActive(true);
  s.levelUpCam->SetActive(true);
  s.w.Frame();
  EXPECT_FALSE(s.classRoom->activeSelf()) << "the main set hides the class room";
  EXPECT_FALSE(s.corridor->activeSelf()) << "and the corridor";
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  EXPECT_FALSE(s.levelUpCam->activeSelf()) << "the camera switch hides the level-up camera";
  EXPECT_TRUE(inside.activeSelf()) << "a level without instructions shows its inside object";

  // The first start has already shown the top canvas and removed any dialogue manager. Hiding the
  // one and creating the other again makes the effect of a direct InitGame call visible.
  s.topCanvas->SetActive(false);
  s.w.CreateObject("Dialogue Manager");
  s.gp->InitGame();
  EXPECT_TRUE(s.topCanvas->activeSelf());
  s.w.Frame();
  EXPECT_EQ(s.w.Find("Dialogue Manager"), nullptr) << "InitGame removes a dialogue manager made since";
}

TEST(LevelStart, SkipBeforeTheConversationAppearsKeepsItAway) {
  PlayScene s;
  s.AddGui();
  Levels l = s.Level("L1");
  l.levelData.showDialogue = true;
  s.AddGamePlay({l}, 1);
  // The skip button shows at 0.5 s; the conversation would follow 1 s later.
  ASSERT_EQ(s.FramesUntil([&] { return s.btnSkip->gameObject().activeSelf(); }, 200), 31);
  // This moves on to frame 51, between the button at 31 and the conversation due at 91, so the
  // skip arrives while the start routine is still waiting.
  s.w.RunFrames(20);
  TypeOf<GUIHandler>().Call(*s.gui, "SkipCutScene");
  ASSERT_TRUE(s.Playing());
  // Watching for 600 frames goes far past the frame in which the conversation was due. The
  // dialogue camera is watched too, since switching to it alone would already take the view from
  // the level. A result of -1 means that neither appeared.
  int shownAt = s.FramesUntil([&] { return s.conversation->activeSelf() || s.dialogueCam->activeSelf(); }, 600);
  EXPECT_EQ(shownAt, -1) << "the skipped conversation never replays over the level";
  EXPECT_TRUE(s.mainCam->activeSelf());
  EXPECT_FALSE(s.dialougeObj->activeSelf());
}

TEST(LevelStart, MapCentresOnTheLevelsPlayerUnlessTheSceneSaysOtherwise) {
  PlayScene s;
  s.AddGui();
  SceneObject& other = s.w.CreateObject("Companion");
  other.SetTag("Player");  // a second object with the tag is not the level's player
  other.SetPosition({-30, 0, -30});
  auto* plain = s.w.CreateObject("Map").AddComponent<MapController>();
  auto* authored = s.w.CreateObject("Map2").AddComponent<MapController>();
  SceneObject& landmark = s.w.CreateObject("Landmark");
  // This map gets its target before play starts, so that the start has a choice to respect. The
  // other map is left without one and must be given the player.
  authored->target = &landmark;
  s.AddGamePlay({s.Level("L1")}, 1);
  ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
  s.w.Frame();
  EXPECT_EQ(plain->target.get(), s.player);
  EXPECT_EQ(plain->followed(), s.player);
  EXPECT_EQ(plain->centre(), s.player->position());
  EXPECT_EQ(authored->target.get(), &landmark) << "a target set in the scene stays";
}

TEST(LevelStart, CreationAndFirstFrameSetTheSceneUp) {
  PlayScene s;
  s.AddGui();
  s.w.CreateObject("Dialogue Manager");
  SceneObject& vUI = s.w.CreateObject("vUI");
  std::vector<Levels> levels{s.Level("L1"), s.Level("L2"), s.Level("L3")};
  // The stored level is 2, so this is the record that gets played, and its function selects the
  // class room instead of the main set.
  levels[1].lvlFun = LevelFunction::InsideClass;
  // Both windows are opened beforehand, because the first frame has to close them.
  s.winLevelUp->SetActive(true);
  s.winPause->SetActive(true);
  // The hook shows an object that is checked after the first frame, which gives a visible sign
  // that it ran.
  s.gui->startEvent = {UiAction::Show(*s.imgTime, true)};
  s.AddGamePlay(levels, 2, [&](GamePlay& gp) { gp.winvUI = &vUI; });
  EXPECT_EQ(GamePlay::ins.ptr(), s.gp);
  EXPECT_EQ(s.gp->levelIndex, 2);
  EXPECT_EQ(s.gp->playerIndex, 1);
  EXPECT_FALSE(s.winControls->activeSelf());
  EXPECT_FALSE(s.winMain->activeSelf());
  EXPECT_FALSE(s.dialougeObj->activeSelf());
  // Creation hides the objects of all levels, the chosen one included. The first frame then shows
  // just that one.
  for (auto& l : s.gp->levels) EXPECT_FALSE(l.lvlObj->activeSelf()) << l.name;

  s.w.Frame();
  EXPECT_EQ(s.w.Find("Dialogue Manager"), nullptr);
  EXPECT_EQ(s.w.Find("vUI"), nullptr);
  EXPECT_TRUE(s.gui->gamePlayUI.timeStop);
  EXPECT_FALSE(s.winLevelUp->activeSelf());
  EXPECT_FALSE(s.winPause->activeSelf());
  EXPECT_TRUE(s.imgTime->activeSelf()) << "the start hook ran";
  EXPECT_TRUE(s.gp->levels[1].lvlObj->activeSelf());
  EXPECT_FALSE(s.gp->levels[0].lvlObj->activeSelf());
  EXPECT_TRUE(s.classRoom->activeSelf());
  EXPECT_FALSE(s.set3d->activeSelf());

  s.FramesUntil([&] { return s.Playing(); }, 100);
  EXPECT_EQ(s.player->position(), (Vec3{5, 0, 5})) << "placed at the class-room seat";
  EXPECT_EQ(s.gp->player_controller.get(), s.character);
}

TEST(LevelStart, PlaceOfThePlayerByKindAndFunction) {
  struct Case {
    const char* name;
    LevelType type;
    LevelFunction fun;
    bool tagged;
    Vec3 expected;
  };
  // The position (1, 0, 1) is where the scene leaves the player, so it stands for "not moved". The
  // 2D and corridor cases have a tagged spot as well, which shows that it is ignored there: the
  // corridor uses its own place.
  const Case cases[] = {
      {"3D main set uses the tagged spot", LevelType::_3D, LevelFunction::Fight, true, {7, 0, 7}},
      {"2D main set keeps the scene's spot", LevelType::_2D, LevelFunction::Fight, true, {1, 0, 1}},
      {"3D without a tagged spot keeps the scene's spot", LevelType::_3D, LevelFunction::GoToCanteen, false, {1, 0, 1}},
      {"corridor", LevelType::_3D, LevelFunction::InsideCorridor, true, {-5, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayScene s;
    s.AddGui();
    if (c.tagged) {
      SceneObject& spot = s.w.CreateObject("spawn");
      spot.SetTag("pos");
      spot.SetPosition({7, 0, 7});
    }
    Levels l = s.Level("L1");
    l.lvlType = c.type;
    l.lvlFun = c.fun;
    s.AddGamePlay({l}, 1);
    ASSERT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
    EXPECT_EQ(s.player->position(), c.expected);
    EXPECT_EQ(s.corridor->activeSelf(), c.fun == LevelFunction::InsideCorridor);
    // The main set is shown for the 2D level too. The level type affects where the player is put,
    // not which set is visible.
    EXPECT_EQ(s.set3d->activeSelf(), c.fun != LevelFunction::InsideCorridor);
  }
}

TEST(LevelStart, InitGameShowsThePlayUiAndMayRunTwice) {
  PlayScene s;
  s.AddGui();
  Levels l = s.Level("L1");
  l.levelData.isTimeBased = true;
  l.levelData.timeForLevel = 30;
  s.AddGamePlay({l}, 1);
  ASSERT_EQ(s.FramesUntil([&] { return s.Playing(); }, 100), 31);
  for (SceneObject* shown : {s.winControls, s.winMain, s.topCanvas, s.winHUD, s.winMap, s.mainCam})
    EXPECT_TRUE(shown->activeSelf()) << shown->name();
  EXPECT_FALSE(s.levelUpCam->activeSelf());
  EXPECT_TRUE(s.imgTime->activeSelf());
  EXPECT_EQ(s.txtTime->text, "00:30");

  // The clock is held until timeStop is cleared. Then 120 frames take 2 s off the 30.
  s.gui->gamePlayUI.timeStop = false;
  s.w.RunFrames(120);
  EXPECT_NEAR(s.gp->interval, 28, 0.05);
  s.gp->InitGame();  // e.g. the skip button and the delayed call after a conversation
  EXPECT_TRUE(s.Playing());
  EXPECT_NEAR(s.gp->interval, 30, 0.05) << "the second call starts another timer step";
  s.w.RunFrames(60);
  // The second InitGame puts the time back to 30, and 60 frames bring it to 29. If the first
  // countdown still ran beside the new one, the result would be 28. The tolerance of 0.05 s allows
  // for three frames.
  EXPECT_NEAR(s.gp->interval, 29, 0.05) << "one countdown, not two";
}

TEST(LevelStart, EnemyCleanUpOnlyOnLevelOneAndOnlyWhenTheEnemySystemIsThere) {
  struct Case {
    int level;
    bool enemySystem;
    int cleanUps;
  };
  // The second case has the enemy system but the wrong level, and the third has the right level
  // but no enemy system. Play must begin in all three.
  for (Case c : {Case{1, true, 1}, Case{2, true, 0}, Case{1, false, 0}}) {
    SCOPED_TRACE(c.level);
    PlayScene s;
    s.AddGui();
    int cleaned = 0;
    // The case without an enemy system counts on this slot being empty, as nothing here clears it.
    if (c.enemySystem) EnemySystemSlot::destroyAllEnemies = [&] { ++cleaned; };
    s.AddGamePlay({s.Level("L1"), s.Level("L2")}, c.level);
    EXPECT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
    EXPECT_EQ(cleaned, c.cleanUps);
  }
}

TEST(LevelStart, StoredLevelOutsideTheTablePlaysLevelOne) {
  struct Case {
    int stored;
    int played;
    bool logged;
  };
  for (Case c : {Case{0, 1, true}, Case{4, 1, true}, Case{-3, 1, true}, Case{3, 3, false}, Case{1, 1, false}}) {
    SCOPED_TRACE(c.stored);
    PlayScene s;
    s.AddGui();
    s.AddGamePlay({s.Level("L1"), s.Level("L2"), s.Level("L3")}, c.stored);
    EXPECT_EQ(s.gp->levelIndex, c.played);
    // The space at the end closes the number, so a search for level 1 does not also match a line
    // about level 10.
    std::string line = "stored level " + std::to_string(c.stored) + " ";
    EXPECT_EQ(s.w.log().Count(line), c.logged ? 1u : 0u);
    EXPECT_NE(s.FramesUntil([&] { return s.Playing(); }, 100), -1);
    // The number played counts from 1 and the table from 0.
    EXPECT_TRUE(s.gp->levels[static_cast<size_t>(c.played - 1)].lvlObj->activeSelf());
  }
}

TEST(LevelStart, RunsWithoutTheUiController) {
  PlayScene s;
  Levels l = s.Level("L1");
  l.showInstruction = true;
  l.levelData.isTimeBased = true;
  s.AddGamePlay({l}, 1);
  // Play starts in frame 31, the same as with the UI controller, although the level asks for
  // instructions and a timer.
  ASSERT_EQ(s.FramesUntil([&] { return s.Playing(); }, 100), 31);
  s.w.RunFrames(120);
  EXPECT_FLOAT_EQ(s.gp->interval, 0) << "no countdown without the UI controller";
  EXPECT_EQ(s.gp->healthSlider.get(), nullptr);
  // The flag is raised by hand to show that a frame uses it up even when there is no UI to react
  // to it.
  GamePlay::isChatEnd = true;
  s.w.Frame();
  EXPECT_FALSE(GamePlay::isChatEnd.get());
}

TEST(LevelStart, EmptyLevelTableDoesNotStartPlayOrCrash) {
  PlayScene s;
  s.AddGui();
  s.AddGamePlay({}, 1);
  // Two seconds go past both the usual start of play at frame 31 and the removal of the fade cover
  // at frame 91. The cover must go even though there is no level to play.
  s.w.RunFrames(120);
  EXPECT_FALSE(s.Playing());
  EXPECT_FALSE(s.fadeCanvas->activeSelf());
}

}  // namespace
}  // namespace recess
