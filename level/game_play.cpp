#include "level/game_play.h"

namespace recess {

Levels* GamePlay::CurrentLevel() {
  if (levelIndex < 1 || static_cast<size_t>(levelIndex) > levels.size()) return nullptr;
  return &levels[static_cast<size_t>(levelIndex - 1)];
}

}  // namespace recess
