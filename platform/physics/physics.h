#pragma once
// The physics module: colliders, rigid bodies, terrain, navigation agents and the
// PhysicsWorld subsystem that steps them.

#include "platform/physics/collider.h"
#include "platform/physics/nav_agent.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"

namespace recess {

/// Makes the physics components loadable from scene files by name. Safe to call again.
void RegisterPhysicsComponents();

}  // namespace recess
