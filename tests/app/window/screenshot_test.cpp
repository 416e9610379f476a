// The real window under Xvfb: the demo scene drawn, saved as a PNG and checked pixel by pixel.

#include <gmock/gmock.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/window/window_command.h"
#include "tests/app/window/png_image.h"
#include "tests/support/run_command.h"

namespace {

using recess::testing::OnPath;
using recess::testing::Outcome;
using recess::testing::RecessCommand;
using recess::testing::RunShell;
using recess::testing::Describe;
using recess::testing::Png;
using recess::testing::WindowCommand;

std::filesystem::path Temp(const std::string& name) {
  auto p = std::filesystem::temp_directory_path() / ("recess-window-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(p);
  return p;
}

class WindowScreenshot : public testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

TEST_F(WindowScreenshot, DemoSceneShowsTheRedBoxAheadUnderTheSky) {
  auto data = Temp("data");
  auto shot = Temp("shot.png");
  Outcome r =
      RunShell(WindowCommand("--demo-scene --frames 5 --screenshot " + shot.string() + " --data-dir " + data.string()));
  ASSERT_EQ(r.code, 0) << r.output;
  Png png;
  ASSERT_TRUE(png.Load(shot)) << "no readable PNG at " << shot << "\n" << r.output;
  EXPECT_EQ(png.w, 1280);
  EXPECT_EQ(png.h, 720);

  // The box the camera looks at fills the middle of the picture.
  auto centre = png.at(640, 360);
  EXPECT_GT(centre[0], 100) << Describe(centre);
  EXPECT_LT(centre[1], 60) << Describe(centre);
  EXPECT_LT(centre[2], 60) << Describe(centre);
  // Above the horizon: the sky, from the camera's background (0.55, 0.75, 0.95) at the
  // horizon to a deeper blue at the top.
  auto sky = png.at(640, 150), top = png.at(640, 2);
  EXPECT_GT(sky[2], sky[0] + 60) << Describe(sky);
  EXPECT_GT(sky[2], sky[1] + 30) << Describe(sky);
  EXPECT_LT(top[0] + top[1], sky[0] + sky[1]) << "deeper at the top: " << Describe(top) << " " << Describe(sky);
  // Below the box: the green ground, lit.
  auto ground = png.at(640, 560);
  EXPECT_GT(ground[1], ground[0] + 30) << Describe(ground);
  EXPECT_GT(ground[1], ground[2] + 30) << Describe(ground);
  // The filled part of the energy bar (60% of it, from the left) is orange.
  auto bar = png.at(560, 86);
  EXPECT_GT(bar[0], 200) << Describe(bar);
  EXPECT_LT(bar[2], 80) << Describe(bar);

  std::filesystem::remove_all(data);
  std::filesystem::remove(shot);
}

TEST_F(WindowScreenshot, QuitFromTheGameClosesTheWindowThatFrame) {
  auto data = Temp("data-quit");
  auto script = Temp("quit.input");
  {
    std::ofstream(script) << "3 press escape\n";
  }
  Outcome r =
      RunShell(WindowCommand("--demo-scene --frames 2000 --input " + script.string() + " --data-dir " + data.string()));
  EXPECT_EQ(r.code, 0) << r.output;
  // The demo quits on escape; the window stops right after the frame that saw it.
  EXPECT_NE(r.output.find("quit requested"), std::string::npos) << r.output;
  auto at = r.output.find("window closed after ");
  ASSERT_NE(at, std::string::npos) << r.output;
  int frames = std::atoi(r.output.c_str() + at + std::string("window closed after ").size());
  EXPECT_GE(frames, 3);
  EXPECT_LE(frames, 5);
  std::filesystem::remove_all(data);
  std::filesystem::remove(script);
}

// The window tells the statistics of every frame it runs and of every one it shows.
TEST_F(WindowScreenshot, FrameStatsCountTheFramesRunAndShown) {
  auto data = Temp("data-stats");
  Outcome r = RunShell(WindowCommand("--demo-scene --frames 30 --frame-stats --data-dir " + data.string()));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("frame stats: 30 frames; game logic per frame p50 "), std::string::npos) << r.output;
  EXPECT_THAT(r.output, ::testing::ContainsRegex("frame stats: [1-9][0-9]* frames shown; interval p50 ")) << r.output;
  std::filesystem::remove_all(data);
}

TEST(WindowCli, ScreenshotWithoutADisplayIsRefused) {
  Outcome r =
      RunShell("env -u DISPLAY -u WAYLAND_DISPLAY " + RecessCommand("--frames 1 --screenshot /nonexistent/x.png"));
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("needs a display"), std::string::npos) << r.output;
  Outcome headless = RunShell(RecessCommand("--headless --frames 1 --screenshot /nonexistent/x.png"));
  EXPECT_EQ(headless.code, 2) << headless.output;
}

}  // namespace
