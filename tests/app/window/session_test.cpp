// The bundled game in the real window under Xvfb, driven through the window's own input path:
// SDL events (mouse, fingers, keys) pushed at given frames travel through the input feed, the
// input module and the UI model, as a person's would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/input_script.h"
#include "platform/input/input.h"
#include "platform/nrbf/level_data_file.h"
#include "platform/packages/camera.h"
#include "platform/packages/melee.h"
#include "platform/ui/layout.h"
#include "progress/level_manger.h"
#include "tests/app/window/png_image.h"
#include "tests/app/window/window_command.h"
#include "tests/app/window/window_events.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using recess::testing::TempDir;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using recess::testing::OnPath;
using recess::testing::Outcome;
using recess::testing::RecessCommand;
using recess::testing::RunShell;
using recess::testing::WindowCommand;

Outcome Recess(const std::string& args, bool window) {
  return RunShell(window ? WindowCommand(args) : recess::testing::kWindowRunEnv + RecessCommand(args));
}

void UnlockLevels(const TempDir& dir, int unlocked, int total = 5) {
  nrbf::LevelDataRecord record;
  record.Stars = std::vector<int32_t>(static_cast<size_t>(total), 0);
  std::vector<bool> open(static_cast<size_t>(total), false);
  for (int i = 0; i < unlocked; ++i) open[static_cast<size_t>(i)] = true;
  record.Levels = open;
  dir.Write("LevelData.dat", nrbf::WriteLevelData(record));
}

using testing::Click;
using testing::Spot;
using testing::ToWindow;

// The shared screenshot reader with this file's own measures.
struct Png : testing::Png {
  // Mean absolute difference per channel over a region of both pictures, 0..255.
  double Difference(const Png& o, int x0, int y0, int x1, int y1) const {
    // A region outside this picture, or larger than the other one, is as different as can be.
    if (x0 < 0 || y0 < 0 || x1 > w || y1 > h || x1 - x0 > o.w || y1 - y0 > o.h || x1 <= x0 || y1 <= y0) return 255;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) {
          size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c);
          size_t j = (size_t(y - y0) * size_t(o.w) + size_t(x - x0)) * 3 + size_t(c);
          sum += std::abs(int(rgb[i]) - int(o.rgb[j]));
        }
    return sum / (double(x1 - x0) * double(y1 - y0) * 3);
  }
  double Spread() const {  // standard deviation of the grey values: 0 for a blank picture
    double s = 0, s2 = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      double g = (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3.0;
      s += g;
      s2 += g * g;
    }
    double n = double(rgb.size() / 3);
    return std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
  }
};

