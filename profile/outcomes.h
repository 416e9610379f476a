#pragma once
// What happened in play, said by whoever saw it and answered by whoever owns the answer, through
// the world's events (`world.Emit(LevelWon{2.5f})`, `world.Subscribe<LevelWon>(*this, ...)`):
// the level, the player and the world objects tell how a level ends, the profile tells what its
// balances did, the UI controller opens its windows and runs its outcome routines in reply.
// Nothing here knows who listens, so the tellers include no UI and the UI no level.

#include <cstdint>
#include <string>

namespace recess {

/// The level is won. Its outcome screens follow after `after` seconds of play, so the moment
/// that won it (a last punch, a closing line) is seen first.
struct LevelWon {
  float after = 0;
};

/// Why a level was lost, for the fail window and the record.
enum class FailCause : uint8_t {
  TimeUp,        ///< the countdown ran out and no video bought more time
  PlayerBeaten,  ///< the player's health reached 0
  FriendBeaten,  ///< the companion the player had to protect was beaten
  CarFirst,      ///< a street car or the bus reached its stop before the player
};

/// The level is lost; its outcome screens follow after `after` seconds.
struct LevelFailed {
  float after = 0;
  FailCause cause = FailCause::TimeUp;
};

/// How the player left the level being played.
enum class LevelExit : uint8_t {
  Next,       ///< on from a won level: it is recorded
  Home,       ///< back to the menu
  Restart,    ///< the same level again
  SceneLoad,  ///< another scene asked for by name
  Quit,       ///< the game ends
};

/// The level being played is over for good: nothing more is shown or paid for it. Told by the
/// UI controller as its buttons leave (before the scene switches at the frame's end) and as the
/// game ends.
struct LevelEnded {
  LevelExit exit = LevelExit::Home;
  /// Set by the listener that recorded the level (Next only); the teller says when none did.
  mutable bool recorded = false;
};

/// Why a balance changed.
enum class CashReason : uint8_t {
  Reward,    ///< a level's outcome (a win's reward, a failed level's nothing)
  PickUp,    ///< cash dropped by a beaten enemy, picked up
  Race,      ///< a race won
  Purchase,  ///< the shop
};

/// A balance of the profile changed (or was confirmed, for an amount of 0).
struct CashChanged {
  const std::string& currency;  ///< GlobalHandler::Coins or GlobalHandler::Diamonds
  int64_t amount;               ///< asked for; the balance saturates and never goes below 0
  int balance;                  ///< after the change
  CashReason reason;
};

/// A conversation of the dialogue system has ended (its end hook was called).
struct ConversationEnded {};

}  // namespace recess
