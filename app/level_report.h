#pragma once
// What a headless run tells a person: one line per level played ("level 3: won in 31.2 s,
// +210 cash, balance 637") as each one ends, a line for cash spent between levels ("shop:
// -150 cash, balance 72"), and a summary at the end. It watches the game
// from outside, the same whoever plays (the bot, an input script): level starts, the outcome
// events, the time-out offer, the game-over window, deaths.

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess {

struct LevelResult {
  enum class Outcome { Won, Finished, Lost, Left, Unfinished };
  int level = 0;
  Outcome outcome = Outcome::Unfinished;
  std::string cause;     ///< why a level was lost: "time out", "death", "companion died", "car", "failed"
  uint64_t frames = 0;   ///< from the level's start to its end
  int cash = 0;          ///< change of the saved cash during the level
  int balance = 0;       ///< saved cash at the end

  bool won() const { return outcome == Outcome::Won || outcome == Outcome::Finished; }
  /// "level 3: won in 31.2 s, +210 cash, balance 637"
  std::string Line() const;
};

class LevelReport final : public Subsystem {
 public:
  explicit LevelReport(World& world);

  /// Where the per-level lines go besides the log (standard output in the runner).
  void SetOutput(std::ostream* out) { out_ = out; }

  void FrameEnd() override;
  /// Ends the run: a level still being played gets its "unfinished" line.
  void Close();

  const std::vector<LevelResult>& results() const { return results_; }
  /// Levels the saved progress shows as won (the level after each is unlocked), in this run
  /// or an earlier one; they count as won below.
  void SetWonBefore(std::set<int> levels) { wonBefore_ = std::move(levels); }
  /// How many different levels were won (or finished).
  int LevelsWon() const;
  /// The lowest level number from 1 to `total` never won, with why ("time out", "not
  /// reached", ...); 0 when every one was won.
  int FirstNotWon(int total, std::string* why) const;

 private:
  void OnEvent(const EngineEvent& e);
  void Begin(int level);
  void End(LevelResult::Outcome outcome, std::string cause);
  std::string FailCause() const;

  World& world_;
  std::ostream* out_ = nullptr;
  std::vector<LevelResult> results_;
  bool playing_ = false;
  LevelResult current_;
  uint64_t startFrame_ = 0;
  int startCash_ = 0;
  ObjectId controller_{};  ///< the level controller of the level being played
  bool timedOut_ = false;
  int64_t cash_ = 0;  ///< the saved cash as last seen
  std::set<int> wonBefore_;
};

}  // namespace recess