// The frame in which the object at `path` is first shown (and, for a text, holds something),
// in a headless run of the same clicks: the window runs the very same frames.
uint64_t FirstShown(const std::string& script, const std::string& path, uint64_t limit) {
  TempDir dir;
  WorldOptions wo;
  wo.dataDir = dir.path();
  World w(wo);
  w.log().SetEcho(false);
  if (!BootGame(w, RECESS_CONTENT_DIR)) return 0;
  w.Get<UiModel>();
  w.Get<InputScriptPlayer>().SetScript(ParseInputScript(script, "probe").commands);
  while (w.time().frameCount() < limit) {
    w.Frame();
    SceneObject* o = FindByPath(w, path);
    if (!o || !o->activeInHierarchy()) continue;
    if (auto* t = o->GetComponent<recess::Text>(); t && t->text.empty()) continue;
    return w.time().frameCount();
  }
  return 0;
}

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    // The layout of the bundled UI as the headless model has it, for a fresh profile with
    // every level open.
    UnlockLevels(layoutDir, 15, 15);
    WorldOptions wo;
    wo.dataDir = layoutDir.path();
    World w(wo);
    w.log().SetEcho(false);
    ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
    UiModel& ui = w.Get<UiModel>();
    w.RunFrames(3);
    SceneObject* play = FindByPath(w, "MainParent/MainMenu/PlayButton");
    ASSERT_TRUE(play);
    playAt = ToWindow(*ui.RectOf(*play));
    w.Get<Input>().Click("MainParent/MainMenu/PlayButton");
    w.RunFrames(2);
    total = LevelManger::ins.get() ? LevelManger::ins->TotalLevels : 0;
    ASSERT_GE(total, 5);
    for (int n = 1; n <= total; ++n) {
      SceneObject* b = FindByPath(w, "MainParent/LevelSelection/Grid/" + std::to_string(n));
      ASSERT_TRUE(b) << n;
      auto r = ui.RectOf(*b);
      ASSERT_TRUE(r) << "level " << n << " is shown";
      levelRects.push_back(*r);
    }
    // The play screen's buttons, laid out with their windows shown.
    const std::string gp = "MainParent/GamePlayPanel/";
    for (const char* shown : {"", "Controls", "Main", "Instructions", "Pause"})
      if (SceneObject* o = FindByPath(w, gp + shown)) o->SetActive(true);
    for (const char* name : {"Main/PauseButton", "Instructions/OkButton", "Controls/AttackButton",
                             "Controls/Joystick", "Pause/ResumeButton"}) {
      SceneObject* o = FindByPath(w, gp + name);
      ASSERT_TRUE(o) << name;
      auto r = ui.RectOf(*o);
      ASSERT_TRUE(r) << name;
      at[name] = ToWindow(*r);
    }
  }

  // Menu, level 1, its instructions read and confirmed: the script up to play, and the frame
  // from which the level is played.
  std::string IntoLevelOne(uint64_t& playing) {
    std::string script = Click(10, playAt) + Click(30, ToWindow(levelRects[0]));
    uint64_t text = FirstShown("10 click MainParent/MainMenu/PlayButton\n30 click MainParent/LevelSelection/Grid/1\n",
                               "MainParent/GamePlayPanel/Instructions/Text", 60 * 40);
    EXPECT_GT(text, 0u) << "the instructions of level 1 come up";
    script += Click(text + 30, at["Instructions/OkButton"]);
    playing = text + 40;
    return script;
  }

  // Runs the window for `frames` frames with these window events; returns its output.
  Outcome Window(const TempDir& data, int frames, const std::string& events, const std::string& extra = "") {
    std::ofstream(data.path() / "events.txt") << events;
    return Recess("--no-autoplay --frames " + std::to_string(frames) + " --data-dir " + data.path().string() +
                      " --window-events " + (data.path() / "events.txt").string() + " " + extra,
                  true);
  }

  TempDir layoutDir;
  Spot playAt{};
  std::vector<Rect> levelRects;
  std::map<std::string, Spot> at;
  int total = 0;
};

