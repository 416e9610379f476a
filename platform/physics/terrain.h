#pragma once
// Terrain: a square heightfield laid over the x-z plane from the object's position. Neither
// the object's rotation nor its scale applies (terrains are axis-aligned and sized by `size`).

#include <string_view>
#include <vector>

#include "platform/core/registry.h"

namespace recess {

class PhysicsWorld;
class World;

class Terrain : public ComponentOf<Terrain> {
 public:
  static constexpr std::string_view kTypeName = "Terrain";

  /// Samples per side (at least 2 to span an area); `heights` has resolution² entries.
  int resolution = 2;
  /// Extent in x and z; y scales the heights.
  Vec3 size{100, 30, 100};
  /// Row-major, row = z sample, column = x sample; 0..1 of size.y. Missing entries read 0.
  std::vector<float> heights;

  void VisitFields(FieldVisitor& v) override;

  /// The ground height under `worldPos` in world units, above the terrain's own y (add
  /// gameObject().position().y for a world y). Bilinear between the four nearest samples;
  /// points off the terrain take the height at its nearest edge.
  float SampleHeight(Vec3 worldPos) const;
  /// The sample at grid position (x, z), in world units above the terrain's y; 0 outside.
  float HeightAt(int x, int z) const;

  /// The first terrain that is enabled on an active object (in the order they came live),
  /// or null.
  static Terrain* Active(World& world);

  void OnEnable() override;
  void OnDisable() override;
  ~Terrain() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace recess
