/*
 * Enters the 3D and flat physics components in the shared registry; a new component type needs its
 * own line here too.
 */
#include "platform/physics/physics.h"

#include "platform/physics/physics2d.h"

namespace recess {

void RegisterPhysicsComponents() {
  ComponentRegistry& r = Components();
  r.Register<SphereCollider>();
  r.Register<BoxCollider>();
  r.Register<CapsuleCollider>();
  r.Register<CharacterCollider>();
  r.Register<Rigidbody>();
  r.Register<Terrain>();
  r.Register<NavAgent>();
  r.Register<BoxCollider2D>();
  r.Register<CircleCollider2D>();
}

}  // namespace recess
