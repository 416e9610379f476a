/*
 * Registers enabled terrains with the physics world and reads ground height from their sample
 * grid. SampleHeight turns a world position into grid coordinates, then blends four HeightAt
 * values, first along x and then along z.
 */
#include "platform/physics/terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

namespace recess {

void Terrain::VisitFields(FieldVisitor& v) {
  Field(v, "resolution", resolution);
  Field(v, "size", size);
  Field(v, "heights", heights);
}

void Terrain::OnEnable() { PhysicsWorld::Of(world()).Register(*this); }

void Terrain::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

Terrain::~Terrain() {
  if (physics_) physics_->Unregister(*this);
}

Terrain* Terrain::Active(World& world) {
  auto* p = world.TryGet<PhysicsWorld>();
  return p ? p->activeTerrain() : nullptr;
}

float Terrain::HeightAt(int x, int z) const {
  if (x < 0 || z < 0 || x >= resolution || z >= resolution) return 0;
  size_t i = size_t(z) * size_t(resolution) + size_t(x);
  // A heights list shorter than the grid reads as 0 instead of running past its end.
  return i < heights.size() ? heights[i] * size.y : 0;
}

float Terrain::SampleHeight(Vec3 worldPos) const {
  if (resolution < 2) return HeightAt(0, 0);
  const Vec3 local = worldPos - gameObject().position();
  const float cells = float(resolution - 1);
  // Grid coordinates, held to the terrain so points beyond it read its edge.
  auto grid = [&](float d, float extent) {
    float g = extent != 0 ? d / extent * cells : 0;
    // A non-finite coordinate becomes 0, because converting it to int below would be undefined.
    return std::isfinite(g) ? std::clamp(g, 0.0f, cells) : 0.0f;
  };
  float gx = grid(local.x, size.x), gz = grid(local.z, size.z);
  // On the far edge the cell index is held one back: with resolution 5, gx = 4 gives x0 = 3 and tx
  // = 1, so x0 + 1 stays on the grid.
  int x0 = std::min(int(gx), resolution - 2), z0 = std::min(int(gz), resolution - 2);
  float tx = gx - float(x0), tz = gz - float(z0);
  float near = HeightAt(x0, z0) + (HeightAt(x0 + 1, z0) - HeightAt(x0, z0)) * tx;
  float far = HeightAt(x0, z0 + 1) + (HeightAt(x0 + 1, z0 + 1) - HeightAt(x0, z0 + 1)) * tx;
  return near + (far - near) * tz;
}

}  // namespace recess
