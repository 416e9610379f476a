// The bundled game played through the play camera, as a thumb on the on-screen stick plays it:
// an action spot in view is reached with one push, and level 1's sheets are collected by a
// script of pointer commands that replays the same headless and in the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/boot.h"
#include "app/input_script.h"
#include "level/game_play.h"
#include "platform/input/input.h"
#include "platform/packages/camera.h"
#include "platform/ui/layout.h"
#include "player/player_controller.h"
#include "tests/support/bundled_game.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "ui/gui_handler.h"

namespace recess {
namespace {

using recess::testing::TempDir;

constexpr float kDegrees = 57.2957795f;

// The bundled game with every level open, its input written down as a script as it is applied.
struct Bundled {
  TempDir dir;
  World w{recess::testing::In(dir)};
  Input& in = w.Get<Input>();
  std::string script;

  Bundled() {
    w.log().SetEcho(false);
    recess::testing::WriteProgress(
        dir, recess::testing::Progress(recess::testing::kBundledLevels, recess::testing::kBundledLevels));
    in.SetRecorder([this](uint64_t frame, const InputEvent& e) { script += FormatInputCommand(frame, e) + "\n"; });
    w.Get<UiModel>();  // the stick sits where the layout puts it, as in the executable
    booted = BootGame(w, RECESS_CONTENT_DIR);
  }
  bool booted = false;

