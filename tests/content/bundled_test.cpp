// The bundled game content: every scene builds and runs, a headless boot opens the menu, and
// the autoplay bot plays the first level through the real buttons and zones.

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/param_name.h"
#include "app/autoplay.h"
#include "app/boot.h"
#include "app/level_report.h"
#include "app/trouble_lines.h"
#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/physics/collider.h"
#include "platform/render/render.h"
#include "platform/ui/widgets.h"
#include "progress/level_manger.h"
#include "progress/levels_click.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/bundled_game.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"
#include "ui/item_keys.h"
#include "platform/packages/actions.h"
#include "world/side_mission_item.h"
#include "world/spawn_system.h"

namespace recess {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

const char* kContent = RECESS_CONTENT_DIR;

// The lines of the log's memory that no healthy run writes.
std::vector<std::string> TroubleLines(World& w) {
  std::vector<std::string> out;
  for (const std::string& l : w.log().Lines())
    if (!TroubleKindOf(l).empty()) out.push_back(l);
  return out;
}

// Counts the level buttons a player could press, which are the unlocked ones. The true argument
// takes in buttons on a hidden panel: right after boot the level selection is inactive and the
// count is still expected to be 1. A LevelsClick without a btn is passed over, not dereferenced.
int ShownButtons(World& w) {
  int n = 0;
  for (auto* b : w.FindComponents<LevelsClick>(true))
    if (b->btn && b->btn->interactable) ++n;
  return n;
}

TEST(BundledContent, HeadlessBootOpensTheMenuWithTheLevelButtons) {
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  w.Frame();
  ASSERT_EQ(w.activeSceneName(), "Menu");
  w.Frame();
  SceneObject* root = w.Find("MainParent");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(w.IsPersistent(*root));
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(&gui->gameObject(), root);
  EXPECT_TRUE(gui->menuObj && gui->menuObj->activeInHierarchy());
  EXPECT_FALSE(gui->levelManagerObj->activeSelf());
  LevelManger* manager = LevelManger::ins.ptr();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->lvlObj.size(), static_cast<size_t>(testing::kBundledLevels));
  EXPECT_EQ(ShownButtons(w), 1) << "a fresh profile opens level 1 only";
  EXPECT_THAT(TroubleLines(w), ::testing::IsEmpty());
}

// Two kinds of failure are tried: a scene file that parses as JSON but names an unknown component
// type, and a content folder that does not exist. BootGame has to return false for both.
TEST(BundledContent, BootRefusesBrokenContent) {
  TempDir data;
  TempDir content;
  content.Write("Menu.json", R"({"scene": "Menu", "buildIndex": 0, "objects": [{"name": "A", "components": [
      {"type": "NoSuchThing"}]}]})");
  World w(testing::In(data));
  w.log().SetEcho(false);
  EXPECT_FALSE(BootGame(w, content.path()));
  // A frame runs after the refusal because a successful boot is checked in the active scene only
  // after one; a menu load left pending would come through here.
  w.Frame();
  EXPECT_NE(w.activeSceneName(), "Menu");
  EXPECT_THAT(w.log().Lines(), ::testing::Contains(HasSubstr("not starting")));
  World empty(testing::In(data));
  empty.log().SetEcho(false);
  EXPECT_FALSE(BootGame(empty, content.path() / "missing"));
}

struct SceneCase {
  const char* name;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in SceneCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }
class EveryScene : public ::testing::TestWithParam<SceneCase> {};

TEST_P(EveryScene, BuildsAndRunsFourHundredFramesCleanly) {
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  w.Frame();  // the menu builds the persistent UI the other scenes expect
  ASSERT_TRUE(w.LoadScene(GetParam().name));
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), GetParam().name);
  for (int i = 0; i < 400; ++i) w.Frame();
  EXPECT_THAT(TroubleLines(w), ::testing::IsEmpty());
  // In the Menu case the scene is loaded again while the root from the boot persists, so a second
  // root left standing would make this 2.
  EXPECT_EQ(w.FindComponents<GUIHandler>().size(), 1u) << "one UI root, however often the menu loads";
}

