/*
 * Checks how the world replaces one scene with another: when the switch happens, what survives it
 * and in what order new objects wake. The fixture registers three scenes whose builders create
 * named objects, some with probes that write their lifecycle events to a shared journal. A test
 * requests a load, runs frames, then looks at the active scene, the objects that can be found and
 * the journal.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace recess::test {
namespace {

// The first-instance-wins pattern the game's single instances use.
class Keeper : public ComponentOf<Keeper> {
 public:
  static constexpr std::string_view kTypeName = "Keeper";
  static inline ClassWide<Ref<Keeper>> ins{};
  int id = 0;
  void Awake() override {
    if (ins.get()) {
      world().Destroy(&gameObject());
      // Without this return the duplicate would go on to replace the first instance in ins.
      return;
    }
    ins = Ref<Keeper>(this);
    world().MarkPersistent(gameObject());
  }
};

struct Scenes : testing::Test {
  // Declared before the world, so it is destroyed after it and stays valid for the probes that
  // write to it.
  Journal j;
  World w;
  int menuBuilds = 0;
  void SetUp() override {
    // Registration order sets the build index: Menu is 0, Loading 1 and Game 2, which LoadScene(2)
    // relies on.
    w.RegisterScene("Menu", [this](World& world) {
      ++menuBuilds;
      auto& keeper = world.CreateObject("MainParent");
      keeper.AddComponent<Keeper>()->id = menuBuilds;
      AddProbe(world, world.CreateObject("menuThing"), j, "menu");
      return true;
    });
    w.RegisterScene("Loading", [](World& world) {
      world.CreateObject("bar");
      return true;
    });
    w.RegisterScene("Game", [this](World& world) {
      AddProbe(world, world.CreateObject("level"), j, "game");
      return true;
    });
  }
};

TEST_F(Scenes, LoadByNameAndPositionAtEndOfFrame) {
  EXPECT_TRUE(w.LoadScene("Menu"));
  EXPECT_EQ(w.Find("menuThing"), nullptr) << "the switch waits for the end of the frame";
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), "Menu");
  EXPECT_NE(w.Find("menuThing"), nullptr);
  EXPECT_TRUE(w.LoadScene(2));
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), "Game");
  EXPECT_EQ(w.activeSceneBuildIndex(), 2);
  EXPECT_EQ(w.Find("menuThing"), nullptr);
  EXPECT_TRUE(j.Has("menu:destroy"));
  EXPECT_FALSE(w.LoadScene("Nowhere"));
  EXPECT_FALSE(w.LoadScene(9));
  EXPECT_TRUE(w.log().Contains("Nowhere"));
}

TEST_F(Scenes, PersistentObjectSurvivesAndFirstInstanceWins) {
  w.LoadScene("Menu");
  w.Frame();
  Ref<Keeper> first = Keeper::ins.get();
  ASSERT_TRUE(first);
  w.LoadScene("Game");
  w.Frame();
  EXPECT_TRUE(first) << "persistent root survives the load";
  EXPECT_NE(w.Find("MainParent"), nullptr);
  w.LoadScene("Menu");
  w.Frame();
  EXPECT_EQ(Keeper::ins.ptr(), first.get());
  // The second Menu build hands out id 2, so 1 proves that the survivor came from the first.
  EXPECT_EQ(first->id, 1);
  EXPECT_EQ(w.FindComponents<Keeper>().size(), 1u) << "the second copy removed itself";
}

TEST_F(Scenes, BackgroundLoadActivatesOnlyWhenAllowed) {
  w.LoadScene("Loading");
  w.Frame();
  auto op = w.LoadSceneAsync("Game");
  ASSERT_TRUE(op);
  op->allowSceneActivation = false;
  w.RunFrames(10);
  EXPECT_EQ(w.activeSceneName(), "Loading");
  // Progress stops at 0.9 while activation is held back, however many frames pass.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  op->allowSceneActivation = true;
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), "Game");
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(w.Find("bar"), nullptr);
  EXPECT_EQ(w.LoadSceneAsync("Nowhere"), nullptr);
}

TEST_F(Scenes, NewSceneWakesWholeBeforeAnyStart) {
  w.RegisterScene("Two", [this](World& world) {
    AddProbe(world, world.CreateObject("a"), j, "a");
    AddProbe(world, world.CreateObject("b"), j, "b");
    return true;
  });
  w.LoadScene("Two");
  w.Frame();
  EXPECT_FALSE(j.Has("a:start")) << "Start waits for the next frame";
  w.Frame();
  // Both objects wake in the frame that loads the scene, so even the last Awake precedes the first
  // Start.
  EXPECT_LT(j.IndexOf("b:awake"), j.IndexOf("a:start"));
}

}  // namespace
}  // namespace recess::test
