#pragma once
// The pieces of the player's equipment that are not the player itself: the on-screen
// change-weapon and stone buttons (the character package's button, extended), and a stone
// thrower that scenes can place anywhere.

#include <string>
#include <string_view>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/packages/actions.h"
#include "platform/packages/character.h"

namespace recess {

/// An on-screen button with a keyboard shortcut: the key presses the button while it is shown.
/// (Unlike `key`, which a press taps for whoever reads that key.)
template <class Derived>
class ShortcutButton : public SubclassOf<Derived, OnScreenButton> {
 public:
  std::string shortcut;

  void Update() override {
    if (!shortcut.empty() && this->world().template Get<Input>().GetKeyDown(shortcut)) this->Press();
  }
  void VisitFields(FieldVisitor& v) override {
    OnScreenButton::VisitFields(v);
    Field(v, "shortcut", shortcut);
  }
};

/// The change-weapon button: each press cycles the player's weapon groups.
class ChangeWeaponButton : public ShortcutButton<ChangeWeaponButton> {
 public:
  static constexpr std::string_view kTypeName = "ChangeWeaponButton";

 protected:
  void OnPressed() override;
};

/// The stone-throw button: starts the player's stone attack as a routine of the button and
/// throws the stone `throwDelay` seconds later, at the swing of the throw.
class StoneAttackButton : public ShortcutButton<StoneAttackButton> {
 public:
  static constexpr std::string_view kTypeName = "StoneAttackButton";
  float throwDelay = 0.4f;

  void VisitFields(FieldVisitor& v) override {
    ShortcutButton::VisitFields(v);
    Field(v, "throwDelay", throwDelay);
  }

 protected:
  void OnPressed() override;
};

/// Throws copies of `stonePrefab` from `stonePos` along its own facing.
class ThrowStoneManager : public ComponentOf<ThrowStoneManager> {
 public:
  static constexpr std::string_view kTypeName = "ThrowStoneManager";
  Ref<SceneObject> stonePrefab;
  Ref<SceneObject> stonePos;
  float stoneSpeed = 0;

  void ThrowStoneAttack();

  void VisitFields(FieldVisitor& v) override {
    Field(v, "stonePrefab", stonePrefab);
    Field(v, "stonePos", stonePos);
    Field(v, "stoneSpeed", stoneSpeed);
  }
  static void DescribeOps(OpTable<ThrowStoneManager>& t) {
    t.Op("ThrowStoneAttack", &ThrowStoneManager::ThrowStoneAttack);
  }
};

/// Copies `stone` at `from`'s position and rotation, pushes it along `direction` × `speed`
/// (force and torque alike) and removes it after `lifetime` seconds. Null when there is no
/// stone or no place to throw from.
SceneObject* ThrowCopy(World& w, const SceneObject& stone, const SceneObject& from, Vec3 direction, float speed,
                       double lifetime);

}  // namespace recess