  template <class Done>
  bool RunUntil(Done done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      w.Frame();
    }
    return done();
  }
  bool Shown(const std::string& path) {
    SceneObject* o = FindByPath(w, path);
    return o && o->activeInHierarchy();
  }
  // Through the menu into `level`, past its instructions, until the player can move.
  bool Play(int level) {
    if (!booted) return false;
    in.SetScreenSize(1280, 720);
    if (!RunUntil([&] { return Shown("MainParent/MainMenu/PlayButton"); }, 120)) return false;
    in.Click("MainParent/MainMenu/PlayButton");
    const std::string tile = "MainParent/LevelSelection/Grid/" + std::to_string(level);
    if (!RunUntil([&] { return Shown(tile); }, 120)) return false;
    in.Click(tile);
    const std::string ok = "MainParent/GamePlayPanel/Instructions/OkButton";
    if (!RunUntil([&] { return Shown(ok); }, 60 * 30)) return false;
    w.RunFrames(90);  // read it
    in.Click(ok);
    if (!RunUntil([&] { return Stick() && Stick()->isActiveAndEnabled(); }, 120)) return false;
    // Where the stick is drawn, which is where a thumb goes (the layout is made as presses come).
    w.Get<UiModel>().Build();
    return true;
  }
  SceneObject* Player() { return GamePlay::ins.get() ? GamePlay::ins->ActivePlayer() : nullptr; }
  ThirdPersonCamera* Camera() { return Player() ? ThirdPersonCamera::For(w, *Player()) : nullptr; }
  Joystick* Stick() { return Joystick::ins.ptr(); }
  bool ActionShown() {
    GUIHandler* gui = GUIHandler::ins.ptr();
    Button* b = gui ? gui->gamePlayUI.btnAction.get() : nullptr;
    return b && b->gameObject().activeInHierarchy();
  }
  // Where a thumb puts the knob to push toward `to` as the player sees it on screen.
  Vec3 KnobToward(Vec3 to) {
    ThirdPersonCamera* cam = Camera();
    Vec3 d = to - Player()->position();
    d.y = 0;
    const Vec3 right = cam->GroundDirection(1, 0), ahead = cam->GroundDirection(0, 1);
    Vec3 screen{Dot(d, right), Dot(d, ahead), 0};
    screen = screen.Normalized() * (Stick()->radius * 0.9f);
    return Stick()->startPosition() + screen;
  }
};

// Three metres from an action spot in view, straight ahead or well to a side of the view: one
// push of the stick toward it, held, brings the action button up within two seconds.
TEST(CameraPlay, AnActionSpotInViewIsReachedWithOnePush) {
  struct Case {
    float bearing;  ///< from the player to the spot, degrees about up (0: +z)
    float inView;   ///< where the spot is seen, degrees right of the view's middle
  };
  const Case cases[] = {{0, 0}, {0, 30}, {-45, -40}, {-90, 25}, {-135, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("bearing " + std::to_string(int(c.bearing)) + ", seen at " + std::to_string(int(c.inView)));
    Bundled g;
    ASSERT_TRUE(g.Play(9)) << "level 9 (the clean-up in the class room) in play";
    SceneObject* spot = g.w.Find("CleanSpot");
    ASSERT_TRUE(spot && spot->activeInHierarchy());
    SceneObject& player = *g.Player();
    const float b = c.bearing / kDegrees;
    Vec3 at = spot->position() - Vec3{std::sin(b), 0, std::cos(b)} * 3;
    at.y = player.position().y;
    player.SetPosition(at);
    player.SetRotation(Quat::Euler(0, c.bearing - c.inView, 0));
    g.w.RunFrames(2);  // the camera jumps in behind
    ASSERT_FALSE(g.ActionShown());
    ThirdPersonCamera* cam = g.Camera();
    ASSERT_TRUE(cam);
    // The spot is in view where the case says.
    Vec3 d = spot->position() - g.w.Find("MainCamera")->position();
    d.y = 0;
    const float seen = std::atan2(Dot(d, cam->GroundDirection(1, 0)), Dot(d, cam->GroundDirection(0, 1))) * kDegrees;
    EXPECT_LT(std::fabs(seen), 40) << "in view";
    EXPECT_GT(seen * c.inView, -1) << "on the side the case puts it";

    const Vec3 knob = g.KnobToward(spot->position());
    g.in.SetPointer(g.Stick()->startPosition(), true, 1);
    g.in.SetPointer(knob, true, 1);
    int frames = 0;
    while (!g.ActionShown() && frames < 150) {
      g.w.Frame();
      ++frames;
    }
    EXPECT_LE(frames, 120) << "the push took " << frames / 60.0 << " s";
  }
}

// A thumb on the stick, correcting ten times a second toward the nearest sheet as it is seen on
// screen: its pointer commands are a script that plays level 1 to its three sheets in under a
// minute, and the same script replayed by the game, headless and in a window, does it again.
TEST(CameraPlay, AThumbScriptOnTheStickCollectsLevelOnesSheets) {
  Bundled g;
  ASSERT_TRUE(g.Play(1));
  const uint64_t start = g.w.time().frameCount();
  g.in.SetPointer(g.Stick()->startPosition(), true, 1);
  int collected = 0;
  for (int f = 0; f < 60 * 60 && collected < 3; ++f) {
    if (f % 6 == 0) {
      SceneObject* nearest = nullptr;
      float best = 1e9f;
      for (SceneObject* s : g.w.FindAllWithTag("homework")) {
        const float d = Distance(s->position(), g.Player()->position());
        if (d < best) best = d, nearest = s;
      }
      if (nearest) g.in.SetPointer(g.KnobToward(nearest->position()), true, 1);
    }
    g.w.Frame();
    collected = PlayerController::homework;
  }
  g.in.SetPointer(g.Stick()->startPosition(), false, 1);
  g.w.Frame();
  const double seconds = double(g.w.time().frameCount() - start) / 60;
  ASSERT_EQ(collected, 3) << "in " << seconds << " s";
  EXPECT_LT(seconds, 60);
  GUIHandler* gui = GUIHandler::ins.ptr();
  ASSERT_TRUE(gui);
  EXPECT_TRUE(g.RunUntil([&] { return gui->gamePlayUI.winLevelUpRate.get() && gui->gamePlayUI.winLevelUpRate->activeInHierarchy(); }, 600))
      << "the sheets win the level";
  g.in.Click("MainParent/GamePlayPanel/LevelUpRate/ContinueButton");  // where a won level 1 is counted
  g.w.RunFrames(30);

  const auto file = g.dir.path() / "thumb.input";
  std::ofstream(file) << "# level 1 played by a thumb on the stick\n" << g.script;
  if (const char* keep = std::getenv("THUMB_KEEP")) std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "in a window" : "headless");
    if (window && !recess::testing::OnPath("xvfb-run")) continue;
    TempDir run;
    recess::testing::WriteProgress(
        run, recess::testing::Progress(recess::testing::kBundledLevels, recess::testing::kBundledLevels));
    const std::string args = std::string(window ? "" : "--headless ") + "--no-autoplay --data-dir " +
                             run.path().string() + " --input " + file.string() + " --frames " +
                             std::to_string(g.w.time().frameCount()) + " --trace " + (run.path() / "t.jsonl").string();
    auto r = recess::testing::RunShell(
        window ? std::string("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' ") +
                     recess::testing::RecessCommand(args)
               : recess::testing::RecessCommand(args));
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream trace(run.path() / "t.jsonl");
    bool won = false;
    for (std::string line; std::getline(trace, line);)
      won |= line.find("\"event\":\"level_outcome\"") != std::string::npos &&
             line.find("\"text\":\"up\"") != std::string::npos && line.find("\"value\":1}") != std::string::npos;
    EXPECT_TRUE(won) << "level 1 won by the replayed thumb";
  }
}

}  // namespace
}  // namespace recess

