#pragma once
// The game's death handling, added to the character package's controller: when a character's
// health has reached zero it runs once (its own flag, which outlives a revive of the package's
// `isDead`) and counts a "bully" kill, drops cash, ends a side-mission fight, and decides
// level up at the level's kill target or level fail when the player or the companion falls.
// Characters that take part in a level carry this instead of a plain CharacterController.

#include <string_view>

#include "platform/packages/character.h"

namespace recess {

class DeathHandler : public SubclassOf<DeathHandler, CharacterController> {
 public:
  static constexpr std::string_view kTypeName = "DeathHandler";

  /// Seconds after death before a non-counted enemy, or a companion, is removed.
  static constexpr double kEnemyRemoval = 4;
  static constexpr double kCompanionRemoval = 5;

  /// Set by the first health step that finds the character at zero health; never cleared.
  bool deathHandled() const { return deathHandled_; }

 protected:
  void OnHealthStep() override;

 private:
  void EnemyDied();
  bool deathHandled_ = false;
};

}  // namespace recess
