#include "world/enemy_cash.h"

#include "profile/global_handler.h"
#include "platform/physics/collider.h"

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

void vCashItem::OnCollected() { GlobalHandler::AddSavedCash(world(), value, CashReason::PickUp); }

}  // namespace recess
