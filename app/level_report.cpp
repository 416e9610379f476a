/*
 * Keeps a history of level attempts by combining two sources: currency and outcome events, handled
 * as they arrive, and a look at the level controller and windows at each frame's end. A new
 * controller starts an attempt through Begin, which stores the starting frame and cash; End
 * subtracts these, appends the result and prints its line. Several signals can end the same
 * attempt, and the first one decides, because End clears playing_. LevelsWon and FirstNotWon read
 * only finished attempts, so Close has to come before them for a level still running to count.
 */
#include "app/level_report.h"

#include <algorithm>
#include <cstdio>

#include "level/game_play.h"
#include "profile/global_handler.h"
#include "platform/packages/character.h"
#include "ui/gui_handler.h"
#include "world/car_move.h"

namespace recess {

namespace {

// Frames are 1/60 s of game time whatever the machine; the report counts in them.
std::string Seconds(uint64_t frames) {
  // 1872 frames give "31.2"; even the largest uint64_t count fits the buffer.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(frames) / 60.0);
  return buf;
}

// A missing object, or one without a HealthController, counts as alive.
bool Dead(const SceneObject* o) {
  if (!o) return false;
  auto* h = o->GetComponent<HealthController>();
  return h && h->isDead;
}

}  // namespace

std::string LevelResult::Line() const {
  std::string what;
  switch (outcome) {
    case Outcome::Won: what = "won"; break;
    case Outcome::Finished: what = "finished"; break;
    case Outcome::Lost: what = "lost (" + (cause.empty() ? std::string("failed") : cause) + ")"; break;
    case Outcome::Left: what = "left"; break;
    case Outcome::Unfinished: what = "unfinished"; break;
  }
  // Only zero and gains need the explicit "+", since to_string writes the minus itself.
  return "level " + std::to_string(level) + ": " + what + " in " + Seconds(frames) + " s, " +
         (cash >= 0 ? "+" : "") + std::to_string(cash) + " cash, balance " + std::to_string(balance);
}

LevelReport::LevelReport(World& world) : world_(world), cash_(GlobalHandler::SavedCash(world)) {
  world_.AddEventListener([this](const EngineEvent& e) { OnEvent(e); });
}

void LevelReport::OnEvent(const EngineEvent& e) {
  if (e.kind == EventKind::CurrencyChange && e.text == GlobalHandler::Coins) {
    // With 222 last seen, an event carrying 72 gives -150. cash_ follows changes during levels
    // too, so the next shop line starts from the balance the level left.
    const int64_t change = e.value - cash_;
    cash_ = e.value;
    // Inside a level the level's line counts it; between levels it is the shop.
    if (!playing_ && change != 0) {
      std::string line = std::string("shop: ") + (change > 0 ? "+" : "") + std::to_string(change) +
                         " cash, balance " + std::to_string(e.value);
      world_.log().Write("report: " + line);
      if (out_) *out_ << line << std::endl;
    }
    return;
  }
  if (e.kind != EventKind::LevelOutcome || !playing_) return;
  if (e.outcome == LevelOutcome::Up) End(LevelResult::Outcome::Won, "");
  else End(LevelResult::Outcome::Lost, FailCause());
}

// The fail screen does not say why; what the level shows at that moment does.
std::string LevelReport::FailCause() const {
  // The checks run in order of precedence: a player who dies after the time-out offer has appeared
  // is still reported as "time out".
  if (timedOut_) return "time out";
  GamePlay* gp = GamePlay::ins.ptr();
  if (gp && Dead(gp->ActivePlayer())) return "death";
  for (SceneObject* c : world_.FindAllWithTag("CompanionAI"))
    if (Dead(c)) return "companion died";
  // A street car that stopped while still switched on reached its zone before the player.
  for (CarMove* car : world_.FindComponents<CarMove>())
    if (car->enabled() && !car->isMoving()) return "car";
  return "failed";
}

void LevelReport::Begin(int level) {
  playing_ = true;
  timedOut_ = false;
  current_ = LevelResult{};
  current_.level = level;
  startFrame_ = world_.time().frameCount();
  startCash_ = GlobalHandler::SavedCash(world_);
}

void LevelReport::End(LevelResult::Outcome outcome, std::string cause) {
  // A controller that disappears after a win or loss must not add a second result for that
  // attempt.
  if (!playing_) return;
  playing_ = false;
  current_.outcome = outcome;
  current_.cause = std::move(cause);
  current_.frames = world_.time().frameCount() - startFrame_;
  current_.balance = GlobalHandler::SavedCash(world_);
  current_.cash = current_.balance - startCash_;
  results_.push_back(current_);
  std::string line = current_.Line();
  world_.log().Write("report: " + line);
  if (out_) *out_ << line << std::endl;
}

void LevelReport::FrameEnd() {
  GamePlay* gp = GamePlay::ins.ptr();
  ObjectId now = gp ? gp->gameObject().id() : ObjectId{};
  // The old attempt has to end before Begin overwrites current_ and the starting values. Without a
  // controller the id is the default one, so nothing starts until a level appears.
  if (now != controller_) {
    // The level scene went away (Home, a restart) before the level ended.
    if (playing_) End(LevelResult::Outcome::Left, "");
    controller_ = now;
    if (gp) Begin(gp->levelIndex);
  }
  if (!playing_) return;
  GUIHandler* gui = GUIHandler::ins.ptr();
  if (!gui) return;
  // Stays set until the next Begin, so the cause survives the window closing before the loss event
  // arrives.
  if (IsOpen(gui->gamePlayUI.winWatchVideo)) timedOut_ = true;
  // The last painting ends the game on its own window, without a level-up.
  if (IsOpen(gui->gamePlayUI.winGameOver)) End(LevelResult::Outcome::Finished, "");
}

void LevelReport::Close() {
  if (playing_) End(LevelResult::Outcome::Unfinished, "");
}

int LevelReport::LevelsWon() const {
  std::set<int> won = wonBefore_;
  // The set counts replays once: levels 1 and 2 won before, 2 and 3 now, make three.
  for (auto& r : results_)
    if (r.won()) won.insert(r.level);
  return static_cast<int>(won.size());
}

// A win in any attempt settles a level; otherwise the latest attempt supplies the reason, so a
// death followed by leaving reads "left before its end". `why` may be null and is untouched when 0
// is returned.
int LevelReport::FirstNotWon(int total, std::string* why) const {
  for (int level = 1; level <= total; ++level) {
    const LevelResult* last = nullptr;
    bool won = wonBefore_.count(level) > 0;
    for (auto& r : results_) {
      if (r.level != level) continue;
      won = won || r.won();
      last = &r;
    }
    if (won) continue;
    if (why) {
      if (!last) *why = "not reached";
      else if (last->outcome == LevelResult::Outcome::Lost) *why = last->cause;
      else if (last->outcome == LevelResult::Outcome::Left) *why = "left before its end";
      else *why = "not finished";
    }
    return level;
  }
  return 0;
}

}  // namespace recess
