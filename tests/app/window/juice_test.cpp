// The window's celebrations, told by the game's own events: a burst of coins when the cash goes
// up and nothing when it goes down, and confetti for 2 s on a level won, none on a loss.

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_GT(After(j, 0.6f, Juice::Piece::Coin), 0) << "still falling";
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

}  // namespace
}  // namespace recess::window
