// The window's celebrations, told by the game's own events: a burst of coins when the cash goes
// up and nothing when it goes down, confetti for 2 s on a level won, none on a loss, and sparks
// where a body in sight was hit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/window/juice.h"

namespace recess::window {
namespace {

constexpr float kFrame = 1.0f / 60;
const Rect kScreen{0, 0, 1280, 720};

EngineEvent Cash(int64_t amount) { return {EventKind::CurrencyChange, "coins", amount}; }
EngineEvent Outcome(LevelOutcome o) {
  EngineEvent e{EventKind::LevelOutcome, "", 3};
  e.outcome = o;
  return e;
}

// Runs `seconds` of frames and says how many pieces of `kind` are in flight then.
int After(Juice& j, float seconds, Juice::Piece::Kind kind) {
  for (int i = 0; i < int(seconds / kFrame + 0.5f); ++i) j.Advance(kFrame, {1000, 680, 0}, kScreen);
  return j.count(kind);
}

TEST(Juice, CoinsBurstFromTheCounterWhenTheCashGoesUp) {
  struct Case {
    const char* what;
    std::vector<EngineEvent> told;
    int bursts;
  };
  const Case cases[] = {
      {"the first amount is where it starts", {Cash(100)}, 0},
      {"a pick-up", {Cash(100), Cash(130)}, 1},
      {"two gains in one frame", {Cash(100), Cash(130), Cash(180)}, 2},
      {"a purchase", {Cash(300), Cash(150)}, 0},
      {"an amount told again unchanged", {Cash(300), Cash(300)}, 0},
      {"diamonds", {{EventKind::CurrencyChange, "diamonds", 1}, {EventKind::CurrencyChange, "diamonds", 5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Juice j;
    for (const EngineEvent& e : c.told) j.Hear(e);
    EXPECT_EQ(After(j, kFrame, Juice::Piece::Coin), c.bursts * Juice::kCoinsPerBurst);
    if (c.bursts == 0) continue;
    const Juice::Piece& first = j.pieces().front();
    EXPECT_NEAR(first.y, 680, 20) << "from the counter";
    const float startFall = j.pieces().front().vy;
    EXPECT_GT(After(j, 0.6f, Juice::Piece::Coin), 0) << "still falling";
    EXPECT_LT(j.pieces().front().vy, startFall - 300) << "falling faster under their weight";
    EXPECT_EQ(After(j, 0.3f, Juice::Piece::Coin), 0) << "gone within a second";
  }
}

TEST(Juice, ConfettiRainsForTwoSecondsOnAWinOnly) {
  Juice won;
  won.Hear(Outcome(LevelOutcome::Up));
  EXPECT_GT(After(won, 0.5f, Juice::Piece::Confetti), 0);
  EXPECT_GT(After(won, 1.4f, Juice::Piece::Confetti), 0) << "still falling at 1.9 s";
  EXPECT_EQ(After(won, 0.15f, Juice::Piece::Confetti), 0) << "over after 2 s";
  EXPECT_EQ(After(won, 3, Juice::Piece::Confetti), 0) << "and does not come back by itself";

  Juice lost;
  lost.Hear(Outcome(LevelOutcome::Fail));
  EXPECT_EQ(After(lost, 0.5f, Juice::Piece::Confetti), 0);
  EXPECT_EQ(lost.count(Juice::Piece::Coin), 0);
}

// Confetti falls from above the screen across its whole width, in several colours.
TEST(Juice, ConfettiComesFromAcrossTheTop) {
  Juice j;
  j.Hear(Outcome(LevelOutcome::Up));
  After(j, 1, Juice::Piece::Confetti);
  float left = kScreen.w, right = 0;
  for (const auto& p : j.pieces()) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
  }
  EXPECT_LT(left, kScreen.w * 0.2f);
  EXPECT_GT(right, kScreen.w * 0.8f);
  std::vector<Color> colours;
  for (const auto& p : j.pieces())
    if (std::find(colours.begin(), colours.end(), p.color) == colours.end()) colours.push_back(p.color);
  EXPECT_GE(colours.size(), 3u) << "in several colours";
}

// Sparks fly for 0.3 s where a body in sight lost health since the last look; a first look, a
// body healing or one the camera does not see gets none.
TEST(Juice, SparksFlyWhereABodyWasHit) {
  using Body = Juice::Body;
  const Vec3 chest{400, 300, 0};
  struct Case {
    const char* what;
    std::vector<std::vector<Body>> looks;
    int hits;
  };
  const Case cases[] = {
      {"first look", {{Body{1, 80, chest, true, {}, {}}}}, 0},
      {"a hit", {{Body{1, 80, chest, true, {}, {}}}, {Body{1, 70, chest, true, {}, {}}}}, 1},
      {"two bodies hit", {{Body{1, 80, chest, true, {}, {}}, Body{2, 50, chest, true, {}, {}}}, {Body{1, 70, chest, true, {}, {}}, Body{2, 40, chest, true, {}, {}}}}, 2},
      {"healing", {{Body{1, 70, chest, true, {}, {}}}, {Body{1, 71, chest, true, {}, {}}}}, 0},
      {"unhurt", {{Body{1, 70, chest, true, {}, {}}}, {Body{1, 70, chest, true, {}, {}}}}, 0},
      {"hit out of sight", {{Body{1, 80, chest, false, {}, {}}}, {Body{1, 70, chest, false, {}, {}}}}, 0},
      {"gone and back: a first look again", {{Body{1, 80, chest, true, {}, {}}}, {}, {Body{1, 60, chest, true, {}, {}}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Juice j;
    for (const auto& look : c.looks) j.Watch(look);
    EXPECT_EQ(After(j, kFrame, Juice::Piece::Spark), c.hits * Juice::kSparksPerHit);
    if (c.hits == 0) continue;
    for (const auto& p : j.pieces()) EXPECT_LT(std::hypot(p.x - chest.x, p.y - chest.y), 20) << "from the body hit";
    EXPECT_GT(After(j, 0.2f, Juice::Piece::Spark), 0);
    EXPECT_EQ(After(j, 0.1f, Juice::Piece::Spark), 0) << "gone after 0.3 s";
  }
}

// Dust at the feet of a body in sight that runs, a puff every 0.1 s; a walk, a stand, a body put
// somewhere in one go (a level's start) or one out of sight kicks up none.
TEST(Juice, DustRisesWhileRunning) {
  struct Case {
    const char* what;
    float metresPerSecond;
    bool inSight;
    int puffsInHalfASecond;
  };
  const Case cases[] = {
      {"a run", 6, true, 5}, {"a walk", 3, true, 0}, {"standing", 0, true, 0},
      {"put elsewhere", 600, true, 0}, {"running out of sight", 6, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Juice j;
    int puffs = 0;
    for (int frame = 0; frame <= 30; ++frame) {
      Juice::Body b{7, 100, {400, 300, 0}, c.inSight, {c.metresPerSecond * kFrame * float(frame), 0, 0}, {400, 200, 0}};
      const int before = j.count(Juice::Piece::Dust);
      j.Watch({b}, kFrame);
      j.Advance(kFrame, {1000, 680, 0}, kScreen);
      if (j.count(Juice::Piece::Dust) > before) ++puffs;
    }
    EXPECT_EQ(puffs, c.puffsInHalfASecond);
    for (const auto& p : j.pieces()) EXPECT_NEAR(p.y, 200, 30) << "at the feet";
  }
}

}  // namespace
}  // namespace recess::window
