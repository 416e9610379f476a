#include "world/enemy_cash.h"

#include "level/global_handler.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "ui/gui_handler.h"

namespace recess {

Routine EnemyCashHandler::Init() {
  co_await Wait(1);
  const SceneObject* prefab = cashPrefab.get();
  if (!prefab) {
    world().log().Write("EnemyCashHandler on \"" + gameObject().name() + "\": no cashPrefab; no cash is dropped");
    co_return;
  }
  world().Instantiate(*prefab, gameObject().position() + Vec3{0, 1, 0}, Quat{});
}

void vCashItem::OnTriggerEnter(Collider& other) {
  // The package's pick-up goes by the "Player" tag anywhere up the hierarchy; this one by
  // the exact tag of the touching object.
  if (!isActiveAndEnabled() || other.gameObject().tag() != tagFilter) return;
  Collect();  // once: a second collider of the player in the same step finds it collected
}

void vCashItem::OnCollected() {
  const int cash = GlobalHandler::AddSavedCash(world(), value);
  SoundPlayer::EffectAt("Coin", gameObject().position());
  if (GUIHandler* gui = Gui()) {
    if (Text* t = gui->inventory.txtCash.get()) t->SetText(std::to_string(cash));
  }
}

}  // namespace recess
