/*
 * Moves or spins the base's chosen transform by rate times frame time, and finishes the fly-out
 * label.
 */
#include "behaviours/somobile_fx.h"

#include "platform/anim/anim.h"

namespace recess {

void SOmobileFX_MoveBy::Update() {
  SceneObject* t = singleTransform();
  if (!t) return;
  t->Translate(t->rotation() * (moveby * world().time().deltaTime()));
}

void SOmobileFX_Rotate::Update() {
  SceneObject* t = singleTransform();
  if (!t) return;
  t->Rotate(rotation * world().time().deltaTime());
}

// A missing object and a missing Animation both end in the same log line; the label is removed in
// either case.
void SOMobileFXFlyOutGUI::FlyOutEnded() {
  Animation* anim = animatedObject.get() ? animatedObject->GetComponent<Animation>() : nullptr;
  if (anim) anim->Play();
  else noAnimation_.Write(world().log(), "SOMobileFXFlyOutGUI: " + gameObject().path() + ": animatedObject is missing or has no Animation");
  world().Destroy(&gameObject(), kRemoveAfter);
}

}  // namespace recess
