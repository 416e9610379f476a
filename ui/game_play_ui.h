/*
 * Groups scene references into two plain records that GUIHandler embeds by value and passes on
 * from its own VisitFields, so each record lists its members under string names. The records hold
 * no logic: GUIHandler opens windows, sets texts and reads sliders through them. A reference may
 * be empty, so callers test it before use.
 */
#pragma once
// Widget records held by the persistent UI controller: the gameplay windows and widgets the
// level controller and the player reach into, and the menu's two volume sliders.

#include <string>

#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace recess {

struct GamePlayUI {
  Ref<SceneObject> winRate;
  // Excludes winLevelFail: ILevelFail gives up if this window is open after its first wait, and
  // ILevelUp does the same the other way round.
  Ref<SceneObject> winLevelUp;
  Ref<SceneObject> winLevelFail;
  Ref<SceneObject> winPause;
  Ref<SceneObject> winLevelUpRate;
  Ref<SceneObject> winWatchVideo;
  // Must be open for a focus loss or a move to the background to pause the level.
  Ref<SceneObject> winMain;
  Ref<SceneObject> winInstructions;
  Ref<SceneObject> winGameOver;
  Ref<SceneObject> pnlHint;
  Ref<SceneObject> winControls;
  Ref<SceneObject> winHUD;
  Ref<SceneObject> tutorial;
  Ref<SceneObject> imgTime;
  Ref<Slider> healthSlider;
  Ref<Slider> staminaSlider;
  Ref<SceneObject> winSideMission;
  Ref<Text> txtSideMission;
  Ref<Button> btnOk;
  Ref<Text> txtIns;
  Ref<Text> txtScore;
  Ref<Text> txtTime;
  // Receives the bare reward number, which repeats unchanged if the same level's level-up runs
  // again.
  Ref<Text> txtLevelUp;
  Ref<Text> txtLevelFail;
  Ref<Button> btnIns;
  std::string btnInsUp;    ///< sprite
  std::string btnInsDown;  ///< sprite
  Ref<Button> btnAction;
  Ref<Button> btnSprint;
  Ref<Button> btnLockOnTarget;
  Ref<Button> btnAttack;
  Ref<Button> btnStoneAttack;
  Ref<Button> btnChangeWeapon;
  Ref<Button> btnSkipCutScene;
  Ref<Button> btnInventory;
  /// While true the level countdown does not run.
  bool timeStop = false;

  // A member missing from this list is never offered to the visitor, so a new widget needs a line
  // here too.
  void Fields(FieldVisitor& v) {
    Field(v, "winRate", winRate);
    Field(v, "winLevelUp", winLevelUp);
    Field(v, "winLevelFail", winLevelFail);
    Field(v, "winPause", winPause);
    Field(v, "winLevelUpRate", winLevelUpRate);
    Field(v, "winWatchVideo", winWatchVideo);
    Field(v, "winMain", winMain);
    Field(v, "winInstructions", winInstructions);
    Field(v, "winGameOver", winGameOver);
    Field(v, "pnlHint", pnlHint);
    Field(v, "winControls", winControls);
    Field(v, "winHUD", winHUD);
    Field(v, "tutorial", tutorial);
    Field(v, "imgTime", imgTime);
    Field(v, "healthSlider", healthSlider);
    Field(v, "staminaSlider", staminaSlider);
    Field(v, "winSideMission", winSideMission);
    Field(v, "txtSideMission", txtSideMission);
    Field(v, "btnOk", btnOk);
    Field(v, "txtIns", txtIns);
    Field(v, "txtScore", txtScore);
    Field(v, "txtTime", txtTime);
    Field(v, "txtLevelUp", txtLevelUp);
    Field(v, "txtLevelFail", txtLevelFail);
    Field(v, "btnIns", btnIns);
    Field(v, "btnInsUp", btnInsUp);
    Field(v, "btnInsDown", btnInsDown);
    Field(v, "btnAction", btnAction);
    Field(v, "btnSprint", btnSprint);
    Field(v, "btnLockOnTarget", btnLockOnTarget);
    Field(v, "btnAttack", btnAttack);
    Field(v, "btnStoneAttack", btnStoneAttack);
    Field(v, "btnChangeWeapon", btnChangeWeapon);
    Field(v, "btnSkipCutScene", btnSkipCutScene);
    Field(v, "btnInventory", btnInventory);
    Field(v, "timeStop", timeStop);
  }
};

/// The main menu's volume sliders.
struct MainMenu {
  Ref<Slider> sliderSound;
  // Scaled by the volume of the sound player's second item when there is one: 0.5 there and 0.8
  // here give 0.4.
  Ref<Slider> sliderMusic;

  void Fields(FieldVisitor& v) {
    Field(v, "sliderSound", sliderSound);
    Field(v, "sliderMusic", sliderMusic);
  }
};

}  // namespace recess
