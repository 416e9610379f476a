#pragma once
// Opens and closes a drawer or a door leaf smoothly, while switched on by the scene
// (`sandAnimOn(true)`); `sandAnimOpen` toggles between open and shut, and the motion
// reverses from wherever it is. A drawer slides out along its box collider by the box size
// over `drawerRange`; a door swings to `doorRange` degrees.

#include <array>
#include <string_view>

#include "platform/core/world.h"

namespace recess {

class h005_openAnim_S : public ComponentOf<h005_openAnim_S> {
 public:
  static constexpr std::string_view kTypeName = "h005_openAnim_S";

  enum class enumType : int { Drawer = 0, Door = 1 };
  enum class enumDir : int { Left = 0, Right = 1, Middle = 2 };
  /// Share of the remaining way covered per second.
  static constexpr float kSpeed = 2;

  enumType Type = enumType::Drawer;
  enumDir Direction = enumDir::Left;
  bool open = false;
  bool animOn = false;
  float drawerRange = 1.2f;
  float doorRange = 90;

  /// Where the motion is heading this frame (local position or rotation); for tests and tools.
  Vec3 DrawerTarget() const;
  Quat DoorTarget() const;

  void Start() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "Type", Type);
    Field(v, "Direction", Direction);
    Field(v, "open", open);
    Field(v, "animOn", animOn);
    Field(v, "drawerRange", drawerRange);
    Field(v, "doorRange", doorRange);
  }
  static void DescribeOps(OpTable<h005_openAnim_S>& t) {
    t.Op("sandAnimOpen", &h005_openAnim_S::sandAnimOpen).Op("sandAnimOn", &h005_openAnim_S::sandAnimOn);
  }

 private:
  // Called from the scene by name.
  void sandAnimOpen() { open = !open; }
  void sandAnimOn(bool aOn) { animOn = aOn; }

  void UpdateDrawer(float step);
  void UpdateDoor(float step);

  Vec3 firstPosition;
  Quat firstRotation;
  LogOnce noBox_, zeroRange_;
};

template <>
struct EnumNames<h005_openAnim_S::enumType> {
  static constexpr std::array<std::string_view, 2> names{"Drawer", "Door"};
};
template <>
struct EnumNames<h005_openAnim_S::enumDir> {
  static constexpr std::array<std::string_view, 3> names{"Left", "Right", "Middle"};
};

}  // namespace recess
