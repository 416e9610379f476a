#include "world/car_move.h"

#include "platform/audio/audio.h"
#include "platform/packages/actions.h"
#include "platform/physics/collider.h"
#include "profile/outcomes.h"

namespace recess {

void CarMove::Start() { isMove = true; }

void CarMove::Update() {
  if (!isMove || !enabled()) return;
  SceneObject* target = targetToMove.get();
  if (!target) {
    noTarget_.Write(world().log(), "CarMove: " + gameObject().path() + ": no targetToMove, the car stands");
    return;
  }
  SceneObject& self = gameObject();
  self.SetPosition(MoveTowards(self.position(), target->position(), speed * world().time().deltaTime()));
}

void CarMove::OnTriggerEnter(Collider& other) {
  // A car already stopped at a zone has lost the level once; a car the player switched off
  // has lost the race (trigger events reach disabled components too).
  if (!isMove || !enabled()) return;
  if (other.gameObject().name().find("Car") == std::string::npos) return;
  isMove = false;
  StopEngine();
  for (const Ref<SceneObject>& wheel : wheels) {
    auto* rotator = wheel.get() ? wheel->GetComponent<ObjectRotator>() : nullptr;
    if (rotator) rotator->SetEnabled(false);
    else noRotator_.Write(world().log(), "CarMove: " + gameObject().path() + ": a wheel is missing or has no ObjectRotator");
  }
  world().Emit(LevelFailed{1.0f, FailCause::CarFirst});
}

// Switched off with its object still shown: the player stopped the car at the stop.
void CarMove::OnDisable() {
  if (gameObject().activeInHierarchy()) StopEngine();
}

void CarMove::StopEngine() {
  if (auto* engine = GetComponent<AudioSource>(); engine && engine->isPlaying()) {
    engine->Stop();
    SoundPlayer::EffectAt("Horn", gameObject().position());
  }
}

}  // namespace recess
