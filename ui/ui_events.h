#pragma once
// What the player asked of the UI's windows, told through the world's events for the game to
// answer: the UI controller drives no level and records no progress itself, so it includes
// neither. The level controller hears the play requests, the level selection the start-up.

namespace recess {

class GUIHandler;

/// The skip button: start play now, without the opening scene.
struct SkipRequested {};

/// The instructions window's OK: the level's play area and its map come up.
struct InstructionsClosed {};

/// The map button: show (true) or hide the level's map.
struct MapRequested {
  bool shown = false;
};

/// An outcome window is on its way (a level-up or a level-fail routine has begun): the level's
/// map goes and movement input stops for a while, so nothing moves behind the window.
struct OutcomeComing {};

/// The UI controller runs its start-up; a listener may ask it to open on the level selection.
struct UiStarting {
  GUIHandler& ui;
};

}  // namespace recess
