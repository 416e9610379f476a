/*
 * Reads and writes the profile's entries straight through the world's stores, keeping no copy of
 * its own. A change of a balance runs through Added, which limits the sum, then through the
 * setter, which stores it and emits CurrencyChange, and ends with a CashChanged event that carries
 * the reason. The plain setters stop after CurrencyChange, and the level and player numbers emit
 * nothing.
 */
#include "profile/global_handler.h"

#include <algorithm>
#include <limits>

#include "platform/storage/stores.h"
#include "profile/level_run.h"

namespace recess {
namespace {

// Stored amounts are 64-bit; the game's values are 32-bit integers.
int ToInt(int64_t v) {
  // Clamping comes before the narrowing, so a stored 3000000000 reads as 2147483647 instead of
  // wrapping to a negative number.
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SetCurrency(World& w, const std::string& name, int value) {
  Currency(w).Set(name, value);
  w.Emit({EventKind::CurrencyChange, name, value});
}

// The balance after adding `amount`, clamped to what the game's 32-bit values hold; a deduction
// stops at 0 (and leaves a balance already below 0 where it is).
int Added(int current, int64_t amount) {
  int64_t sum = static_cast<int64_t>(current) + amount;
  // With 50 held, -80 sums to -30 and gives min(50, 0) = 0; with -5 held, -3 sums to -8 and gives
  // -5.
  if (amount < 0 && sum < 0) sum = std::min<int64_t>(current, 0);
  return ToInt(sum);
}

}  // namespace

int GlobalHandler::AddSavedCash(World& w, int64_t amount, CashReason why) {
  int value = Added(SavedCash(w), amount);
  SetSavedCash(w, value);
  // Emitted after the store is written, so a listener that reads the balance finds the new one.
  w.Emit(CashChanged{Coins, amount, value, why});
  return value;
}

int GlobalHandler::AddSavedDiamond(World& w, int64_t amount, CashReason why) {
  int value = Added(SavedDiamond(w), amount);
  SetSavedDiamond(w, value);
  w.Emit(CashChanged{Diamonds, amount, value, why});
  return value;
}

int GlobalHandler::SavedCash(World& w) { return ToInt(Currency(w).Get(Coins)); }
void GlobalHandler::SetSavedCash(World& w, int value) { SetCurrency(w, Coins, value); }
int GlobalHandler::SavedDiamond(World& w) { return ToInt(Currency(w).Get(Diamonds)); }
void GlobalHandler::SetSavedDiamond(World& w, int value) { SetCurrency(w, Diamonds, value); }
int GlobalHandler::LevelIndex(World& w) { return ToInt(Prefs(w).GetInt(LevelId)); }
void GlobalHandler::SetLevelIndex(World& w, int value) { Prefs(w).SetInt(LevelId, value); }
int GlobalHandler::PlayerIndex(World& w) { return ToInt(Prefs(w).GetInt(PlayerId)); }
void GlobalHandler::SetPlayerIndex(World& w, int value) { Prefs(w).SetInt(PlayerId, value); }

void GlobalHandler::DialogueEndFun() { world().Emit(ConversationEnded{}); }

int LevelRun::PlayedLevel(World& w) {
  // Playing() is 0 without a controller, and only then does the stored number count.
  if (int level = Playing()) return level;
  int stored = GlobalHandler::LevelIndex(w);
  return stored < 1 ? 1 : stored;
}

}  // namespace recess
