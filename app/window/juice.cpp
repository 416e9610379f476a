#include "app/window/juice.h"

#include <algorithm>
#include <cmath>

namespace recess::window {

namespace {
constexpr float kGravity = 900;  // UI units per second squared
constexpr float kPi = 3.14159265f;
}  // namespace

void Juice::Hear(const EngineEvent& e) {
  if (e.kind == EventKind::CurrencyChange && e.text == "coins") {
    if (coins_ >= 0 && e.value > coins_) ++burstsDue_;
    coins_ = e.value;
  } else if (e.kind == EventKind::LevelOutcome && e.outcome == LevelOutcome::Up) {
    confettiDue_ = true;
  }
}

float Juice::Random() {
  seed_ = seed_ * 1664525u + 1013904223u;
  return float(seed_ >> 8) / float(1u << 24);
}

int Juice::count(Piece::Kind k) const {
  return int(std::count_if(pieces_.begin(), pieces_.end(), [k](const Piece& p) { return p.kind == k; }));
}

void Juice::Advance(float dt, Vec3 coinsFrom, const Rect& screen) {
  for (; burstsDue_ > 0; --burstsDue_)
    for (int i = 0; i < kCoinsPerBurst; ++i) {
      // Up and out in a fan, then down under their weight.
      const float a = kPi * (0.15f + 0.7f * Random()), speed = 250 + 250 * Random();
      pieces_.push_back({Piece::Coin, coinsFrom.x, coinsFrom.y, std::cos(a) * speed, -std::sin(a) * speed * 0.6f, 0,
                         kCoinSeconds, 0, Color{1, 0.82f, 0.2f, 1}});
    }
  for (Vec3 at : hitsDue_)
    for (int i = 0; i < kSparksPerHit; ++i) {
      const float a = 2 * kPi * (float(i) + Random()) / kSparksPerHit, speed = 220 + 180 * Random();
      pieces_.push_back({Piece::Spark, at.x, at.y, std::cos(a) * speed, std::sin(a) * speed, 0, kSparkSeconds, a,
                         Color{1, 0.9f, 0.45f, 1}});
    }
  hitsDue_.clear();
  for (Vec3 at : dustDue_)
    for (int i = 0; i < 3; ++i)
      pieces_.push_back({Piece::Dust, at.x + (Random() - 0.5f) * 24, at.y, (Random() - 0.5f) * 40, 20 + 30 * Random(), 0,
                         kDustSeconds, 0, Color{0.78f, 0.72f, 0.62f, 0.7f}});
  dustDue_.clear();
  if (confettiDue_) {
    confettiDue_ = false;
    confettiLeft_ = kConfettiSeconds;
    confettiUnder_ = top_;
  }
  // The rain keeps falling for its 2 s; each piece lives until the rain ends.
  if (confettiLeft_ > 0) {
    const Color colours[] = {{1, 0.35f, 0.35f, 1}, {0.35f, 0.8f, 1, 1}, {1, 0.85f, 0.25f, 1}, {0.5f, 0.9f, 0.4f, 1},
                             {0.85f, 0.45f, 1, 1}};
    const int want = int(std::ceil(kConfettiPieces * std::min(dt, confettiLeft_) / kConfettiSeconds));
    for (int i = 0; i < want; ++i)
      pieces_.push_back({Piece::Confetti, screen.x + screen.w * Random(), screen.y + screen.h + 10, (Random() - 0.5f) * 80,
                         -(120 + 160 * Random()), 0, confettiLeft_, kPi * 2 * Random(), colours[int(Random() * 5) % 5]});
    confettiLeft_ = std::max(0.0f, confettiLeft_ - dt);
  }
  // A new heavy hit starts the shake again from its full swing.
  shakeAge_ = shakeDue_ ? 0 : std::min(kShakeSeconds, shakeAge_ + dt);
  shakeDue_ = false;
  for (Piece& p : pieces_) {
    p.age += dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    if (p.kind == Piece::Coin) p.vy -= kGravity * dt;
    if (p.kind != Piece::Spark) p.spin += dt * 6;
  }
  std::erase_if(pieces_, [](const Piece& p) { return p.age >= p.life; });
}

void Juice::Covered(const void* top) {
  top_ = top;
  // Every piece lives until the rain ends, so with the rain over there is nothing to stop.
  if (confettiLeft_ <= 0 || !top || top == confettiUnder_) return;
  confettiLeft_ = 0;
  std::erase_if(pieces_, [](const Piece& p) { return p.kind == Piece::Confetti; });
}

Vec3 Juice::shake() const {
  if (shakeAge_ >= kShakeSeconds) return {};
  // Two sways at unrelated rates, so it jolts rather than circles, shrinking to nothing.
  const float t = shakeAge_, left = 1 - t / kShakeSeconds;
  return Vec3{std::sin(t * 2 * kPi * 23), std::sin(t * 2 * kPi * 17 + 1.3f), 0} * (kShakeMetres * left);
}

}  // namespace recess::window

namespace recess::window {

void Juice::Watch(const std::vector<Body>& bodies, float dt) {
  std::unordered_map<uint64_t, Seen> now;
  for (const Body& b : bodies) {
    Seen& s = now[b.key];
    s.health = b.health;
    s.where = b.where;
    auto was = seen_.find(b.key);
    if (was == seen_.end()) continue;
    if (b.health < was->second.health && b.inSight) hitsDue_.push_back(b.at);
    if (b.player && b.health < was->second.health && was->second.health - b.health >= kShakingHit * was->second.health)
      shakeDue_ = true;
    // Running: a puff at the feet now and then; a walk or a stand kicks up nothing.
    const Vec3 d = b.where - was->second.where;
    // Faster than anyone runs is a body put somewhere (a level's start), not a run.
    const float speed = dt > 0 ? std::sqrt(d.x * d.x + d.z * d.z) / dt : 0;
    const bool running = speed >= kRunningSpeed && speed < 20;
    s.sinceDust = running ? was->second.sinceDust + dt : kDustEvery;
    if (running && b.inSight && s.sinceDust >= kDustEvery) {
      s.sinceDust = 0;
      dustDue_.push_back(b.feet);
    }
  }
  seen_ = std::move(now);
}

}  // namespace recess::window
