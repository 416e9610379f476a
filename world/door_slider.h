#pragma once
// A two-leaf sliding door: open while the player stands in its trigger volume, closed 3 s
// after each time the player leaves it. A close that arrives while the player is back in the
// doorway shuts the door for one physics step; the next stay opens it again.

#include <string_view>

#include "platform/core/world.h"

namespace recess {

class DoorSlider : public ComponentOf<DoorSlider> {
 public:
  static constexpr std::string_view kTypeName = "DoorSlider";
  /// Seconds from the player's exit to the close.
  static constexpr double kCloseDelay = 3;

  /// Leaves whose animators take the boolean parameter "door".
  Ref<SceneObject> doorL;
  Ref<SceneObject> doorR;

  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "doorL", doorL);
    Field(v, "doorR", doorR);
  }

 private:
  Routine CloseLater();
  void SetDoor(bool open);

  LogOnce noAnimator_;
};

}  // namespace recess