// The name serves twice: LoadScene takes it as the scene to open, and the generator makes it the
// test's suffix. GoogleTest accepts only letters, digits and underscores there and wants each
// suffix different, so a scene name with a space would need a separate label.
INSTANTIATE_TEST_SUITE_P(Scenes, EveryScene,
                         ::testing::Values(SceneCase{"Menu"}, SceneCase{"Loading"}, SceneCase{"School"},
                                           SceneCase{"Effects"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BundledContent, LoadingBarLeadsIntoTheSchoolWithTheGameplayPanel) {
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  w.Frame();
  w.LoadScene("Loading");
  // The loading scene has to move on to School by itself. The loop stops once School is active,
  // and the limit of 300 frames turns a stuck bar into a failed check instead of a hang.
  for (int i = 0; i < 300 && w.activeSceneName() != "School"; ++i) w.Frame();
  ASSERT_EQ(w.activeSceneName(), "School");
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->gamePlayObj->activeSelf());
  ASSERT_NE(GamePlay::ins.ptr(), nullptr);
  EXPECT_EQ(GamePlay::ins->levels.size(), static_cast<size_t>(testing::kBundledLevels)) << "the level table matches the level buttons";
}

// Every level's goal zones can be reached: each is a trigger the player's table knows.
TEST(BundledContent, EveryLevelHasSomethingToDo) {
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  w.Frame();
  w.LoadScene("School");
  w.Frame();
  GamePlay* gp = GamePlay::ins.ptr();
  ASSERT_NE(gp, nullptr);
  for (size_t i = 0; i < gp->levels.size(); ++i) {
    const Levels& l = gp->levels[i];
    ASSERT_TRUE(l.lvlObj) << l.name;
    int triggers = 0, homework = 0;
    for (Collider* c : l.lvlObj->GetComponentsInChildren<Collider>(true)) {
      if (!c->isTrigger) continue;
      ++triggers;
      if (c->gameObject().tag() == "homework") ++homework;
    }
    int enemies = 0;
    for (auto* o : l.lvlObj->GetComponentsInChildren<Collider>(true))
      if (o->gameObject().tag() == "Enemy") ++enemies;
    // A spawner places its population when the level starts, and one more enemy for each
    // wave call the level makes on a full ring.
    for (auto* spawner : l.lvlObj->GetComponentsInChildren<SpawnSystem>(true))
      if (!spawner->enemyPrefab.empty()) enemies += spawner->maxEnemies;
    // For example, a spawner with a prefab and maxEnemies 4 gives 4, and two IncreaseWave actions
    // add 1 each, so the level counts 6 and satisfies a totalEnemies of up to 6. A spawner with an
    // empty prefab adds nothing.
    for (auto* events : l.lvlObj->GetComponentsInChildren<DelayedEvents>(true))
      for (auto& e : events->events)
        for (auto& a : e.actions)
          if (a.operation == "IncreaseWave") ++enemies;
    // A side-mission fight brings its opponent with it.
    for (auto* spot : l.lvlObj->GetComponentsInChildren<ActionTrigger>(true)) {
      auto* item = spot->animationClip == "SideMission" ? spot->gameObject().GetComponentInParent<vSideMissionItem>()
                                                          : nullptr;
      if (item && item->sideMissionType == vSideMissionItem::SideMissionType::Fight && item->oponent &&
          item->oponent->tag() == "Enemy" && item->oponent->name().find("bully") != std::string::npos)
        ++enemies;
    }
    EXPECT_GT(triggers + enemies, 0) << l.name;
    // Outside fights totalEnemies is the number of homework triggers, and it must match exactly: 3
    // asked for and 2 placed fails, and so does 4 placed. At zero the comparison is left out.
    if (l.levelData.totalEnemies > 0 && l.lvlFun != LevelFunction::Fight) {
      EXPECT_EQ(homework, l.levelData.totalEnemies) << l.name;
    }
    // A fight may hold more enemies than it asks for, hence at least and not equal; fewer would
    // leave the target out of reach.
    if (l.lvlFun == LevelFunction::Fight) {
      EXPECT_GE(enemies, l.levelData.totalEnemies) << l.name;
    }
  }
}

// What a level brings shows only while it plays: in each level the school draws nothing of the
// others (a thing left on under a level's outer object, which stays on, would show in them all).
TEST(BundledContent, EachLevelsThingsShowOnlyInItsLevel) {
  for (int level : {1, 6, 16}) {
    SCOPED_TRACE(level);
    TempDir dir;
    World w(testing::In(dir));
    w.log().SetEcho(false);
    ASSERT_TRUE(BootGame(w, kContent));
    w.Frame();
    GlobalHandler::SetLevelIndex(w, level);
    w.LoadScene("School");
    w.Frame();
    GamePlay* gp = GamePlay::ins.ptr();
    ASSERT_NE(gp, nullptr);
    ASSERT_EQ(gp->levels.size(), static_cast<size_t>(testing::kBundledLevels));
    // A level's own part of the scene: the object under Levels that holds its content.
    auto part = [](const SceneObject* o) {
      while (o && o->parent() && o->parent()->name() != "Levels") o = o->parent();
      return o;
    };
    const SceneObject* playing = part(gp->levels[size_t(level - 1)].lvlObj.get());
    ASSERT_NE(playing, nullptr);
    for (const Levels& l : gp->levels) {
      const SceneObject* other = part(l.lvlObj.get());
      if (!other || other == playing) continue;
      for (const Renderer* r : other->GetComponentsInChildren<Renderer>(true))
        EXPECT_FALSE(r->gameObject().activeInHierarchy()) << r->gameObject().name() << " of " << l.name;
    }
  }
}

// From the main menu to level 2 unlocked, with nothing but the bot's presses and key holds.
TEST(Autoplay, PlaysLevelOneToTheLevelUpAndUnlocksLevelTwo) {
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, kContent));
  EnableAutoplay(w);
  Autoplay& bot = w.Get<Autoplay>();
  const int kFrames = 60 * 120;
  int frame = 0;
  // The loop ends as soon as the first win is recorded. The menu need not be back by then, which
  // is why the next loop waits up to 120 more frames for it.
  for (; frame < kFrames && bot.levelsWon().empty(); ++frame) w.Frame();
  ASSERT_EQ(bot.levelsWon(), std::vector<int>{1}) << ::testing::PrintToString(bot.steps());
  for (int i = 0; i < 120 && w.activeSceneName() != "Menu"; ++i) w.Frame();
  ASSERT_EQ(w.activeSceneName(), "Menu");
  w.Frame();

  const auto& steps = bot.steps();
  auto has = [&](const std::string& part) {
    return std::any_of(steps.begin(), steps.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("main menu: Play"));
  EXPECT_TRUE(has("level selection: level 1"));
  EXPECT_TRUE(has("instructions"));
  EXPECT_TRUE(has("walking to Homework"));
  EXPECT_TRUE(has("rate prompt: Continue")) << "level 1 asks for a rating before the reward";
  EXPECT_TRUE(has("level 1 won"));
  EXPECT_THAT(w.log().Lines(), ::testing::Contains(HasSubstr("autoplay: level 1 won")));

  auto file = testing::ReadProgress(w, dir);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Levels);
  // Level n sits at index n - 1. The whole list is compared, so a win that unlocked more than
  // level 2 fails just as one that unlocked nothing.
  std::vector<bool> two(testing::kBundledLevels, false);
  two[0] = two[1] = true;
  EXPECT_EQ(*file->Levels, two);
  EXPECT_EQ(ShownButtons(w), 2);
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->levelManagerObj->activeInHierarchy()) << "back on the level selection";
  EXPECT_FALSE(gui->gamePlayObj->activeSelf());
  EXPECT_GE(GlobalHandler::SavedCash(w), 159) << "the reward was paid";
}

}  // namespace
}  // namespace recess

