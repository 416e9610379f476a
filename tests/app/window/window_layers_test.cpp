// Windows over the play screen: an open window lies over every part of the HUD (the bars, the
// stick, the action buttons, the minimap drawn by the window front-end) and over the windows
// opened before it, and a press goes to what is drawn on top: each button the top window shows
// is pressed by a press at its centre, and no press reaches a HUD control beneath the window.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/window/draw_ui.h"
#include "tests/app/window/png_image.h"
#include "tests/app/window/walk.h"
#include "tests/app/window/window_command.h"

namespace recess {
namespace {

const std::string kRoot = "MainParent/";
const std::string kGp = kRoot + "GamePlayPanel/";

// The play screen's parts that no window may leave uncovered.
const char* const kHud[] = {"HUD/Health",           "HUD/Stamina",           "Controls/Joystick",
                            "Controls/AttackButton", "Controls/SprintButton", "Controls/LockOnButton",
                            "Controls/ChangeWeaponButton", "Main/PauseButton"};

struct Opening {
  const char* name;
  std::function<bool(WalkedGame&)> open;
  std::string top;  ///< the window that must lie on top
};

bool Show(WalkedGame& g, const std::string& path) {
  SceneObject* o = FindByPath(g.w, path);
  if (!o) return false;
  o->SetActive(true);  // what the level's events do to the side mission's message
  g.w.Frame();
  return true;
}

// Clicks the button at `path` and runs frames until the window at `window` is shown.
bool ClickOpening(WalkedGame& g, const std::string& path, const std::string& window) {
  SceneObject* w = FindByPath(g.w, window);
  if (!w) return false;
  g.script += std::to_string(g.w.time().frameCount() + 1) + " click " + path + "\n";
  g.w.Get<Input>().Click(path);
  for (int i = 0; i < 60 && !w->activeInHierarchy(); ++i) g.w.Frame();
  g.w.Frame();
  return w->activeInHierarchy();
}

bool Pause(WalkedGame& g) { return ClickOpening(g, kGp + "Main/PauseButton", kGp + "Pause"); }
bool ShopFromPause(WalkedGame& g) { return ClickOpening(g, kGp + "Pause/ShopButton", kRoot + "Shop"); }

const Opening kOpenings[] = {
    {"pause", Pause, kGp + "Pause"},
    {"side mission", [](WalkedGame& g) { return Show(g, kGp + "SideMission"); }, kGp + "SideMission"},
    {"side mission, then pause", [](WalkedGame& g) { return Show(g, kGp + "SideMission") && Pause(g); },
     kGp + "Pause"},
    {"shop from the pause window",
     [](WalkedGame& g) { return Pause(g) && ShopFromPause(g); },
     kRoot + "Shop"},
    {"side mission, then the shop from the pause window",
     [](WalkedGame& g) {
       return Show(g, kGp + "SideMission") && Pause(g) && ShopFromPause(g);
     },
     kRoot + "Shop"},
};

bool Within(const SceneObject* o, const SceneObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

struct Shape {
  int w, h;
};
// Test names and failures read as the screen's size instead of a byte dump.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class WindowLayers : public ::testing::TestWithParam<Shape> {};

// Level 1 in play, its instructions done.
bool ToPlay(WalkedGame& g) {
  return g.ui && g.ClickUntil(kRoot + "MainMenu/PlayButton", kRoot + "LevelSelection/Grid/1") &&
         g.ClickUntil(kRoot + "LevelSelection/Grid/1", kGp + "Instructions/OkButton") &&
         g.ClickUntil(kGp + "Instructions/OkButton", kGp + "Controls/AttackButton");
}

void CheckOpening(const Opening& c, Shape shape) {
  {
    SCOPED_TRACE(c.name);
    WalkedGame g(shape.w, shape.h);
    ASSERT_TRUE(ToPlay(g));
    ASSERT_TRUE(c.open(g));
    SceneObject* top = FindByPath(g.w, c.top);
    ASSERT_TRUE(top && top->activeInHierarchy());

    g.ui->Build();
    const std::vector<UiElement>& elements = g.ui->elements();
    auto indexOf = [&](const SceneObject& o) {
      for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].object == &o) return i;
      return elements.size();
    };
    const size_t topAt = indexOf(*top);
    ASSERT_LT(topAt, elements.size());

    // The minimap and the conversation line go before the first cover of the screen: this
    // window's own backdrop or one beneath it.
    const float ppu = g.ui->pixelsPerUnit();
    const Rect screen{0, 0, float(g.ui->screenWidth()) / ppu, float(g.ui->screenHeight()) / ppu};
    const size_t playEnd = window::PlayLayerEnd(elements, screen);
    const size_t topCover = topAt + window::PlayLayerEnd({elements.begin() + long(topAt), elements.end()}, screen);
    ASSERT_LT(topCover, elements.size()) << "the window dims nothing";
    EXPECT_TRUE(Within(elements[topCover].object, *top)) << Path(*elements[topCover].object) << " covers the window";
    EXPECT_LE(playEnd, topCover);

    // Every part of the HUD that is shown lies beneath the window, and a press on it lands in the window.
    int shown = 0;
    for (const char* part : kHud) {
      SCOPED_TRACE(part);
      SceneObject* o = FindByPath(g.w, kGp + part);
      ASSERT_NE(o, nullptr);
      const size_t at = indexOf(*o);
      if (at == elements.size()) continue;  // hidden while the window is open
      ++shown;
      EXPECT_LT(at, topAt) << "drawn over the window";
      EXPECT_LT(at, playEnd) << "drawn over the window's backdrop";
      // Where a picture of the window (its panel, not its backdrop) overlaps it, that picture hides it.
      for (size_t i = topAt; i < elements.size(); ++i) {
        const Rect& a = elements[i].rect;
        const Rect& b = elements[at].rect;
        auto* img = elements[i].object->GetComponent<Image>();
        if (i == topCover || !img || elements[i].object->parent() != top) continue;
        if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
          EXPECT_GE(img->color.a, 1.0f) << "shows through " << Path(*elements[i].object);
        }
      }
      const UiElement* hit = g.ui->HitTest(elements[at].rect.centre());
      ASSERT_NE(hit, nullptr);
      EXPECT_TRUE(Within(hit->object, *top)) << "a press there lands on " << Path(*hit->object);
    }
    EXPECT_GE(shown, 5);

