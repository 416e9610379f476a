// The bundled UI at a phone's and a tablet's shape, landscape as the game is played: the
// layout the window draws (the headless UI model at that size) and the window's pictures.
//
// A finger needs a target of 48 dp. We assume a phone's typical 420 dpi for both shapes, so
// 48 dp are 48 * 420 / 160 = 126 pixels; a tablet of 2048 x 1536 is usually nearer 320 dpi,
// where 126 pixels are more than 48 dp, so one figure serves both.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/input_script.h"
#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "tests/support/bundled_game.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_command.h"
#include "tests/app/window/png_image.h"
#include "tests/app/window/walk.h"
#include "tests/app/window/window_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::TempDir;

constexpr float kFingerPixels = 126;

struct Shape {
  const char* name;
  int w, h;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << " (" << s.w << "x" << s.h << ")"; }
constexpr Shape kShapes[] = {{"Phone2400x1080", 2400, 1080}, {"Tablet2048x1536", 2048, 1536}};

struct Screen {
  const char* name;
  std::vector<std::string> expected;  ///< controls that must be among the pressable ones
};

// Walks the screens in order, calling `check` on each.
template <class F>
void EachScreen(WalkedGame& g, F check) {
  const std::string gp = "MainParent/GamePlayPanel/";
  check(Screen{"menu", {"MainParent/MainMenu/PlayButton", "MainParent/MainMenu/ShopButton"}});
  ASSERT_TRUE(g.ClickUntil("MainParent/MainMenu/PlayButton", "MainParent/LevelSelection/Grid/1"));
  check(Screen{"level selection", {"MainParent/LevelSelection/Grid/1", "MainParent/LevelSelection/BackButton"}});
  ASSERT_TRUE(g.ClickUntil("MainParent/LevelSelection/Grid/1", gp + "Instructions/OkButton"));
  check(Screen{"instructions", {gp + "Instructions/OkButton"}});
  ASSERT_TRUE(g.ClickUntil(gp + "Instructions/OkButton", gp + "Controls/AttackButton"));
  check(Screen{"in play", {gp + "Main/PauseButton", gp + "Controls/AttackButton"}});
  ASSERT_TRUE(g.ClickUntil(gp + "Main/PauseButton", gp + "Pause/ResumeButton"));
  check(Screen{"pause", {gp + "Pause/ResumeButton", gp + "Pause/HomeButton"}});
}

class PhoneShape : public ::testing::TestWithParam<Shape> {};

// Every button a finger can press is at least 48 dp in both directions, and every control lies
// wholly on the screen and shares no pixel with another pressable control.
TEST_P(PhoneShape, EveryControlIsFingerSizedOnTheScreenAndApart) {
  const Shape s = GetParam();
  WalkedGame g(s.w, s.h);
  ASSERT_TRUE(g.ui);
  EachScreen(g, [&](const Screen& screen) {
    SCOPED_TRACE(screen.name);
    auto controls = g.Pressable();
    for (const std::string& want : screen.expected)
      EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [&](auto& c) { return c.first == want; }))
          << want << " can be pressed";
    for (auto& [path, b, button] : controls) {
      // A slider is dragged along its bar, and its knob is drawn half as high again as the bar.
      if (button) {
        EXPECT_GE(b.w(), kFingerPixels - 0.5f) << path << " is " << b.w() << " pixels wide";
        EXPECT_GE(b.h(), kFingerPixels - 0.5f) << path << " is " << b.h() << " pixels high";
      }
      EXPECT_TRUE(b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= float(s.w) + 0.5f && b.y1 <= float(s.h) + 0.5f)
          << path << " runs off the screen: " << b.x0 << "," << b.y0 << " to " << b.x1 << "," << b.y1;
    }
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const Box &a = controls[i].second, &b = controls[j].second;
        const bool overlap = a.x0 < b.x1 - 0.5f && b.x0 < a.x1 - 0.5f && a.y0 < b.y1 - 0.5f && b.y0 < a.y1 - 0.5f;
        EXPECT_FALSE(overlap) << controls[i].first << " and " << controls[j].first << " overlap";
      }
  });
}

