#pragma once
// The monkey (`--monkey SEED`): plays with random input for as long as it is let, through the
// input module only (key presses and releases, taps on the buttons on screen and anywhere,
// the joystick, Escape, the focus, background and foreground), from its own seeded stream,
// and after every frame checks what any player relies on:
//   - a way out: after kStallFrames frames with no event and no change on screen, Escape or
//     one of the buttons on screen leads somewhere (it tries each);
//   - money moves only through a known event, each once: a level's reward (with the level's
//     outcome, inside the level), a cash pick-up, a race win, a purchase (a press of Buy);
//   - a level unlocks only through Next after that level was won;
//   - the objects kept across scenes number the same at every return to the menu;
//   - no line of the trouble list (app/trouble_lines.h) is logged.
// The first broken one stops it with the frame number; every command it gave is kept as an
// input script, so the run can be replayed (`--headless --input FILE --seed S`).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/trouble_lines.h"
#include "platform/core/world.h"

namespace recess {

class Monkey final : public Subsystem {
 public:
  /// Frames with nothing happening after which the monkey looks for a way out.
  static constexpr uint64_t kStallFrames = 600;
  /// Frames it waits for each thing it tries then.
  static constexpr uint64_t kProbeFrames = 90;

  struct Break {
    uint64_t frame = 0;
    std::string what;
  };
  /// What it did and saw, for the report.
  struct Figures {
    uint64_t frames = 0, commands = 0, taps = 0, keys = 0, levelsStarted = 0, levelsWon = 0, levelsLost = 0,
             buyPresses = 0, menuReturns = 0, ads = 0, stalls = 0, backgrounds = 0;
  };

  explicit Monkey(World& world);
  /// Starts playing from its own random stream `seed` (once).
  void Start(uint64_t seed);
  void FrameEnd() override;

  const std::optional<Break>& broken() const { return broken_; }
  const Figures& figures() const { return figures_; }
  uint64_t seed() const { return seed_; }
  /// Every command given, in input-script form, one per line.
  const std::string& script() const { return script_; }

 private:
  void Fail(std::string what);
  void Send(InputCommand c);
  void Key(const std::string& key, bool down);
  void Tap(Vec3 at);
  void Act();
  void TapAButton(bool special);
  /// Buttons a press at their centre reaches now, in drawing order.
  std::vector<SceneObject*> PressableButtons();
  uint64_t ScreenSignature();
  void WatchWayOut();
  void WatchMoney();
  void WatchUnlocks();
  void WatchMenuReturns();
  void OnEvent(const EngineEvent& e);

  World& world_;
  Random random_;
  uint64_t seed_ = 0;
  bool started_ = false;
  std::optional<Break> broken_;
  Figures figures_;
  std::string script_;
  TroubleWatch trouble_;
  size_t troubleSeen_ = 0;

  // What the input holds down.
  std::set<std::string> held_;
  bool stickHeld_ = false;
  uint64_t stickUntil_ = 0;
  Vec3 stick_{};
  bool background_ = false;
  uint64_t foregroundAt_ = 0;
  bool unfocused_ = false;
  uint64_t focusAt_ = 0;
  std::string escapeUp_;  ///< a key to let go of next frame ("escape" after its tap)

  // The way out.
  uint64_t lastEventFrame_ = 0, lastChangeFrame_ = 0, lastSignature_ = 0;
  bool probing_ = false;
  std::vector<std::string> probeNames_;
  std::vector<Vec3> probeAt_;  ///< button centres; the first try is Escape
  size_t probeNext_ = 0;
  uint64_t probeSince_ = 0;

  // Money: changes not explained yet, and what may explain them.
  struct Change {
    uint64_t frame;
    std::string currency;
    int64_t delta;
  };
  enum class Cause { Reward, PickUp, Race, Purchase };
  struct Allowance {
    uint64_t frame;
    Cause cause;
    int64_t amount;  ///< the exact amount; 0: any of the cause's sign
  };
  std::map<std::string, int64_t> balance_;
  std::vector<Change> unexplained_;
  std::vector<Allowance> allowed_;
  std::map<uint64_t, int> cashItems_;  ///< live pick-ups by object, and their values
  std::set<uint64_t> racesFinished_;
  uint64_t buyAppliedFrame_ = 0;   ///< the frame a press of Buy lands in
  uint64_t nextAppliedFrame_ = 0;  ///< the frame a press of Next lands in

  // Levels.
  size_t unlocked_ = 0;
  bool wonThisLevel_ = false;
  bool inLevel_ = false;
  std::string scene_;
  int settle_ = -1;
  std::optional<size_t> persistentAtMenu_;
};

/// Starts the monkey in `world` with its own random stream.
void EnableMonkey(World& world, uint64_t seed);
/// The monkey of `world`, or null.
Monkey* MonkeyOf(World& world);

}  // namespace recess