// The level buttons sit apart, in level order, and a click at the centre of each unlocked one
// starts that level.
TEST_F(WindowSession, EachLevelButtonIsApartAndAClickOnItStartsThatLevel) {
  for (size_t i = 0; i < levelRects.size(); ++i)
    for (size_t j = 0; j < levelRects.size(); ++j)
      if (i != j) {
        EXPECT_FALSE(levelRects[i].Contains(levelRects[j].centre())) << i + 1 << " covers " << j + 1;
      }
  for (size_t i = 1; i < levelRects.size(); ++i) {
    const Rect &a = levelRects[i - 1], &b = levelRects[i];
    EXPECT_TRUE((b.y == a.y && b.x > a.x) || b.y < a.y) << "level " << i + 1 << " follows " << i << " in reading order";
  }

  for (int level : {1, total / 2, total}) {
    SCOPED_TRACE("level " + std::to_string(level));
    TempDir data;
    UnlockLevels(data, total, total);
    Outcome r = Window(data, 140, Click(10, playAt) + Click(30, ToWindow(levelRects[size_t(level - 1)])),
                   "--trace " + (data.path() / "trace.jsonl").string());
    ASSERT_EQ(r.code, 0) << r.output;
    std::string trace = Slurp(data.path() / "trace.jsonl");
    EXPECT_NE(trace.find(R"("event":"scene")"), std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("text":"Loading")"), std::string::npos) << "the click started the loading scene\n" << trace;
    auto prefs = nlohmann::json::parse(data.Read("prefs.json"), nullptr, false);
    ASSERT_FALSE(prefs.is_discarded()) << data.Read("prefs.json");
    EXPECT_NE(prefs.dump().find("\"CurrentLevel\":" + std::to_string(level)), std::string::npos) << prefs.dump();
  }
}

TEST_F(WindowSession, ALockedLevelTakesNoClick) {
  TempDir data;
  UnlockLevels(data, 1);
  Outcome r = Window(data, 80, Click(10, playAt) + Click(30, ToWindow(levelRects[2])),
                 "--trace " + (data.path() / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(Slurp(data.path() / "trace.jsonl").find(R"("text":"Loading")"), std::string::npos);
}

// A press where the pause window lies over the Attack button attacks nothing; the same press
// without the window attacks.
TEST_F(WindowSession, APressOnAttackUnderThePauseWindowAttacksNothing) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    TempDir data;
    uint64_t f = 0;
    std::string events = IntoLevelOne(f);
    if (paused) events += Click(f + 10, at["Main/PauseButton"]);
    events += Click(f + 40, at["Controls/AttackButton"]);
    Outcome r = Window(data, int(f + 60), events, "--record " + (data.path() / "rec.input").string());
    ASSERT_EQ(r.code, 0) << r.output;
    std::string rec = Slurp(data.path() / "rec.input");
    // The Attack button stands for the space key: a click taps it.
    EXPECT_EQ(rec.find(" press space") != std::string::npos, !paused) << rec;
    EXPECT_EQ(rec.find("click") , std::string::npos) << "presses land through the UI model, not as clicks\n" << rec;
  }
}

// A window session, recorded, replays headless into the same trace, frame for frame: menu,
// level 1, walking on the keys, then the stick under one finger and Attack under another.
TEST_F(WindowSession, ARecordedSessionReplaysHeadlessIntoTheSameTrace) {
  TempDir data, replay;
  uint64_t f = 0;
  std::string events = IntoLevelOne(f);
  auto frame = [](uint64_t n) { return std::to_string(n) + " "; };
  events += frame(f + 5) + "key Up down\n" + frame(f + 50) + "key Up up\n";
  // Two fingers at once: the stick dragged to the right, Attack tapped.
  Spot stick = at["Controls/Joystick"], attack = at["Controls/AttackButton"];
  auto finger = [&](uint64_t n, int id, Spot s, int dx, const char* state) {
    return frame(n) + "finger " + std::to_string(id) + " " + std::to_string((s.x + dx) / 1280.0) + " " +
           std::to_string(s.y / 720.0) + " " + state + "\n";
  };
  const uint64_t both = f + 60;
  events += finger(both, 11, stick, 0, "down") + finger(both, 12, attack, 0, "down") +
            finger(both + 1, 11, stick, 60, "move") + finger(both + 1, 12, attack, 0, "up") +
            finger(both + 30, 11, stick, 60, "up");
  const int frames = int(both + 60);
  Outcome r = Window(data, frames, events,
                     "--seed 9 --record " + (data.path() / "rec.input").string() + " --trace " +
                         (data.path() / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::string rec = Slurp(data.path() / "rec.input");
  EXPECT_NE(rec.find("1 window 1280 720"), std::string::npos) << rec;
  EXPECT_NE(rec.find(" press up"), std::string::npos) << rec;
  EXPECT_NE(rec.find(" pointer 1 "), std::string::npos) << "fingers get small ids\n" << rec;
  EXPECT_NE(rec.find(" pointer 2 "), std::string::npos) << rec;

  Outcome h = Recess("--headless --seed 9 --frames " + std::to_string(frames) + " --input " +
                         (data.path() / "rec.input").string() + " --data-dir " + replay.path().string() +
                         " --trace " + (replay.path() / "trace.jsonl").string(),
                     false);
  ASSERT_EQ(h.code, 0) << h.output;
  // The headless runner adds its report of the levels played when it ends; the game's own
  // events must agree line for line.
  auto game = [](const std::string& trace) {
    std::string out;
    std::istringstream in(trace);
    for (std::string l; std::getline(in, l);)
      if (l.find("\"text\":\"report: ") == std::string::npos) out += l + "\n";
    return out;
  };
  std::string a = game(Slurp(data.path() / "trace.jsonl")), b = game(Slurp(replay.path() / "trace.jsonl"));
  EXPECT_NE(a.find("PlayerController: level 1"), std::string::npos) << a;
  EXPECT_EQ(a, b);

  // The replay in a world of our own: the stick moves and Attack is pressed together.
  TempDir third;
  WorldOptions wo;
  wo.dataDir = third.path();
  wo.seed = 9;
  World w(wo);
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  w.Get<UiModel>();
  auto script = LoadInputScript(data.path() / "rec.input");
  ASSERT_EQ(script.error, "");
  w.Get<InputScriptPlayer>().SetScript(script.commands);
  bool stickAndAttack = false;
  while (w.time().frameCount() < both + 3) {
    w.Frame();
    Joystick* j = Joystick::ins.ptr();
    bool moved = j && j->horizontal() > 0.3f;
    bool attackTapped = w.Get<Input>().GetKeyDown("space");
    if (w.time().frameCount() >= both + 1) stickAndAttack |= moved && attackTapped;
  }
  EXPECT_TRUE(stickAndAttack) << "one finger on the stick, the other on Attack\n" << rec;
}

// The play camera turned by a mouse drag on open ground and by a gamepad's right stick (SDL's
// virtual joystick, plugged in and out during the session), the player walked by the left
// stick and attacking with A: all of it recorded, and the recording replays headless into the
// same trace and, in a world of our own, turns the camera and moves the player the same way.
TEST_F(WindowSession, CameraDragsAndAGamepadRecordedReplayHeadlessIntoTheSameTrace) {
  TempDir data, replay;
  uint64_t f = 0;
  std::string events = IntoLevelOne(f);
  auto at = [](uint64_t n) { return std::to_string(n) + " "; };
  events += at(f + 3) + "mouse 700 250 down\n" + at(f + 4) + "mouse 760 240 move\n" + at(f + 5) +
            "mouse 820 230 move\n" + at(f + 6) + "mouse 820 230 up\n";
  events += at(f + 8) + "pad attach\n" + at(f + 12) + "pad axis lefty -30000\n" + at(f + 14) +
            "pad axis rightx 24000\n" + at(f + 40) + "pad axis rightx 0\n" + at(f + 60) + "pad axis lefty 0\n" +
            at(f + 62) + "pad button a down\n" + at(f + 64) + "pad button a up\n" + at(f + 70) + "pad detach\n";
  const int frames = int(f + 80);
  Outcome r = Window(data, frames, events,
                     "--seed 9 --record " + (data.path() / "rec.input").string() + " --trace " +
                         (data.path() / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::string rec = Slurp(data.path() / "rec.input");
  for (const char* line : {" pointer 0 ", " pad connected", " pad axis lefty ", " pad axis rightx ",
                           " pad button a down", " pad button a up", " pad disconnected"})
    EXPECT_NE(rec.find(line), std::string::npos) << line << "\n" << rec << r.output;

  Outcome h = Recess("--headless --seed 9 --frames " + std::to_string(frames) + " --input " +
                         (data.path() / "rec.input").string() + " --data-dir " + replay.path().string() +
                         " --trace " + (replay.path() / "trace.jsonl").string(),
                     false);
  ASSERT_EQ(h.code, 0) << h.output;
  auto game = [](const std::string& trace) {
    std::string out;
    std::istringstream in(trace);
    for (std::string l; std::getline(in, l);)
      if (l.find("\"text\":\"report: ") == std::string::npos) out += l + "\n";
    return out;
  };
  std::string a = game(Slurp(data.path() / "trace.jsonl")), b = game(Slurp(replay.path() / "trace.jsonl"));
  EXPECT_NE(a.find("PlayerController: level 1"), std::string::npos) << a;
  EXPECT_EQ(a, b);

  TempDir third;
  WorldOptions wo;
  wo.dataDir = third.path();
  wo.seed = 9;
  World w(wo);
  w.log().SetEcho(false);
  ASSERT_TRUE(BootGame(w, RECESS_CONTENT_DIR));
  w.Get<UiModel>();
  auto script = LoadInputScript(data.path() / "rec.input");
  ASSERT_EQ(script.error, "");
  w.Get<InputScriptPlayer>().SetScript(script.commands);
  float yaw = 0, dragged = 0, stickTurned = 0;
  Vec3 start{};
  bool attacked = false;
  while (w.time().frameCount() < uint64_t(frames)) {
    w.Frame();
    SceneObject* player = w.FindWithTag("Player");
    ThirdPersonCamera* cam = player ? ThirdPersonCamera::For(w, *player) : nullptr;
    if (!cam) continue;
    const uint64_t n = w.time().frameCount();
    if (n == f + 2) {
      yaw = cam->yaw();
      start = player->position();
    }
    if (n == f + 8) dragged = cam->yaw() - yaw;
    if (n == f + 45) stickTurned = cam->yaw() - yaw - dragged;
    attacked |= w.Get<Input>().GetKeyDown("space");
    if (n == uint64_t(frames) - 1) {
      EXPECT_GT(Distance(player->position(), start), 1) << "the left stick walked";
    }
  }
  EXPECT_NEAR(dragged, 120 * 0.3f * 1280.0f / 1280, 1) << "a drag of 120 pixels at 1280x720";
  EXPECT_GT(stickTurned, 20) << "the right stick turned it";
  EXPECT_TRUE(attacked) << "A attacks";
}

// Screenshots of the menu, the level selection, level 1 in play and the pause window: none
// blank, each unlike the others; the level selection shows level 1's button as it should.
TEST_F(WindowSession, EachScreenIsDrawnAndLooksItsOwn) {
  uint64_t f = 0;
  std::string intoLevel = IntoLevelOne(f);
  struct Shot {
    const char* name;
    int frames;
    std::string events;
  };
  const Shot shots[] = {
      {"menu", 8, ""},
      {"levels", 40, Click(10, playAt)},
      {"play", int(f + 40), intoLevel},
      {"pause", int(f + 40), intoLevel + Click(f + 10, at["Main/PauseButton"])},
  };
  std::vector<Png> pictures;
  for (const Shot& s : shots) {
    TempDir data;
    auto file = data.path() / (std::string(s.name) + ".png");
    Outcome r = Window(data, s.frames, s.events, "--screenshot " + file.string());
    ASSERT_EQ(r.code, 0) << s.name << "\n" << r.output;
    Png png;
    ASSERT_TRUE(png.Load(file)) << s.name;
    EXPECT_GT(png.Spread(), 20) << s.name << " is not blank";
    pictures.push_back(std::move(png));
  }
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_GT(pictures[i].Difference(pictures[j], 0, 0, 1280, 720), 4)
          << shots[i].name << " and " << shots[j].name << " look the same";

  // Level 1's button against the stored picture of it (number, tile, marker).
  Png stored;
  ASSERT_TRUE(stored.Load(std::filesystem::path(__FILE__).parent_path() / "data" / "level_button_1.png"));
  Spot c = ToWindow(levelRects[0]);
  const int x0 = c.x - stored.w / 2, y0 = c.y - stored.h / 2;
  EXPECT_LT(pictures[1].Difference(stored, x0, y0, x0 + stored.w, y0 + stored.h), 10);
  // The other buttons are not level 1's: their pictures differ from it (another number, a lock).
  for (size_t n = 1; n < levelRects.size(); ++n) {
    Spot o = ToWindow(levelRects[n]);
    EXPECT_GT(pictures[1].Difference(stored, o.x - stored.w / 2, o.y - stored.h / 2, o.x + stored.w / 2,
                                     o.y + stored.h / 2),
              10)
        << "level " << n + 1;
  }
}

}  // namespace
}  // namespace recess