// Nothing drawn, picture or text, is cut by the screen's edges.
TEST_P(PhoneShape, NothingIsCutOffAtTheEdges) {
  const Shape s = GetParam();
  WalkedGame g(s.w, s.h);
  ASSERT_TRUE(g.ui);
  EachScreen(g, [&](const Screen& screen) {
    SCOPED_TRACE(screen.name);
    for (auto& [path, b] : g.Drawn()) {
      EXPECT_TRUE(b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= float(s.w) + 0.5f && b.y1 <= float(s.h) + 0.5f)
          << path << " runs off the screen: " << b.x0 << "," << b.y0 << " to " << b.x1 << "," << b.y1;
    }
  });
}

// The window at this size draws each screen whole, and every button the layout puts there:
// inside each opaque button, beside its label, the picture has the button's colour (times its
// sprite's there).
TEST_P(PhoneShape, TheWindowDrawsEachScreenAtThisSize) {
  if (!testing::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  const Shape s = GetParam();
  WalkedGame g(s.w, s.h);
  ASSERT_TRUE(g.ui);
  EachScreen(g, [&](const Screen& screen) {
    SCOPED_TRACE(screen.name);
    struct Expect {
      std::string path;
      Box box;
      Color color;
    };
    std::vector<Expect> buttons;
    for (auto& c : g.Pressable()) {
      auto* image = FindByPath(g.w, c.first)->GetComponent<Image>();
      if (!c.button || !image || image->color.a < 0.99f) continue;
      // A picture on the button (a level's tile) shows its own colour there, times the button's.
      Color want = image->color;
      testing::Png sprite;
      if (!image->sprite.empty() && sprite.Load(std::filesystem::path(RECESS_CONTENT_DIR) / "sprites" / (image->sprite + ".png"))) {
        const auto px = sprite.at(int(sprite.w * 0.1f), sprite.h / 2);
        want = {want.r * float(px[0]) / 255, want.g * float(px[1]) / 255, want.b * float(px[2]) / 255, want.a};
      }
      buttons.push_back({c.first, c.second, want});
    }
    TempDir run;
    testing::WriteProgress(run, testing::Progress(testing::kBundledLevels, testing::kBundledLevels));
    std::ofstream(run.path() / "clicks.input") << g.script;
    const auto shot = run.path() / "shot.png";
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    auto r = testing::RunShell(
        std::string(testing::kWindowRunEnv) + "xvfb-run -a -s '-screen 0 2400x1536x24' " +
        testing::RecessCommand("--no-autoplay --window-size " + size + " --frames " +
                               std::to_string(g.w.time().frameCount()) + " --input " +
                               (run.path() / "clicks.input").string() + " --data-dir " + run.path().string() +
                               " --screenshot " + shot.string()));
    ASSERT_EQ(r.code, 0) << r.output;
    testing::Png png;
    ASSERT_TRUE(png.Load(shot)) << r.output;
    ASSERT_EQ(png.w, s.w);
    ASSERT_EQ(png.h, s.h);
    if (const char* keep = std::getenv("RECESS_KEEP_SHOTS"))
      std::filesystem::copy_file(shot, std::filesystem::path(keep) / (std::string(s.name) + "-" + screen.name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(buttons.empty());
    for (const Expect& b : buttons) {
      const auto got = png.at(int(b.box.x0 + b.box.w() * 0.1f), int((b.box.y0 + b.box.y1) / 2));
      const int want[3] = {int(b.color.r * 255), int(b.color.g * 255), int(b.color.b * 255)};
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[size_t(c)], want[c], 40) << b.path << " channel " << c;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Shapes, PhoneShape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace recess