namespace recess {
namespace {

// The whole bundled game: the bot stops by itself, having played every level it could reach.
TEST(Autoplay, PlaysEveryReachableLevelAndStops) {
  TempDir dir;
  World w(testing::In(dir));
  w.log().SetEcho(false);
  TroubleWatch trouble(w.log());  // every line of the run, beyond what the log keeps
  ASSERT_TRUE(BootGame(w, kContent));
  auto& report = w.Get<LevelReport>();
  AutoplayOptions o;
  o.levelBudget = 140;
  EnableAutoplay(w, o);
  int frame = 0;
  for (; frame < 60 * 60 * 20 && !AutoplayFinished(w); ++frame) w.Frame();
  Autoplay& bot = w.Get<Autoplay>();
  ASSERT_TRUE(AutoplayFinished(w)) << ::testing::PrintToString(bot.steps());
  // Every level won, in order, each played once.
  std::vector<int> won = bot.levelsWon();
  std::vector<int> all;
  for (int i = 1; i <= testing::kBundledLevels; ++i) all.push_back(i);
  EXPECT_EQ(won, all) << ::testing::PrintToString(bot.steps());
  EXPECT_TRUE(bot.levelsLeft().empty());
  auto file = testing::ReadProgress(w, dir);
  ASSERT_TRUE(file && file->Levels);
  std::vector<bool> unlocked(testing::kBundledLevels, false);
  for (size_t i = 0; i < unlocked.size() && i <= won.size(); ++i) unlocked[i] = true;
  EXPECT_EQ(*file->Levels, unlocked);
  EXPECT_THAT(trouble.lines(), ::testing::IsEmpty()) << "back in the menu again and again, cleanly";

  // The first cash buys the cheapest thing to wear, the digital watch (watches 5, item 1), and
  // the bot wears it; the cash is the levels' rewards less its price.
  EXPECT_EQ(bot.purchases(), std::vector<std::string>{"Digital watch for 120 cash"});
  EXPECT_TRUE(item_keys::IsOwned(w, 5, 1));
  EXPECT_TRUE(item_keys::IsEquipped(w, 5, 1));
  int earned = 0;
  for (auto& r : report.results()) earned += r.cash;
  EXPECT_EQ(GlobalHandler::SavedCash(w), earned - 120);
  const auto& steps = bot.steps();
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const std::string& s) {
    return s.find("conversation: Sam:") != std::string::npos;
  })) << "level 3 opens with a conversation";
  // The instructions read after picking level 2 are level 2's, not those left from level 1.
  auto picked = std::find_if(steps.begin(), steps.end(),
                             [](const std::string& s) { return s.starts_with("level selection: level 2"); });
  auto read = std::find_if(picked, steps.end(), [](const std::string& s) { return s.starts_with("instructions"); });
  ASSERT_NE(read, steps.end());
  EXPECT_THAT(*read, HasSubstr("Lunch time!"));
}

}  // namespace
}  // namespace recess