namespace recess {
namespace {

// The d-pad moves a focus over the buttons on screen, A presses the one in focus and B goes
// back: the main menu's Play reached by the d-pad alone, then Back out of the level selection.
TEST(CameraPlay, TheDpadMovesAFocusThatAPressesAndBGoesBack) {
  Bundled g;
  ASSERT_TRUE(g.booted);
  g.in.SetScreenSize(1280, 720);
  ASSERT_TRUE(g.RunUntil([&] { return g.Shown("MainParent/MainMenu/PlayButton"); }, 120));
  UiModel& ui = g.w.Get<UiModel>();
  auto tap = [&](PadButton b) {
    g.in.SetPadButton(b, true);
    g.w.Frame();
    g.in.SetPadButton(b, false);
    g.w.Frame();
  };
  EXPECT_EQ(ui.focused(), nullptr) << "no focus before the d-pad is used";
  Button* play = FindByPath(g.w, "MainParent/MainMenu/PlayButton")->GetComponent<Button>();
  std::vector<Button*> seen;
  const PadButton ways[] = {PadButton::DpadDown, PadButton::DpadRight, PadButton::DpadUp, PadButton::DpadLeft};
  // Round the menu and back to Play.
  for (int i = 0; i < 12 || (i < 40 && ui.focused() != play); ++i) {
    tap(ways[(i / 2) % 4]);
    if (Button* f = ui.focused(); f && std::find(seen.begin(), seen.end(), f) == seen.end()) seen.push_back(f);
  }
  ASSERT_EQ(ui.focused(), play) << seen.size() << " buttons had the focus";
  EXPECT_GE(seen.size(), 3u) << "the d-pad moves the focus from button to button";
  tap(PadButton::A);
  EXPECT_TRUE(g.RunUntil([&] { return g.Shown("MainParent/LevelSelection/BackButton"); }, 60));
  EXPECT_FALSE(g.Shown("MainParent/MainMenu/PlayButton"));
  tap(PadButton::DpadDown);  // a focus on the new screen
  ASSERT_NE(ui.focused(), nullptr);
  tap(PadButton::B);
  EXPECT_TRUE(g.RunUntil([&] { return g.Shown("MainParent/MainMenu/PlayButton"); }, 60)) << "back to the menu";
  // A pointer in use takes the focus away.
  tap(PadButton::DpadDown);
  ASSERT_NE(ui.focused(), nullptr);
  g.in.SetPointer({5, 5, 0}, true);
  g.w.Frame();
  EXPECT_EQ(ui.focused(), nullptr);
}

}  // namespace
}  // namespace recess