    // Every button of the window that is shown is pressed by a press at its centre.
    int buttons = 0;
    for (size_t i = topAt; i < elements.size(); ++i) {
      const SceneObject& o = *elements[i].object;
      auto* b = o.GetComponent<Button>();
      if (!b || !b->interactable || !Within(&o, *top)) continue;
      ++buttons;
      EXPECT_EQ(g.ui->PressTarget(elements[i].rect.centre()), b) << Path(o) << " is hidden";
    }
    EXPECT_GE(buttons, 1);
  }
}

TEST_P(WindowLayers, TheWindowOpenedLastLiesOverTheHudAndTakesThePresses) {
  for (const Opening& c : kOpenings) CheckOpening(c, GetParam());
}

// The play screen's drawings go before the first element that covers the screen with a visible
// picture, whichever element that is (the very first included), and after them all when none does.
TEST(WindowLayersDrawn, ThePlayLayerEndsAtTheFirstCoverOfTheScreen) {
  World w;
  const Rect screen{0, 0, 1280, 720};
  const Rect all{-10, -10, 1300, 740}, part{0, 0, 640, 720};
  SceneObject& a = w.CreateObject("A");
  SceneObject& b = w.CreateObject("B");
  SceneObject& clear = w.CreateObject("Clear");
  clear.AddComponent<Image>()->color = {0, 0, 0, 0};
  a.AddComponent<Image>()->color = {0, 0, 0, 0.45f};
  b.AddComponent<RawImage>()->color = {0, 0, 0, 1};
  struct Case {
    const char* name;
    std::vector<UiElement> elements;
    size_t want;
  };
  const Case cases[] = {
      {"a cover first", {{&a, all}, {&b, all}}, 0},
      {"a cover second", {{&b, part}, {&a, all}}, 1},
      {"a raw image covers", {{&a, part}, {&b, all}}, 1},
      {"an invisible picture covers nothing", {{&clear, all}, {&a, part}}, 2},
      {"nothing covers", {{&a, part}, {&b, part}}, 2},
      {"no elements", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(window::PlayLayerEnd(c.elements, screen), c.want) << c.name;
}

// The window draws the minimap over the play screen and beneath the shop opened from the pause
// window, whose Close button it used to hide.
TEST(WindowLayersDrawn, TheMapShowsInPlayAndLiesBeneathTheShop) {
  if (!testing::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  WalkedGame g(1280, 720);
  ASSERT_TRUE(ToPlay(g));
  const std::string inPlay = g.script;
  const int playFrames = int(g.w.time().frameCount()) + 20;
  g.w.RunFrames(20);
  ASSERT_TRUE(Pause(g) && ShopFromPause(g));
  const int shopFrames = int(g.w.time().frameCount());
  SceneObject* close = FindByPath(g.w, kRoot + "Shop/CloseButton");
  ASSERT_TRUE(close && g.CanPress(kRoot + "Shop/CloseButton"));
  const Box closeBox = g.Pixels(*g.ui->RectOf(*close));
  const Color closeColor = close->GetComponent<Image>()->color;

  auto shoot = [&](const std::string& script, int frames, testing::Png& png) {
    testing::TempDir run;
    testing::WriteProgress(run, testing::Progress(testing::kBundledLevels, testing::kBundledLevels));
    std::ofstream(run.path() / "clicks.input") << script;
    const auto shot = run.path() / "shot.png";
    auto r = testing::RunShell(testing::WindowCommand(
        "--no-autoplay --frames " + std::to_string(frames) + " --input " + (run.path() / "clicks.input").string() +
        " --data-dir " + run.path().string() + " --screenshot " + shot.string()));
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(png.Load(shot)) << r.output;
    ASSERT_EQ(png.w, 1280);
  };
  // The map's middle, where the player's arrow is: 170 pixels square, 20 from the right, 110 from the top.
  const int mapX = 1280 - 20 - 85, mapY = 110 + 85;
  testing::Png play, shop;
  shoot(inPlay, playFrames, play);
  shoot(g.script, shopFrames, shop);
  const auto arrow = play.at(mapX, mapY);
  EXPECT_GT(arrow[2], 200) << "no map in play: " << testing::Describe(arrow);
  EXPECT_LT(arrow[0], 120) << testing::Describe(arrow);
  const auto under = shop.at(mapX, mapY);
  EXPECT_LT(under[2], 80) << "the map shows over the shop: " << testing::Describe(under);
  for (float fx : {0.1f, 0.5f, 0.9f}) {
    const auto got = shop.at(int(closeBox.x0 + closeBox.w() * fx), int(closeBox.y0 + closeBox.h() * 0.3f));
    EXPECT_NEAR(got[0], int(closeColor.r * 255), 30) << testing::Describe(got);
    EXPECT_NEAR(got[1], int(closeColor.g * 255), 30) << testing::Describe(got);
    EXPECT_NEAR(got[2], int(closeColor.b * 255), 30) << testing::Describe(got);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowLayers, ::testing::Values(Shape{1280, 720}, Shape{2400, 1080}, Shape{2048, 1536}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace recess
