/*
 * Runs the loading bar, the UI initializer, the self-removing panel and the scene shortcuts in
 * small worlds built in code, stepping them frame by frame. LoadingScene registers a "Loading"
 * scene that builds the bar and a "School" scene that just counts its builds, then switches to the
 * first, so its tests start with an empty bar. The expected numbers assume 60 frames a second: at
 * speed 0.5 the bar gains 0.5/60, or 0.83 %, a frame and is full after 120. The bar's background
 * load starts 0.1 s after it is enabled and is held until the bar is full.
 */
#include <gtest/gtest.h>

#include "ui/gui_handler.h"
#include "ui/initializer.h"
#include "ui/loading.h"
#include "ui/register.h"

namespace recess {
namespace {

// Differs from green, so a bar that was reset can be told from one that is nearly full.
const Color kOld{0.2f, 0.4f, 0.6f, 1};

// The loading scene: the bar with its two texts, and a persistent UI with its two panels.
struct LoadingScene {
  World w;
  // The world owns what these pointers refer to. The bar, its image and the status text go with
  // the Loading scene, so do not read them after the switch to School; the percentage and the
  // panels are persistent.
  Loading* bar = nullptr;
  Image* image = nullptr;
  Text* percent = nullptr;
  Text* status = nullptr;
  SceneObject* gamePanel = nullptr;
  SceneObject* loadingPanel = nullptr;
  int gameBuilds = 0;

