// The app's life on a phone, driven through SDL's event queue in the real window under Xvfb:
// going to the background and coming back, low memory, and a GL context taken away.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/window/png_image.h"
#include "tests/app/window/walk.h"
#include "tests/app/window/window_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::TempDir;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Mean absolute difference per channel of two pictures of one size, 0..255.
double Difference(const testing::Png& a, const testing::Png& b) {
  if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return sum / double(a.rgb.size());
}

bool Near(const testing::Png& p, int x, int y, Color c) {
  const auto got = p.at(x, y);
  return std::abs(got[0] - int(c.r * 255)) < 40 && std::abs(got[1] - int(c.g * 255)) < 40 &&
         std::abs(got[2] - int(c.b * 255)) < 40;
}

class WindowLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    // The clicks into level 1 and the frame from which it is played, from a headless walk.
    ASSERT_TRUE(walk.ui);
    const std::string gp = "MainParent/GamePlayPanel/";
    ASSERT_TRUE(walk.ClickUntil("MainParent/MainMenu/PlayButton", "MainParent/LevelSelection/Grid/1"));
    loadingFrom = walk.w.time().frameCount() + 1;
    ASSERT_TRUE(walk.ClickUntil("MainParent/LevelSelection/Grid/1", gp + "Instructions/OkButton"));
    ASSERT_TRUE(walk.ClickUntil(gp + "Instructions/OkButton", gp + "Controls/AttackButton"));
    playing = walk.w.time().frameCount();
    walk.ui->Build();
    auto r = walk.ui->RectOf(*FindByPath(walk.w, gp + "Pause/ResumeButton"));
    if (!r) {  // the pause window is closed now; its button's place is the same when it opens
      FindByPath(walk.w, gp + "Pause")->SetActive(true);
      walk.ui->Build();
      r = walk.ui->RectOf(*FindByPath(walk.w, gp + "Pause/ResumeButton"));
      FindByPath(walk.w, gp + "Pause")->SetActive(false);
    }
    ASSERT_TRUE(r);
    resume = walk.Pixels(*r);
    resumeColor = FindByPath(walk.w, gp + "Pause/ResumeButton")->GetComponent<Image>()->color;
  }

  // The window for `frames` frames: the clicks as an input script, `events` as SDL events.
  testing::Outcome Window(const TempDir& data, uint64_t frames, const std::string& clicks, const std::string& events,
                          const std::string& extra = "") {
    recess::testing::WriteProgress(data, recess::testing::Progress(recess::testing::kBundledLevels, 1));
    std::ofstream(data.path() / "clicks.input") << clicks;
    std::ofstream(data.path() / "events.txt") << events;
    return testing::RunShell(testing::WindowCommand("--no-autoplay --frames " + std::to_string(frames) +
                                                    " --data-dir " + data.path().string() + " --input " +
                                                    (data.path() / "clicks.input").string() + " --window-events " +
                                                    (data.path() / "events.txt").string() + " " + extra));
  }
  // The session recorded in `data` ("rec.input", "trace.jsonl", seed 3), replayed headless,
  // gives the same trace but for the level report's lines.
  void ExpectTheSameGameHeadless(const TempDir& data, uint64_t frames) {
    TempDir replay;
    auto h = testing::RunShell("ASAN_OPTIONS=detect_leaks=0 " +
                               testing::RecessCommand("--headless --seed 3 --frames " + std::to_string(frames) +
                                                      " --input " + (data.path() / "rec.input").string() +
                                                      " --data-dir " + replay.path().string() + " --trace " +
                                                      (replay.path() / "trace.jsonl").string()));
    ASSERT_EQ(h.code, 0) << h.output;
    auto game = [](const std::string& trace) {
      std::string out;
      std::istringstream in(trace);
      for (std::string l; std::getline(in, l);)
        if (l.find("\"text\":\"report: ") == std::string::npos) out += l + "\n";
      return out;
    };
    const std::string a = game(Slurp(data.path() / "trace.jsonl")), b = game(Slurp(replay.path() / "trace.jsonl"));
    EXPECT_NE(a.find("PlayerController: level 1"), std::string::npos) << a;
    EXPECT_EQ(a, b) << "the window's lifecycle events are in the recording at their frames";
  }
  bool PauseWindowShown(const testing::Png& p) const {
    return Near(p, int(resume.x0 + resume.w() * 0.1f), int((resume.y0 + resume.y1) / 2), resumeColor);
  }

  WalkedGame walk{1280, 720};
  uint64_t playing = 0, loadingFrom = 0;
  Box resume{};
  Color resumeColor;
};

std::string At(uint64_t frame, const std::string& what) { return std::to_string(frame) + " " + what + "\n"; }

