/*
 * Registers the player's four component types; call it before loading a scene that names any of
 * them.
 */
#include "player/register.h"

#include "player/equipment.h"
#include "player/player_controller.h"

namespace recess {

void RegisterPlayerComponents() {
  Components().Register<PlayerController>();
  Components().Register<ChangeWeaponButton>();
  Components().Register<StoneAttackButton>();
  Components().Register<ThrowStoneManager>();
}

}  // namespace recess
