/*
 * Enters each behaviour class in the component registry, which is how scene files find it by name.
 * Call it before loading such scenes, and add a line here for a new behaviour.
 */
#include "behaviours/register.h"

#include "behaviours/arrow.h"
#include "behaviours/game_manager.h"
#include "behaviours/ground_rotate.h"
#include "behaviours/move.h"
#include "behaviours/open_anim.h"
#include "behaviours/self_destruct.h"
#include "behaviours/somobile_fx.h"

namespace recess {

void RegisterBehaviourComponents() {
  ComponentRegistry& r = Components();
  r.Register<Arrow>();
  r.Register<Move>();
  r.Register<GroundRotate>();
  r.Register<SelfDestruct>();
  r.Register<SOmobileFX_MoveBy>();
  r.Register<SOmobileFX_Rotate>();
  r.Register<SOMobileFXFlyOutGUI>();
  r.Register<h005_openAnim_S>();
  r.Register<GameManager>();
}

}  // namespace recess
