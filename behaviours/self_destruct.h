#pragma once
// Timed self-removal, for effects and leftovers placed in a scene.

#include <string_view>

#include "platform/core/world.h"

namespace recess {

/// Removes its own object `selfdestruct_in` seconds of game time after its first frame; 0
/// keeps it.
class SelfDestruct : public ComponentOf<SelfDestruct> {
 public:
  static constexpr std::string_view kTypeName = "SelfDestruct";
  float selfdestruct_in = 4;

  void Start() override {
    if (selfdestruct_in != 0) world().Destroy(&gameObject(), selfdestruct_in);
  }
  void VisitFields(FieldVisitor& v) override { Field(v, "selfdestruct_in", selfdestruct_in); }
};

}  // namespace recess