// Three trips away during play, the player resuming after the first two: each pauses the level
// and the sound, each return leaves the pause window up, and the whole session, recorded with
// its trips, replays headless into the same game.
TEST_F(WindowLifecycle, TripsToTheBackgroundPauseTheLevelAndTheSoundEachTime) {
  TempDir data;
  std::string clicks = walk.script, events;
  const uint64_t start = playing + 10;
  for (int k = 0; k < 3; ++k) {
    const uint64_t f = start + uint64_t(k) * 60;
    events += At(f, "app background") + At(f + 15, "app foreground");
    if (k < 2) clicks += At(f + 30, "click MainParent/GamePlayPanel/Pause/ResumeButton");
  }
  const uint64_t frames = start + 180;
  auto shot = data.path() / "end.png";
  auto r = Window(data, frames, clicks, events,
                  "--seed 3 --screenshot " + shot.string() + " --record " + (data.path() / "rec.input").string() +
                      " --trace " + (data.path() / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(Count(r.output, "the application went to the background; the level is paused"), 3u) << r.output;
  EXPECT_EQ(Count(r.output, "recess: sound paused while the app is away"), 3u) << r.output;
  EXPECT_EQ(Count(r.output, "recess: sound resumed"), 3u) << r.output;
  testing::Png end;
  ASSERT_TRUE(end.Load(shot));
  EXPECT_TRUE(PauseWindowShown(end)) << "back from the last trip, the pause window waits for the player";

  const std::string rec = Slurp(data.path() / "rec.input");
  EXPECT_EQ(Count(rec, " background\n"), 3u) << rec;
  EXPECT_EQ(Count(rec, " foreground\n"), 3u) << rec;
  ExpectTheSameGameHeadless(data, frames);
}

// The player turns to another window during play: the level pauses, as Escape would pause
// it, and stays paused once the window has the focus again; the recording holds the focus
// changes, and replayed headless it is the same game.
TEST_F(WindowLifecycle, LosingTheFocusPausesTheLevel) {
  TempDir data;
  const uint64_t f = playing + 10, frames = f + 60;
  auto shot = data.path() / "end.png";
  auto r = Window(data, frames, walk.script, At(f, "focus lost") + At(f + 20, "focus gained"),
                  "--seed 3 --screenshot " + shot.string() + " --record " + (data.path() / "rec.input").string() +
                      " --trace " + (data.path() / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(Count(r.output, "the window lost the focus; the level is paused"), 1u) << r.output;
  testing::Png end;
  ASSERT_TRUE(end.Load(shot));
  EXPECT_TRUE(PauseWindowShown(end)) << "with the focus back, the pause window waits for the player";
  const std::string rec = Slurp(data.path() / "rec.input");
  EXPECT_EQ(Count(rec, " focus lost\n"), 1u) << rec;
  ExpectTheSameGameHeadless(data, frames);
}

// Away while the level loads: nothing to pause yet; back again, the level comes up as always,
// its instructions waiting for the player.
TEST_F(WindowLifecycle, ATripDuringTheSceneLoadLosesNothing) {
  TempDir data;
  const std::string intoLevel = walk.script.substr(0, walk.script.find("Instructions/OkButton"));
  const std::string clicks = intoLevel.substr(0, intoLevel.rfind('\n') + 1);
  auto r = Window(data, playing, clicks, At(loadingFrom + 2, "app background") + At(loadingFrom + 40, "app foreground"),
                  "--trace " + (data.path() / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(Count(r.output, "the level is paused"), 0u) << r.output;
  EXPECT_EQ(Count(r.output, "recess: sound resumed"), 1u) << r.output;
  const std::string trace = Slurp(data.path() / "trace.jsonl");
  EXPECT_NE(trace.find(R"("text":"Loading")"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("text":"School")"), std::string::npos) << "the level's scene came\n" << trace;
}

// A low-memory warning in the menu, then the way into level 1: the scenes are built from their
// files again and the game is the same; a GL context taken away and made anew draws the same
// picture as one never lost.
TEST_F(WindowLifecycle, LowMemoryAndALostContextChangeNothingThePlayerSees) {
  TempDir plain, squeezed, lost;
  const std::string clicks = walk.script;
  const uint64_t frames = playing + 20;
  auto run = [&](const TempDir& d, const std::string& events) {
    auto r = Window(d, frames, clicks, events,
                    "--seed 5 --screenshot " + (d.path() / "shot.png").string() + " --trace " +
                        (d.path() / "trace.jsonl").string());
    EXPECT_EQ(r.code, 0) << r.output;
    return r.output;
  };
  run(plain, "");
  const std::string low = run(squeezed, At(5, "app lowmemory"));
  EXPECT_NE(low.find("recess: the system is low on memory; dropped"), std::string::npos) << low;
  EXPECT_EQ(low.find("dropped 0 kept"), std::string::npos) << "the scene documents went\n" << low;
  const std::string gone = run(lost, At(playing + 4, "app contextlost"));
  EXPECT_EQ(Count(gone, "recess: the GL context was lost"), 1u) << gone;

  EXPECT_EQ(Slurp(squeezed.path() / "trace.jsonl"), Slurp(plain.path() / "trace.jsonl"));
  testing::Png a, b, c;
  ASSERT_TRUE(a.Load(plain.path() / "shot.png"));
  ASSERT_TRUE(b.Load(squeezed.path() / "shot.png"));
  ASSERT_TRUE(c.Load(lost.path() / "shot.png"));
  EXPECT_LT(Difference(b, a), 0.5) << "low memory";
  EXPECT_LT(Difference(c, a), 0.5) << "a new context";
}

}  // namespace
}  // namespace recess
