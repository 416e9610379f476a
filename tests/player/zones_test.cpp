// The player's zones in their fixed order, homework counting, the action button, walking by
// default per level function, and the counters across scene loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level/enemy_system_slot.h"
#include "player_scene.h"
#include "world/car_move.h"

namespace recess {
namespace {

using test::Mark;
using test::PlayerScene;

// Puts zones with chosen names and tags onto the player and checks what each one sets off, when,
// and how often. A zone starts far away, is moved onto the player, and the physics reports the
// overlap on a following frame; where exact timing matters, a test steps to the frame of the first
// effect and counts from there. Other tests cover the action button, the choices made at start-up
// and the counters. Effects turns the state of the scene into a list of words, so one table can
// compare zones with very different results.
bool Near(Vec3 a, Vec3 b) { return Distance(a, b) < 1e-4f; }

// What one zone did to the scene, as a list of words.
std::string Effects(PlayerScene& s, const ObjectId zone, SceneObject& car, SceneObject& teacher) {
  // The words come out in the order of the checks below, not in the order things happened. The
  // expected strings in the table follow that order, so moving a check means changing them.
  std::vector<std::string> out;
  if (s.btnAction->gameObject().activeSelf()) out.push_back("button");
  if (PlayerController::raceWayPointCount.get()) out.push_back("waypoint");
  if (PlayerController::homework.get()) out.push_back("homework");
  // A word for a doorway needs all three parts: the player on the spot, the right set on and the
  // other set off. A move without the switch yields no word.
  if (Near(s.player->position(), s.outsideSpot->position()) && s.set3d->activeSelf() && !s.classRoom->activeSelf())
    out.push_back("out");
  if (Near(s.player->position(), s.classSeat->position()) && s.classRoom->activeSelf() && !s.set3d->activeSelf())
    out.push_back("in");
  // Asked by id, because the zone may have been destroyed and a reference to it would be invalid.
  if (!s.w.IsAlive(zone)) out.push_back("removed");
  if (!car.GetComponent<CarMove>()->enabled()) out.push_back("car stopped");
  if (s.Hidden()) out.push_back("hidden");
  if (teacher.activeSelf()) out.push_back("teacher shown");
  // Taken from where the player stands now, since the zone may have moved them; 0.999 allows about
  // 2.6 degrees.
  Vec3 to = (teacher.position() - s.player->position()).Normalized();
  if (Dot(s.player->forward(), to) > 0.999f) out.push_back("faces teacher");
  if (s.levelUps) out.push_back("level up");
  std::string joined;
  for (auto& w : out) joined += (joined.empty() ? "" : " ") + w;
  return joined;
}

TEST(Zones, FirstMatchingTestWinsInTableOrder) {
  struct Case {
    const char* name;
    const char* tag;
    const char* effects;
  };
  // Many rows match two tests at once and show which one wins. "Car" with the RaceWayPoint tag
  // only counts a waypoint, so that tag comes before the car name. "OutClassDoor" tagged Action
  // only shows the button. "sitclass" tagged homework is homework, and "Car" tagged canteen wins
  // without stopping the car. "Sitclass" and "car" do nothing, because names are compared with
  // case.
  const Case cases[] = {
      {"Car", "RaceWayPoint", "waypoint removed"},
      {"OutClassDoor", "Action", "button"},
      {"backOutClass2", "Untagged", "out"},
      {"toInClass", "Untagged", "in"},
      {"sitclass", "homework", "homework removed"},
      {"Car", "canteen", "removed level up"},
      {"redCarBlue", "Untagged", "removed car stopped level up"},
      {"sitclass_3", "Untagged", "removed hidden teacher shown level up"},
      {"studyDesk", "Untagged", "removed faces teacher level up"},
      // Name rows come before the tag rows below them, and the car row before the last two.
      {"OutClassDesk", "homework", "out"},
      {"InClassTray", "canteen", "in"},
      {"sitclassCar", "Untagged", "removed car stopped level up"},
      {"studyCarpet", "Untagged", "removed car stopped level up"},
      {"Sitclass", "Untagged", ""},
      {"car", "Untagged", ""},
      {"Tree", "Player", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.tag);
    PlayerScene s;
    SceneObject* car = nullptr;
    SceneObject* teacher = nullptr;
    Levels l = s.Record("L2");
    // More than the one pick-up a row can make, so the homework row counts its book without
    // reaching the target and no "level up" appears.
    l.levelData.totalEnemies = 3;
    s.Build({s.Record("L1"), l}, 2, [&](GamePlay& g) {
      car = &s.w.CreateObject("car");
      car->AddComponent<CarMove>();
      teacher = &s.w.CreateObject("teacher");
      teacher->SetPosition({4, 0, 5});
      // Hidden at first, so that "teacher shown" can only come from the zone.
      teacher->SetActive(false);
      g.levels[1].levelData.otherObj = car;
      g.levels[1].lvlOtherHuman = teacher;
    });
    s.btnAction->gameObject().SetActive(false);
    SceneObject& zone = s.Zone(c.name, c.tag);
    ObjectId id = zone.id();
    s.Touch(zone);
    // Long enough for the slowest chain: a sitclass zone starts the screen routine 180 frames in,
    // and 8 s are 480 frames.
    s.w.RunSeconds(8);
    EXPECT_EQ(Effects(s, id, *car, *teacher), c.effects);
  }
}

TEST(Zones, DelayedRemovalsKeepTheZoneForTheirDelay) {
  struct Case {
    const char* name;
    int frames;  ///< from the entering to the zone's removal
  };
  for (const Case& c : {Case{"Car", 60}, Case{"sitclass", 30}, Case{"study", 30}}) {
    SCOPED_TRACE(c.name);
    PlayerScene s;
    s.Build({s.Record("L1"), s.Record("L2")}, 2);
    SceneObject& zone = s.Zone(c.name);
    ObjectId id = zone.id();
    // Touch would always play two frames and lose the moment of entry, so the zone is moved by
    // hand and the entry frame is searched for below.
    zone.SetPosition(s.player->position());
    // The fade (or the level-up camera) shows the frame the physics saw the zone.
    ASSERT_GT(s.FramesUntil([&] { return s.fadeInOut->activeSelf() || s.levelUpCam->activeSelf(); }, 5), 0);
    // Counts from the entry frame: 60 frames are 1 s for the car zone, 30 are 0.5 s for the other
    // two.
    EXPECT_EQ(s.FramesUntil([&] { return !s.w.IsAlive(id); }, 200), c.frames);
  }
}

TEST(Zones, LevelUpZonesWaitTheirTimeAndFadeWhereTheyShould) {
  struct Case {
    const char* name;
    const char* tag;
    bool fade;
    int frames;  ///< from the entering to the level-up screen routine's start
  };
  // 0.1 s: six frames of 1/60 s sum to a hair less, so the seventh frame wakes it.
  const Case cases[] = {{"tray", "canteen", true, 7}, {"Car", "Untagged", false, 90}, {"study", "Untagged", true, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerScene s;
    s.Build({s.Record("L1"), s.Record("L2")}, 2);
    // Cleared first, so that its state in the entry frame tells whether this zone started a fade.
    s.fadeInOut->SetActive(false);
    SceneObject& zone = s.Zone(c.name, c.tag);
    zone.SetPosition(s.player->position());
    // The level-up camera shows in the frame the physics saw the zone.
    ASSERT_GT(s.FramesUntil([&] { return s.levelUpCam->activeSelf(); }, 5), 0);
    // Must be read before any further frame is played, since the next line moves on to the
    // level-up.
    EXPECT_EQ(s.fadeInOut->activeSelf(), c.fade);
    EXPECT_EQ(s.FramesUntil([&] { return s.LevelUpStarted(); }, 300), c.frames);
  }
}

TEST(Zones, CarZoneWithoutACarStillWins) {
  PlayerScene s;
  s.Build({s.Record("L1"), s.Record("L2")}, 2);
  s.Touch(s.Zone("Car"));
  // The car zone starts the screen routine at frame 90; the 360 frames here leave ample time for
  // the reward after it.
  s.w.RunSeconds(6);
  EXPECT_EQ(s.levelUps, 1);
}

TEST(Zones, ReenteringAZoneBeingRemovedWinsOnce) {
  PlayerScene s;
  s.Build({s.Record("L1"), s.Record("L2")}, 2);
  SceneObject& zone = s.Zone("Car");
  s.Touch(zone);
  // Takes the zone away and brings it back so that it is entered twice. Two frames inside, three
  // outside and two inside again make 7, well short of the 60 after which the zone is removed, so
  // both entries reach a living zone.
  zone.SetPosition({100, 0, 100});
  s.w.RunFrames(3);
  s.Touch(zone);  // back in before its 1 s removal
  s.w.RunSeconds(8);
  EXPECT_EQ(s.levelUps, 1);
}

// --- homework -------------------------------------------------------------------------------

TEST(Homework, ThirdPickUpOfThreeStartsTheLevelUpOnceAndAFourthNothing) {
  PlayerScene s;
  Levels l = s.Record("L2");
  l.levelData.totalEnemies = 3;
  // With onStart the last pick-up leads to the level-up; onCompelete would put the closing
  // conversation there instead, as the next test shows.
  l.levelData.startDialogues = DialoguesStart::onStart;
  s.Build({s.Record("L1"), l}, 2);
  std::vector<SceneObject*> books;
  std::vector<ObjectId> ids;
  for (int i = 0; i < 4; ++i) {
    books.push_back(&s.Zone("book" + std::to_string(i), "homework"));
    ids.push_back(books.back()->id());
  }
  for (int i = 0; i < 2; ++i) s.Touch(*books[static_cast<size_t>(i)]);
  EXPECT_EQ(PlayerController::homework.get(), 2);
  // 300 frames, twice the 150 a completed set needs to reach the screen routine, so a win started
  // too early would show.
  s.w.RunSeconds(5);
  EXPECT_FALSE(s.LevelUpStarted()) << "two of three start nothing";

  // Not done with Touch, because the timeline has to start in the exact frame in which the count
  // reaches 3.
  books[2]->SetPosition(s.player->position());
  ASSERT_GT(s.FramesUntil([&] { return PlayerController::homework.get() == 3; }, 5), 0);
  // 1.5 s + 0.5 s to the level-up routine (its camera), 0.5 s more to the screen routine.
  ExpectTimeline(s,
                 {{"level-up camera", [&] { return s.levelUpCam->activeSelf(); }, 120},
                  {"level-up screen routine", [&] { return s.LevelUpStarted(); }, 150}},
                 200);

  s.Touch(*books[3]);
  // The extra book is still counted and removed, but the win belongs to reaching the target
  // exactly, so going past it starts nothing new.
  EXPECT_EQ(PlayerController::homework.get(), 4);
  s.w.RunSeconds(10);
  EXPECT_EQ(s.levelUps, 1);
  for (ObjectId id : ids) EXPECT_FALSE(s.w.IsAlive(id)) << "each pick-up is removed";
}

TEST(Homework, ClosingConversationComesAfterTheLastPickUp) {
  PlayerScene s;
  Levels l = s.Record("L2");
  l.levelData.totalEnemies = 1;
  l.levelData.startDialogues = DialoguesStart::onCompelete;
  s.Build({s.Record("L1"), l}, 2);
  // Both are switched off so that the stage mark records the routine turning them on, not a state
  // left from the start.
  s.set3d->SetActive(false);
  s.dialougeObj->SetActive(false);
  SceneObject& book = s.Zone("book", "homework");
  book.SetPosition(s.player->position());
  ASSERT_GT(s.FramesUntil([&] { return PlayerController::homework.get() == 1; }, 5), 0);
  // Partner, stage, camera and hidden play UI all change in one step at 120, the moment at which a
  // level-up would otherwise begin. The conversation follows 60 frames later.
  ExpectTimeline(s,
                 {{"partner", [&] { return s.opponent->activeSelf(); }, 120},
                  {"stage", [&] { return s.dialougeObj->activeSelf() && s.set3d->activeSelf(); }, 120},
                  {"dialogue camera alone",
                   [&] { return s.dialogueCam->activeSelf() && !s.mainCam->activeSelf(); }, 120},
                  {"player hidden", [&] { return s.Hidden(); }, 120},
                  {"play UI hidden",
                   [&] {
                     return !s.topCanvas->activeSelf() && !s.winMain->activeSelf() && !s.winControls->activeSelf();
                   },
                   120},
                  {"conversation", [&] { return s.conversation->activeSelf(); }, 180},
                  {"no level up", [&] { return s.LevelUpStarted(); }, -1}},
                 400);
}

TEST(Homework, PickUpTouchedByBothPlayerCollidersCountsOnce) {
  PlayerScene s;
  Levels l = s.Record("L2");
  // A target of 2 makes a double count costly: one book counted twice would also win the level,
  // which the last check catches.
  l.levelData.totalEnemies = 2;
  // Gives the player a second collider, so the physics reports the same book once for each of
  // them.
  s.Build({s.Record("L1"), l}, 2, [&](GamePlay&) { s.player->AddComponent<SphereCollider>()->isTrigger = true; });
  s.Touch(s.Zone("book", "homework"));
  EXPECT_EQ(PlayerController::homework.get(), 1);
  s.w.RunSeconds(5);
  EXPECT_FALSE(s.LevelUpStarted());
}

// --- the action button ------------------------------------------------------------------------

TEST(ActionButton, LeavingOneOfTwoOverlappingZonesHidesIt) {
  PlayerScene s;
  s.Build({s.Record("L1")}, 1);
  s.btnAction->gameObject().SetActive(false);
  SceneObject& a = s.Zone("locker", "Action");
  SceneObject& b = s.Zone("bench", "Action");
  a.SetPosition(s.player->position());
  // Shifted sideways but still overlapping the player, so both zones are entered at the same time.
  b.SetPosition(s.player->position() + Vec3{0.6f, 0, 0});
  s.w.RunFrames(2);
  EXPECT_TRUE(s.btnAction->gameObject().activeSelf());
  a.SetPosition({100, 0, 100});
  s.w.RunFrames(2);
  // Entering shows the button and leaving hides it; the zones still entered are not counted. Code
  // that relies on the button must expect this.
  EXPECT_FALSE(s.btnAction->gameObject().activeSelf()) << "hidden though the player still stands in the bench zone";
  b.SetPosition({-100, 0, 100});
  s.w.RunFrames(2);
  EXPECT_FALSE(s.btnAction->gameObject().activeSelf());
}

TEST(ActionButton, ActionsReachThePlayerThroughTheActionHandler) {
  struct Case {
    const char* clip;
    bool frozen;  ///< every activity starts by freezing the input
  };
  // The last two rows mark the limits: "talk" fails on case alone, and "Wave" is not one of the
  // player's activities. Neither freezes the input.
  const Case cases[] = {{"Talk", true},  {"Idle", true},     {"Sad", true},  {"Clean", true},
                        {"Painting", true}, {"SideMission", true}, {"talk", false}, {"Wave", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    PlayerScene s;
    s.Build({s.Record("L1")}, 1);
    s.Use(s.Spot("spot", c.clip));
    EXPECT_EQ(s.Frozen(), c.frozen);
    EXPECT_TRUE(s.btnAction->gameObject().activeSelf()) << "the action leaves the button shown";
    // Nothing is checked after this. It lets each started routine run on in a scene that has no
    // tool, targets or mission set up.
    s.w.RunSeconds(4);
  }
}

TEST(ActionButton, TriggerWithoutAnimationDoesNotReachThePlayer) {
  PlayerScene s;
  s.Build({s.Record("L1")}, 1);
  ActionTrigger& spot = s.Spot("spot", "");
  spot.actionName = "Talk";
  s.Use(spot);
  EXPECT_FALSE(s.Frozen());
}

// --- start-up ------------------------------------------------------------------------------

TEST(StartUp, WalksByDefaultAndClearsEnemiesOnlyInCanteenAndClassLevels) {
  struct Case {
    LevelFunction fun;
    bool walk;
  };
  const Case cases[] = {{LevelFunction::Fight, false},
                        {LevelFunction::GoToClass, false},
                        {LevelFunction::InsideClass, true},
                        {LevelFunction::InsideCorridor, false},
                        {LevelFunction::GoToCanteen, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fun));
    PlayerScene s;
    int cleared = 0;
    // Must be in place before Build, because the clearing happens while the player starts up.
    EnemySystemSlot::destroyAllEnemies = [&] { ++cleared; };
    s.Build({s.Record("L1"), s.Record("L2", c.fun)}, 2, [&](GamePlay&) {
      // Set to the opposite of what is expected, so that a row passes only if the start-up really
      // writes the value, false as well as true.
      s.character->walkByDefault = !c.walk;
    });
    EXPECT_EQ(s.character->walkByDefault, c.walk);
    EXPECT_EQ(cleared, c.walk ? 1 : 0);
  }
}

TEST(StartUp, WithoutEnemySystemOrUiControllerTheZonesStillWork) {
  PlayerScene s;
  // Makes sure that no hook from another test is still installed; otherwise the case without an
  // enemy system would not be tried at all.
  ASSERT_FALSE(EnemySystemSlot::destroyAllEnemies.get());
  Levels l = s.Record("L1", LevelFunction::GoToCanteen);
  l.levelData.totalEnemies = 1;
  s.Build({l}, 1, {}, /*withGui=*/false);
  EXPECT_TRUE(s.character->walkByDefault);
  SceneObject& tray = s.Zone("tray", "canteen");
  ObjectId id = tray.id();
  s.Touch(tray);
  // The action zone is included because its button belongs to the UI controller, which is absent
  // here.
  s.Touch(s.Zone("door", "Action"));
  s.w.RunSeconds(5);
  EXPECT_FALSE(s.w.IsAlive(id));
  EXPECT_TRUE(s.levelUpCam->activeSelf()) << "the level-up camera still comes";
}

TEST(StartUp, StoredLevelOutOfRangePlaysLevelOne) {
  // With two levels only 1 and 2 are valid; these values lie just below, just above and far
  // outside that range.
  for (int stored : {0, 3, -2, 99}) {
    SCOPED_TRACE(stored);
    PlayerScene s;
    Levels first = s.Record("L1", LevelFunction::InsideClass);
    // Level 1 differs in function and target, so the walking check and the win after one book both
    // show that its record is the one in use.
    first.levelData.totalEnemies = 1;
    s.Build({first, s.Record("L2")}, stored);
    EXPECT_TRUE(s.character->walkByDefault) << "level 1's function";
    s.Touch(s.Zone("book", "homework"));
    s.w.RunSeconds(3);
    EXPECT_TRUE(s.LevelUpStarted()) << "level 1's homework target";
    const auto& lines = s.w.log().Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PlayerController: level " + std::to_string(stored)), lines.end()) << "the stored number is logged";
  }
}

TEST(StartUp, AttackButtonShowsTheFirstWeaponGroupsPicture) {
  PlayerScene s;
  SceneObject& attack = s.w.CreateObject("btnAttack");
  auto* button = attack.AddComponent<Button>();
  // Sits on the same object as the button, because the controller is given only the button and has
  // to reach the picture through it.
  auto* picture = attack.AddComponent<Image>();
  picture->sprite = "fist";
  s.Build({s.Record("L1")}, 1, [&](GamePlay&) {
    s.gui->gamePlayUI.btnAttack = button;
    PlayerController::Gloves gloves;
    gloves.weaponSprite = "glove";
    s.pc->weaponParent = {gloves};
  });
  EXPECT_EQ(picture->sprite, "glove");
}

// --- counters across scene loads --------------------------------------------------------------

TEST(Counters, HomeworkRestartsWithEachPlayerWhileRaceAndPaintingCountsStay) {
  World w;
  w.log().SetEcho(false);
  // Registers a builder that makes a new player on every load, so loading "School" twice gives two
  // different players.
  w.RegisterScene("School", [](World& world) {
    SceneObject& p = world.CreateObject("Player");
    p.SetTag("Player");
    p.AddComponent<PlayerController>();
    return true;
  });
  ASSERT_TRUE(w.LoadScene("School"));
  w.Frame();
  ASSERT_TRUE(PlayerController::ins.get());
  PlayerController::homework = 2;
  PlayerController::raceWayPointCount = 3;
  PlayerController::painting = 1;
  // This reference does not keep the player alive; it turns empty once the object is destroyed,
  // which is how the test sees that the old player is gone.
  Ref<PlayerController> first = PlayerController::ins.get();
  ASSERT_TRUE(w.LoadScene("School"));
  w.Frame();
  ASSERT_TRUE(PlayerController::ins.get());
  EXPECT_FALSE(first) << "the first level's player is gone";
  // Each starting player clears homework but leaves the other two alone, so code that needs a
  // fresh race or painting count must reset it itself.
  EXPECT_EQ(PlayerController::homework.get(), 0);
  EXPECT_EQ(PlayerController::raceWayPointCount.get(), 3);
  EXPECT_EQ(PlayerController::painting.get(), 1);
}

}  // namespace
}  // namespace recess
