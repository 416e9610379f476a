#pragma once
// A slowly turning platform: 5 degrees per second of game time about the world's up axis.

#include <string_view>

#include "platform/core/world.h"

namespace recess {

class GroundRotate : public ComponentOf<GroundRotate> {
 public:
  static constexpr std::string_view kTypeName = "GroundRotate";
  static constexpr float kDegreesPerSecond = 5;

  void Start() override { localTransform = Ref<SceneObject>(&gameObject()); }
  void Update() override {
    SceneObject* t = localTransform.get();
    if (!t) return;
    t->SetRotation(Quat::AngleAxis(kDegreesPerSecond * world().time().deltaTime(), Vec3::Up()) * t->rotation());
  }

 private:
  Ref<SceneObject> localTransform;
};

}  // namespace recess
