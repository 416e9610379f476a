#pragma once
// The player's profile entries and the dialogue hooks. Every other part of the game reads and
// writes cash, diamonds, the current level and the player number through these properties; a
// change of a balance is told as a CashChanged event (profile/outcomes.h), so whoever shows
// a balance hears it without being called by whoever changed it.

#include <string>

#include "platform/core/world.h"
#include "profile/outcomes.h"

namespace recess {

class GlobalHandler : public ComponentOf<GlobalHandler> {
 public:
  static constexpr std::string_view kTypeName = "GlobalHandler";

  // Entry names, fixed for the life of the program.
  static inline const std::string Coins = "coins";
  static inline const std::string Diamonds = "diamonds";
  static inline const std::string Cash = "cash";
  static inline const std::string TotalCash = "TotalCash";
  static inline const std::string TotalDiamond = "TotalDiamond";
  static inline const std::string LevelId = "CurrentLevel";
  static inline const std::string PlayerId = "PlayerIndex";

  // Properties: no caching, every access goes to the store.
  static int SavedCash(World& w);
  static void SetSavedCash(World& w, int value);
  /// Adds to the saved cash, tells CashChanged and returns the new balance. Saturates at the
  /// 32-bit limits, and a negative amount never takes the balance below 0: every reward,
  /// pick-up and purchase goes here.
  static int AddSavedCash(World& w, int64_t amount, CashReason why);
  static int SavedDiamond(World& w);
  static void SetSavedDiamond(World& w, int value);
  /// The same for diamonds.
  static int AddSavedDiamond(World& w, int64_t amount, CashReason why);
  static int LevelIndex(World& w);
  static void SetLevelIndex(World& w, int value);
  static int PlayerIndex(World& w);
  static void SetPlayerIndex(World& w, int value);

  /// Called by the dialogue system when a conversation starts; nothing to do.
  void DialogueStartFun() {}
  /// Called when a conversation ends: tells ConversationEnded, which the level controller
  /// answers in its next frame.
  void DialogueEndFun();

  static void DescribeOps(OpTable<GlobalHandler>& t) {
    t.Op("DialogueStartFun", &GlobalHandler::DialogueStartFun).Op("DialogueEndFun", &GlobalHandler::DialogueEndFun);
  }
};

}  // namespace recess
