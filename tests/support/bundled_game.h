#pragma once
// Facts about the bundled content that several tests lean on, stated once.

namespace recess::testing {

/// Levels in the bundled level table (and buttons on the level selection); the last one ends
/// the game.
inline constexpr int kBundledLevels = 18;

}  // namespace recess::testing
