#pragma once
// The window's small celebrations, drawn over the UI from what the game tells: a burst of coins
// from the cash counter whenever the cash goes up (a pick-up, a race, a reward), confetti for
// 2 s when a level is won, sparks for 0.3 s where a body lost health (a landed hit), dust
// kicked up at the feet of whoever runs, and a 0.2 s shake of the camera when one hit takes a
// quarter of the health the player has. Only the window keeps them; nothing here touches the game, so a run
// draws the same game with them or without. They move by the game time that passes between two
// pictures, never by the wall clock, so the same frames show the same effects.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/math.h"
#include "platform/ui/layout.h"

namespace recess::window {

class Juice {
 public:
  /// One piece in flight, in UI units (x right, y up from the bottom-left corner).
  struct Piece {
    enum Kind : uint8_t { Coin, Confetti, Spark, Dust } kind = Coin;
    float x = 0, y = 0, vx = 0, vy = 0;
    float age = 0, life = 0;
    float spin = 0;  ///< radians
    Color color;
  };
  static constexpr float kConfettiSeconds = 2;
  static constexpr float kCoinSeconds = 0.8f;
  static constexpr int kCoinsPerBurst = 12;
  static constexpr int kConfettiPieces = 90;
  static constexpr float kSparkSeconds = 0.3f;
  static constexpr int kSparksPerHit = 10;
  /// Faster than a walk (3 m/s), as fast as a run (6 m/s) after its start.
  static constexpr float kRunningSpeed = 4.5f;
  static constexpr float kDustSeconds = 0.5f;
  static constexpr float kDustEvery = 0.1f;  ///< seconds between puffs of one runner
  static constexpr float kShakeSeconds = 0.2f;
  static constexpr float kShakeMetres = 0.12f;  ///< the camera's largest swing to either side and up or down, at the hit
  /// The part of the player's full health one hit must take to shake the camera.
  static constexpr float kShakingHit = 0.25f;

  /// A body that can be hit, as seen this frame: who (any stable key), its health, and where on
  /// the screen its chest is (UI units), or not `inSight` when the camera does not see it.
  struct Body {
    uint64_t key = 0;
    float health = 0;
    Vec3 at;
    bool inSight = false;
    Vec3 where;  ///< in the world, metres: how fast it goes from one look to the next
    Vec3 feet;   ///< on the screen, UI units
    bool player = false;  ///< the one whose hits shake the camera
    float maxHealth = 0;  ///< its full health
  };

  /// Takes what the game tells: a rise of "coins" asks for a burst, a level won for confetti.
  /// The first amount heard of a currency is where it starts, not a rise.
  void Hear(const EngineEvent& e);
  /// Moves every piece `dt` seconds on; new bursts start at `coinsFrom`, confetti across the
  /// top of `screen`.
  void Advance(float dt, Vec3 coinsFrom, const Rect& screen);
  /// Compares the bodies' health with the last look: each one that lost some and is in sight
  /// gets its sparks (they fly at the next Advance). A body seen for the first time, or healing,
  /// gets none; a body no longer in the list is forgotten. The player losing a quarter or more of
  /// the health it had at the last look, in sight or not, shakes the camera: the game's blows are
  /// small beside a full health, so the shake comes as health runs low, when a hit matters.
  void Watch(const std::vector<Body>& bodies, float dt = 0);
  const std::vector<Piece>& pieces() const { return pieces_; }
  /// Which window lies on top this picture (its backdrop covers the whole screen), any stable
  /// key, or null for none: confetti that began under one window stops at once when another
  /// opens over it (the shop opened right after a win), so nothing rains on a later screen.
  void Covered(const void* top);
  /// Where the camera stands off its place this picture, in its own frame (x right, y up),
  /// metres: a quick swing dying away over 0.2 s after a heavy hit on the player, else zero.
  Vec3 shake() const;
  int count(Piece::Kind k) const;

 private:
  float Random();  ///< 0..1, the window's own sequence: the game's random numbers stay untouched

  std::vector<Piece> pieces_;
  struct Seen {
    float health = 0;
    Vec3 where;
    float sinceDust = 0;
  };
  std::unordered_map<uint64_t, Seen> seen_;
  std::vector<Vec3> hitsDue_, dustDue_;
  int64_t coins_ = -1;  ///< the last cash amount heard; -1 before the first
  int burstsDue_ = 0;
  bool confettiDue_ = false;
  float confettiLeft_ = 0;
  const void* top_ = nullptr;            ///< the window on top, as last told
  const void* confettiUnder_ = nullptr;  ///< the window on top when the confetti began
  bool shakeDue_ = false;
  float shakeAge_ = kShakeSeconds;  ///< game seconds since the last heavy hit; the shake is over at kShakeSeconds
  uint32_t seed_ = 12345;
};

}  // namespace recess::window
