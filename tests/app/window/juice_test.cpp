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

namespace recess::window {
namespace {

// The camera shakes for 0.2 s when one look finds the player a quarter of the health it had
// down; a lighter hit, a hit on anyone else, a first look or healing leaves it still.
TEST(Juice, AHeavyHitOnThePlayerShakesTheCameraForAFifthOfASecond) {
  auto player = [](float health, float full = 100) {
    Juice::Body b{1, health, {400, 300, 0}, false, {}, {}};  // out of sight: a hit from behind still shakes
    b.player = true;
    b.maxHealth = full;
    return b;
  };
  Juice::Body bully{2, 30, {500, 300, 0}, true, {}, {}};
  bully.maxHealth = 30;
  Juice::Body bullyHit = bully;
  bullyHit.health = 0;
  struct Case {
    const char* what;
    std::vector<std::vector<Juice::Body>> looks;
    bool shakes;
  };
  const Case cases[] = {
      {"a quarter of the health", {{player(100)}, {player(75)}}, true},
      {"more, from half health", {{player(50)}, {player(10)}}, true},
      {"a quarter of a smaller full health", {{player(40, 40)}, {player(30, 40)}}, true},
      {"just under a quarter", {{player(100)}, {player(75.5f)}}, false},
      {"a quarter of what is left", {{player(20)}, {player(15)}}, true},
      {"the game's blow of 6 at full health", {{player(100)}, {player(94)}}, false},
      {"the game's blow of 6 with 24 left", {{player(24)}, {player(18)}}, true},
      {"the game's blow of 6 with 25 left", {{player(25)}, {player(19)}}, false},
      {"small hits, one look each", {{player(100)}, {player(88)}, {player(76)}, {player(64)}}, false},
      {"healing", {{player(40)}, {player(80)}}, false},
      {"the first look", {{player(10)}}, false},
      {"a bully knocked out", {{bully}, {bullyHit}}, false},
      {"a player whose full health is not known", {{player(100, 0)}, {player(10, 0)}}, true},
      {"the one point of a full health of one", {{player(1, 1)}, {player(0, 1)}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Juice j;
    EXPECT_EQ(j.shake(), Vec3{}) << "still before anything";
    for (const auto& look : c.looks) {
      j.Watch(look, kFrame);
      j.Advance(kFrame, {1000, 680, 0}, kScreen);
    }
    if (!c.shakes) {
      for (int f = 0; f < 20; ++f, j.Advance(kFrame, {1000, 680, 0}, kScreen)) EXPECT_EQ(j.shake(), Vec3{});
      continue;
    }
    // It jolts: it moves from picture to picture within the swing, then stops.
    float furthest = 0, early = 0, late = 0;
    int moves = 0;
    Vec3 last = j.shake();
    for (int f = 1; f < 12; ++f) {  // 0.18 s after the hit
      EXPECT_EQ(j.shake().z, 0) << "across the view, never toward it";
      furthest = std::max(furthest, j.shake().Length());
      if (f <= 4) early = std::max(early, j.shake().Length());  // the first 0.07 s
      if (f >= 8) late = std::max(late, j.shake().Length());    // the last 0.07 s
      EXPECT_LE(std::max(std::abs(j.shake().x), std::abs(j.shake().y)), Juice::kShakeMetres * 1.001f);
      j.Advance(kFrame, {1000, 680, 0}, kScreen);
      if (Distance(j.shake(), last) > 1e-3f) ++moves;
      last = j.shake();
    }
    EXPECT_GT(furthest, Juice::kShakeMetres * 0.5f) << "a swing the eye sees";
    EXPECT_GE(moves, 8) << "a shake, not a step aside";
    EXPECT_LT(late, early * 0.6f) << "dying away";
    for (int f = 0; f < 2; ++f) j.Advance(kFrame, {1000, 680, 0}, kScreen);
    EXPECT_EQ(j.shake(), Vec3{}) << "over by 0.22 s";
    j.Advance(1, {1000, 680, 0}, kScreen);
    EXPECT_EQ(j.shake(), Vec3{}) << "and stays over";
  }
}

// The shake follows the game time between pictures, not the wall clock: the same steps give
// the same swing, a picture every two frames lands where every frame's would, a pause (no game
// time) holds it, and a second heavy hit during it starts it again.
TEST(Juice, TheShakeFollowsGameTime) {
  auto hit = [](Juice& j) {
    Juice::Body b{1, 100, {}, true, {}, {}};
    b.player = true;
    b.maxHealth = 100;
    j.Watch({b}, kFrame);
    b.health -= 30;
    j.Watch({b}, kFrame);
    j.Advance(kFrame, {}, kScreen);
  };
  Juice everyFrame, everyOther, paused;
  hit(everyFrame);
  hit(everyOther);
  hit(paused);
  for (int f = 0; f < 4; ++f) everyFrame.Advance(kFrame, {}, kScreen);
  for (int f = 0; f < 2; ++f) everyOther.Advance(2 * kFrame, {}, kScreen);
  EXPECT_LT(Distance(everyFrame.shake(), everyOther.shake()), 1e-4f);
  EXPECT_NE(everyFrame.shake(), Vec3{});
  const Vec3 held = paused.shake();
  for (int f = 0; f < 30; ++f) paused.Advance(0, {}, kScreen);
  EXPECT_EQ(paused.shake(), held) << "no game time, no motion";

  Juice again;
  hit(again);
  for (int f = 0; f < 10; ++f) again.Advance(kFrame, {}, kScreen);
  const Juice::Body before{1, 70, {}, true, {}, {}, true, 100}, after{1, 40, {}, true, {}, {}, true, 100};
  again.Watch({before}, kFrame);
  again.Watch({after}, kFrame);
  again.Advance(kFrame, {}, kScreen);
  Juice fresh;
  hit(fresh);
  EXPECT_EQ(again.shake(), fresh.shake()) << "the second hit shakes from its start";
  for (int f = 0; f < 10; ++f) again.Advance(kFrame, {}, kScreen);
  EXPECT_NE(again.shake(), Vec3{}) << "0.33 s after the first hit, 0.17 s after the second";
}

}  // namespace
}  // namespace recess::window

namespace recess::window {
namespace {

// Confetti rains over the window the win opened (the reward) and over play, but stops the
// moment another window opens over it: the shop opened within 2 s of a win shows none.
TEST(Juice, ConfettiStopsWhenAnotherWindowOpensOverIt) {
  const int reward = 1, shop = 2;
  struct Case {
    const char* what;
    const void* atTheWin;
    const void* after;  ///< on top from 0.5 s on
    bool stillFalling;  ///< at 1.5 s
  };
  const Case cases[] = {
      {"the reward stays on top", &reward, &reward, true},
      {"the reward closes onto the play", &reward, nullptr, true},
      {"the shop opens over the reward", &reward, &shop, false},
      {"a window opens over the play", nullptr, &shop, false},
      {"no window at all", nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Juice j;
    j.Hear(Outcome(LevelOutcome::Up));
    j.Covered(c.atTheWin);
    EXPECT_GT(After(j, 0.5f, Juice::Piece::Confetti), 0);
    int falling = 0;
    for (int f = 0; f < 60; ++f) {
      j.Covered(c.after);
      j.Advance(kFrame, {1000, 680, 0}, kScreen);
      if (f == 0) falling = j.count(Juice::Piece::Confetti);
    }
    EXPECT_EQ(j.count(Juice::Piece::Confetti) > 0, c.stillFalling);
    if (!c.stillFalling) {
      EXPECT_EQ(falling, 0) << "gone the picture the window opened";
    }
  }
  // Late in the rain, with a fifth of it left, the shop still stops it.
  {
    Juice late;
    late.Hear(Outcome(LevelOutcome::Up));
    late.Covered(&reward);
    ASSERT_GT(After(late, 1.6f, Juice::Piece::Confetti), 0);
    late.Covered(&shop);
    EXPECT_EQ(After(late, kFrame, Juice::Piece::Confetti), 0) << "opened 1.6 s into the rain";
  }
  // A later win under the shop rains again.
  Juice j;
  j.Hear(Outcome(LevelOutcome::Up));
  j.Covered(&reward);
  After(j, 0.5f, Juice::Piece::Confetti);
  j.Covered(&shop);
  ASSERT_EQ(After(j, kFrame, Juice::Piece::Confetti), 0);
  j.Hear(Outcome(LevelOutcome::Up));
  EXPECT_GT(After(j, 0.5f, Juice::Piece::Confetti), 0);
  // Coins are not confetti: a burst under a window that opens keeps flying.
  Juice coins;
  coins.Hear(Cash(10));
  coins.Hear(Cash(50));
  coins.Covered(&reward);
  After(coins, kFrame, Juice::Piece::Coin);
  coins.Covered(&shop);
  EXPECT_GT(After(coins, kFrame, Juice::Piece::Coin), 0);
}

}  // namespace
}  // namespace recess::window
