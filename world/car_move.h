#pragma once
// A street car racing the player: it drives straight at `targetToMove`, and if it reaches a
// zone whose name contains "Car" before the player does, it stops, its wheels stop turning and
// the level is lost. The player reaching the zone first switches this component off.

#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class CarMove : public ComponentOf<CarMove> {
 public:
  static constexpr std::string_view kTypeName = "CarMove";

  Ref<SceneObject> targetToMove;
  float speed = 0;  ///< units per second
  /// Each carries an ObjectRotator that spins it.
  std::vector<Ref<SceneObject>> wheels;

  bool isMoving() const { return isMove; }

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "targetToMove", targetToMove);
    Field(v, "speed", speed);
    Field(v, "wheels", wheels);
  }

 private:
  void StopEngine();
  bool isMove = false;
  LogOnce noTarget_, noRotator_;
};

}  // namespace recess