  // The scene builders below capture this, so the object has to stay where it was constructed and
  // must not be copied or moved.
  LoadingScene(float speed, bool withGui) {
    w.log().SetEcho(false);
    if (withGui) {
      auto& root = w.CreateObject("MainParent");
      w.MarkPersistent(root);
      gamePanel = &w.CreateObject("GamePlay", &root);
      gamePanel->SetActive(false);
      loadingPanel = &w.CreateObject("LoadingPanel", &root);
      // The batch holds back the waking of the new component until its two panel references are
      // set.
      w.BeginBatch();
      auto* gui = root.AddComponent<GUIHandler>();
      gui->gamePlayObj = Ref<SceneObject>(gamePanel);
      gui->loadingObj = Ref<SceneObject>(loadingPanel);
      w.EndBatch();
    }
    w.RegisterScene("Loading", [this, speed](World& world) {
      auto& percentObj = world.CreateObject("Percent");
      world.MarkPersistent(percentObj);  // outlives the switch so the last value can be read
      percent = percentObj.AddComponent<Text>();
      // This text and "Get ready" are placeholders that show whether the bar has written to a
      // label yet.
      percent->SetText("--");
      auto& statusObj = world.CreateObject("Status");
      status = statusObj.AddComponent<Text>();
      status->SetText("Get ready");
      auto& barObj = world.CreateObject("Bar");
      barObj.AddComponent<RectTransform>();
      image = barObj.AddComponent<Image>();
      bar = barObj.AddComponent<Loading>();
      bar->speed = speed;
      bar->text = Ref<Text>(percent);
      bar->textNormal = Ref<Text>(status);
      bar->levelToLoad = "School";
      bar->oldColor = kOld;
      return true;
    });
    w.RegisterScene("School", [this](World&) {
      ++gameBuilds;
      return true;
    });
    w.LoadScene("Loading");
    w.Frame();  // the switch happens at the end of this frame; the bar wakes empty
  }
};

TEST(LoadingBar, SlowBarReadsLoadingThenPleaseWaitInGreen) {
  LoadingScene s(0.5f, true);
  ASSERT_FLOAT_EQ(s.image->fillAmount(), 0);
  EXPECT_EQ(s.percent->color, kOld);
  EXPECT_EQ(s.status->color, kOld);
  EXPECT_EQ(s.image->color, kOld);

  // Frame 1: 0.83 %: the scene's status text stays, the percentage reads 0.
  s.w.Frame();
  EXPECT_EQ(s.percent->text, "0%");
  EXPECT_EQ(s.status->text, "Get ready");
  s.w.Frame();
  // Two frames make 1.67 %, shown as 1: the number is cut off, not rounded.
  EXPECT_EQ(s.percent->text, "1%");
  EXPECT_EQ(s.status->text, "Loading...");

  // Frame 81 is 67.5 %, frame 82 is 68.3 %.
  s.w.RunFrames(79);
  EXPECT_EQ(s.percent->text, "67%");
  EXPECT_EQ(s.status->text, "Loading...");
  EXPECT_EQ(s.status->color, kOld);
  // The wording and the colour both change between 67.5 % and 68.3 %, so this single frame pins
  // the threshold from both sides.
  s.w.Frame();
  EXPECT_EQ(s.percent->text, "68%");
  EXPECT_EQ(s.status->text, "Please wait...");
  for (const Color& c : {s.status->color, s.percent->color, s.image->color}) EXPECT_EQ(c, Color::Green());
  // Pins the constant itself, since the comparisons above would also pass with a wrong green.
  EXPECT_EQ(Color::Green(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(s.w.activeSceneName(), "Loading");
  ASSERT_TRUE(s.bar->backgroundLoad());
  EXPECT_FALSE(s.bar->backgroundLoad()->allowSceneActivation) << "held back until the bar is full";
  EXPECT_FALSE(s.gamePanel->activeSelf());

  // Full at about 2 s (frame 120; summed frame times may land a hair short): activation is
  // allowed in the frame the bar reads 100 % and the UI switches to gameplay.
  s.w.RunFrames(37);
  EXPECT_EQ(s.percent->text, "99%");
  EXPECT_EQ(s.w.activeSceneName(), "Loading");
  // Allows up to three frames for rounding, and checks before each that the scene has not switched
  // while the bar still read less than 100 %.
  for (int i = 0; i < 3 && s.percent->text != "100%"; ++i) {
    ASSERT_EQ(s.w.activeSceneName(), "Loading");
    s.w.Frame();
  }
  EXPECT_EQ(s.percent->text, "100%");
  EXPECT_EQ(s.w.activeSceneName(), "School");
  EXPECT_EQ(s.gameBuilds, 1);
  EXPECT_TRUE(s.gamePanel->activeSelf());
  EXPECT_FALSE(s.loadingPanel->activeSelf());
}

TEST(LoadingBar, FastBarWaitsForTheBackgroundLoadBeforeActivating) {
  // Without a GUIHandler there are no panels to switch, and the bar must still get through to the
  // gameplay scene.
  for (bool withGui : {true, false}) {
    SCOPED_TRACE(withGui ? "with the persistent UI" : "empty UI slot");
    // At speed 200 one frame would add 200/60, more than three full bars, so the bar is full well
    // before its load has begun.
    LoadingScene s(200, withGui);
    s.w.Frame();
    EXPECT_EQ(s.percent->text, "100%");
    EXPECT_EQ(s.status->text, "Please wait...");
    EXPECT_EQ(s.image->color, Color::Green());
    int framesBeforeLoad = 0;
    // The limit of 30 frames is far above the six or so that 0.1 s takes, and keeps a load that
    // does not start from hanging the test.
    while (!s.bar->backgroundLoad() && framesBeforeLoad < 30) {
      EXPECT_EQ(s.w.activeSceneName(), "Loading");
      s.w.Frame();
      ++framesBeforeLoad;
    }
    ASSERT_TRUE(s.bar->backgroundLoad());
    EXPECT_GE(s.w.time().time(), 0.1 - 1e-9) << "the load starts 0.1 s after the bar was enabled";
    // Together with the line above: the load starts in the first frame at or past 0.1 s, not one
    // later. The 1e-9 covers rounding in the summed frame times.
    EXPECT_LT(s.w.time().time(), 0.1 + 1.0 / 60 + 1e-9);
    EXPECT_FALSE(s.bar->backgroundLoad()->allowSceneActivation);
    EXPECT_EQ(s.w.activeSceneName(), "Loading");
    // Keeps the load alive for the checks below, because the bar that holds it goes away in the
    // next frame's switch.
    auto load = s.bar->backgroundLoad();
    s.w.Frame();
    EXPECT_TRUE(load->allowSceneActivation);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(s.w.activeSceneName(), "School");
    if (withGui) {
      EXPECT_TRUE(s.gamePanel->activeSelf());
    }
  }
}

TEST(LoadingBar, EnablingAgainStartsOver) {
  LoadingScene s(0.5f, false);
  // 90 frames make 75 %: already green, but not full, so the load is still held.
  s.w.RunFrames(90);
  ASSERT_EQ(s.status->color, Color::Green());
  ASSERT_TRUE(s.bar->backgroundLoad());

  s.bar->gameObject().SetActive(false);
  s.w.RunFrames(3);
  s.bar->gameObject().SetActive(true);

  // No frame has run since the bar was enabled, so the reset must happen in the enabling itself.
  EXPECT_FLOAT_EQ(s.image->fillAmount(), 0);
  for (const Color& c : {s.status->color, s.percent->color, s.image->color}) EXPECT_EQ(c, kOld);
  auto old = s.bar->backgroundLoad();
  EXPECT_TRUE(old) << "the earlier load stays until the new one starts";
  // Six frames make 0.1 s and the seventh leaves room for rounding. The bar is then at 7 × 0.83 =
  // 5.8 %, read as 5 %.
  s.w.RunFrames(7);
  ASSERT_TRUE(s.bar->backgroundLoad());
  EXPECT_NE(s.bar->backgroundLoad(), old) << "a new load starts 0.1 s after this enable";
  EXPECT_FALSE(old->allowSceneActivation);
  EXPECT_EQ(s.percent->text, "5%");
  EXPECT_EQ(s.w.activeSceneName(), "Loading");

  // The new load activates; the old one, which nobody can let through, goes with the switch.
  old.reset();
  EXPECT_EQ(s.w.pendingSceneLoads(), 2u);
  // With the 7 frames before, this is well past the 120 needed. One build of School shows that the
  // earlier load did not activate as well.
  s.w.RunFrames(200);
  EXPECT_EQ(s.w.activeSceneName(), "School");
  EXPECT_EQ(s.gameBuilds, 1);
  EXPECT_EQ(s.w.pendingSceneLoads(), 0u);
}

TEST(LoadingBar, EnablingAgainWithAFullBarLetsTheHeldLoadThrough) {
  LoadingScene s(0.5f, false);
  // Long enough for the load to start at 0.1 s, with the bar at about 8 %.
  s.w.RunFrames(10);
  ASSERT_TRUE(s.bar->backgroundLoad());
  s.bar->gameObject().SetActive(false);
  s.w.Frame();
  // Set while the bar is inactive, so its first frame after enabling already fills it, before a
  // replacement load is due.
  s.bar->speed = 200;
  s.bar->gameObject().SetActive(true);
  // The bar is full again in its first frame and the earlier load is still there to activate.
  s.w.Frame();
  EXPECT_EQ(s.w.activeSceneName(), "School");
  EXPECT_EQ(s.gameBuilds, 1);
}

TEST(SceneLoads, HeldLoadsNobodyHoldsAreDroppedAtTheSwitch) {
  World w;
  w.log().SetEcho(false);
  w.RegisterScene("A", [](World&) { return true; });
  w.RegisterScene("B", [](World&) { return true; });
  auto kept = w.LoadSceneAsync("B");
  kept->allowSceneActivation = false;
  // Both loads are held back; they differ just in whether a handle to them survives this
  // statement.
  w.LoadSceneAsync("B")->allowSceneActivation = false;  // its handle is gone at once
  w.Frame();
  EXPECT_EQ(w.pendingSceneLoads(), 2u) << "nothing is dropped before a switch";
  w.LoadScene("A");
  w.Frame();
  EXPECT_EQ(w.pendingSceneLoads(), 1u) << "the load still held by someone stays";
  kept->allowSceneActivation = true;
  w.RunFrames(2);
  EXPECT_TRUE(kept->isDone);
  EXPECT_EQ(w.activeSceneName(), "B");
}

TEST(LoadingBar, UnknownGameplaySceneLeavesTheBarFull) {
  LoadingScene s(200, false);
  // The bar is already awake but its load is not due for 0.1 s, so the new name is the one used.
  // The 20 frames below, 0.33 s, go well past that.
  s.bar->levelToLoad = "Nowhere";
  s.w.RunFrames(20);
  EXPECT_EQ(s.percent->text, "100%");
  EXPECT_EQ(s.w.activeSceneName(), "Loading");
  EXPECT_TRUE(s.w.log().Contains("Nowhere"));
}

TEST(Initializer, CreatesTheUiRootNamedMainParent) {
  World w;
  auto& prefab = w.CreateTemplate("UiRoot");
  w.CreateTemplate("Panels", &prefab);
  w.BeginBatch();
  auto* init = w.CreateObject("Init").AddComponent<Initializer>();
  init->uiPrefab = Ref<SceneObject>(&prefab);
  w.EndBatch();
  // No frame runs before this lookup: the copy must exist as soon as the batch ends.
  auto* root = w.Find("MainParent");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->Find("Panels"), nullptr);
  // The copy was renamed, and the template itself is not found as an object of the world.
  EXPECT_EQ(w.Find("UiRoot"), nullptr);

  w.CreateObject("NoTemplate").AddComponent<Initializer>();  // nothing to copy: nothing made
  EXPECT_EQ(w.FindComponents<Initializer>().size(), 2u);
}

TEST(LoadingPanel, RemovesItselfSevenSecondsAfterItsFirstFrame) {
  World w;
  // A slow scale left over from earlier play; the panel must set it back to 1 in its first frame.
  w.time().SetTimeScale(0.002f);
  auto& panel = w.CreateObject("Panel");
  panel.AddComponent<loadingPanel>();
  // Turns false once the panel is destroyed, which is what ends the loop below.
  Ref<SceneObject> ref(&panel);
  w.Frame();
  EXPECT_FLOAT_EQ(w.time().timeScale(), 1);
  const double firstFrame = w.time().time();
  int frames = 0;
  while (ref && frames < 1000) {
    w.Frame();
    ++frames;
  }
  ASSERT_FALSE(ref);
  // Gone in the frame in which 7 s have passed since its first frame: not one frame early.
  EXPECT_NEAR(w.time().time() - firstFrame, 7.0, 1.0 / 60 + 1e-6);
  // 7 s × 60 frames a second.
  EXPECT_EQ(frames, 420);
}

TEST(SceneShortcuts, LoadByBuildPosition) {
  World w;
  w.log().SetEcho(false);
  w.RegisterScene("Menu", [](World&) { return true; }, 0);
  w.RegisterScene("Loading", [](World&) { return true; }, 1);
  auto& o = w.CreateObject("Shortcuts");
  // Keeps the component alive through the first switch, so that it can be called again for the
  // second.
  w.MarkPersistent(o);
  auto* t = o.AddComponent<test>();
  EXPECT_TRUE(TypeOf<test>().Call(*t, "Scene1"));
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), "Loading");
  // "Scene1" went to build position 1, and "Scene" goes to position 0.
  TypeOf<test>().Call(*t, "Scene");
  w.Frame();
  EXPECT_EQ(w.activeSceneName(), "Menu");
}

TEST(Registration, GameUiComponentsAreLoadableByName) {
  RegisterGameUiComponents();
  for (const char* name : {"GUIHandler", "Loading", "loadingPanel", "test", "Initializer"}) {
    SCOPED_TRACE(name);
    auto* type = Components().Find(name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->make);
  }
  // Operations are called by name, so renaming this one would break whatever refers to it as text.
  EXPECT_TRUE(Components().Find("Loading")->ops.contains("StartFun"));
}

}  // namespace
}  // namespace recess
