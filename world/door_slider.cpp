/*
 * Turns the player's stay and exit events into one animator flag on both door leaves, with the
 * close running as a delayed routine.
 */
#include "world/door_slider.h"

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"

namespace recess {

void DoorSlider::OnTriggerStay(Collider& other) {
  if (other.gameObject().tag() == "Player") SetDoor(true);
}

void DoorSlider::OnTriggerExit(Collider& other) {
  if (other.gameObject().tag() == "Player") StartRoutine(CloseLater());
}

Routine DoorSlider::CloseLater() {
  co_await Wait(kCloseDelay);
  SetDoor(false);
}

void DoorSlider::SetDoor(bool open) {
  // The left leaf's flag stands for the whole door; it must be read before the loop sets it, so
  // repeated stay events play no second sound.
  if (Animator* a = doorL.get() ? doorL->GetComponent<Animator>() : nullptr; a && a->GetBool("door") != open)
    SoundPlayer::EffectAt("Door", gameObject().position());
  for (const Ref<SceneObject>* leaf : {&doorL, &doorR}) {
    Animator* a = leaf->get() ? (*leaf)->GetComponent<Animator>() : nullptr;
    if (a) a->SetBool("door", open);
    else noAnimator_.Write(world().log(), "DoorSlider: " + gameObject().path() + ": a door leaf is missing or has no Animator");
  }
}

}  // namespace recess
