/*
 * Reads and writes the saved coins, diamonds, level and player numbers, narrowing stored 64-bit
 * amounts to int. Currency writes also emit a CurrencyChange event; level and player writes do
 * not. Both DialogueEndFun versions raise the shared flag that the level controller consumes on
 * its next frame.
 */
#include "level/global_handler.h"

#include <algorithm>
#include <limits>

#include "level/game_play.h"
#include "platform/storage/stores.h"

namespace recess {
namespace {

// Stored amounts are 64-bit; the game's values are 32-bit integers.
int ToInt(int64_t v) {
  // Clamped rather than truncated: a stored 3,000,000,000 reads as 2,147,483,647 instead of
  // wrapping to a negative amount.
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SetCurrency(World& w, const std::string& name, int value) {
  Currency(w).Set(name, value);
  w.Emit({EventKind::CurrencyChange, name, value});
}

}  // namespace

int GlobalHandler::SavedCash(World& w) { return ToInt(Currency(w).Get(Coins)); }
void GlobalHandler::SetSavedCash(World& w, int value) { SetCurrency(w, Coins, value); }
int GlobalHandler::SavedDiamond(World& w) { return ToInt(Currency(w).Get(Diamonds)); }
void GlobalHandler::SetSavedDiamond(World& w, int value) { SetCurrency(w, Diamonds, value); }
int GlobalHandler::LevelIndex(World& w) { return ToInt(Prefs(w).GetInt(LevelId)); }
void GlobalHandler::SetLevelIndex(World& w, int value) { Prefs(w).SetInt(LevelId, value); }
int GlobalHandler::PlayerIndex(World& w) { return ToInt(Prefs(w).GetInt(PlayerId)); }
void GlobalHandler::SetPlayerIndex(World& w, int value) { Prefs(w).SetInt(PlayerId, value); }

void GlobalHandler::DialogueEndFun() { GamePlay::isChatEnd = true; }

void DontDestroy::Awake() {
  // The first instance stays; one that wakes while it exists destroys its own object and leaves
  // ins alone.
  if (ins.get()) {
    world().Destroy(&gameObject());
    return;
  }
  ins = Ref<DontDestroy>(this);
  world().MarkPersistent(gameObject());
}

void DontDestroy::DialogueEndFun() {
  world().log().Write("End");
  GamePlay::isChatEnd = true;
}

}  // namespace recess
