#include "behaviours/open_anim.h"

#include <algorithm>

#include "platform/physics/collider.h"

namespace recess {

void h005_openAnim_S::Start() {
  firstPosition = gameObject().localPosition();
  firstRotation = gameObject().localRotation();
}

void h005_openAnim_S::Update() {
  if (!animOn) return;
  if (Type != enumType::Door && Type != enumType::Drawer) {
    animOn = false;
    return;
  }
  if (Direction != enumDir::Left && Direction != enumDir::Right && Direction != enumDir::Middle) return;
  float step = std::clamp(kSpeed * world().time().deltaTime(), 0.0f, 1.0f);
  if (Type == enumType::Door) UpdateDoor(step);
  else UpdateDrawer(step);
}

Quat h005_openAnim_S::DoorTarget() const {
  if (!open) return firstRotation;
  // The stored rotation's x, y and z components stand in for angles here: 0 for a leaf that
  // starts unrotated, which is how the doors are authored.
  const Quat& f = firstRotation;
  switch (Direction) {
    case enumDir::Left: return Quat::Euler(f.x, doorRange, f.z);
    case enumDir::Right: return Quat::Euler(f.x, -doorRange, f.z);
    case enumDir::Middle: return Quat::Euler(f.x, f.y, doorRange);
  }
  return gameObject().localRotation();
}

void h005_openAnim_S::UpdateDoor(float step) {
  gameObject().SetLocalRotation(Nlerp(gameObject().localRotation(), DoorTarget(), step));
}

Vec3 h005_openAnim_S::DrawerTarget() const {
  Vec3 p = gameObject().localPosition();
  if (!open) return firstPosition;
  auto* box = GetComponent<BoxCollider>();
  if (!box || drawerRange == 0) return p;
  Vec3 s = box->size;
  switch (Direction) {
    case enumDir::Left: return {p.x, p.y, firstPosition.z + s.z / drawerRange};
    case enumDir::Right: return {p.x, p.y, firstPosition.z - s.z / drawerRange};
    case enumDir::Middle: return {firstPosition.x + s.x / drawerRange, p.y, p.z};
  }
  return p;
}

void h005_openAnim_S::UpdateDrawer(float step) {
  if (open) {
    // The slide is measured on the box collider; without one, or with no range, it has no length.
    if (!GetComponent<BoxCollider>()) {
      noBox_.Write(world().log(), "h005_openAnim_S: " + gameObject().path() + ": a drawer without a BoxCollider stays shut");
      return;
    }
    if (drawerRange == 0) {
      zeroRange_.Write(world().log(), "h005_openAnim_S: " + gameObject().path() + ": drawerRange 0, the drawer stays");
      return;
    }
  }
  Vec3 p = gameObject().localPosition();
  gameObject().SetLocalPosition(Lerp(p, DrawerTarget(), step));
}

}  // namespace recess
