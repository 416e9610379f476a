#include "platform/physics/physics.h"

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
}

}  // namespace recess
