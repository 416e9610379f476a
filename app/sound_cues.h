#pragma once
// The game's sound rules that no single component owns: which music plays where (the menu,
// a school level, a fight, a race, the game's end shown), the player's music volume, the cheer
// after the win jingle, the fail jingle when a level is lost, the coin for cash picked up or won.

#include "platform/core/world.h"

namespace recess {

/// The music moods, as the music object's pieces name them.
inline constexpr std::string_view kMoodMenu = "menu", kMoodSchool = "school", kMoodFight = "fight",
                                  kMoodRace = "race", kMoodFinale = "finale";

void AttachSoundCues(World& world);

}  // namespace recess
