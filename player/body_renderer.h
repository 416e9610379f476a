#pragma once
// A drawn part of a character's body. The engine core has no renderer component yet; the
// front-end draws these while they are enabled on an active object, so switching one off
// makes that part disappear while its object's colliders and behaviours keep running.

#include <string>
#include <string_view>

#include "platform/core/world.h"

namespace recess {

class BodyRenderer : public ComponentOf<BodyRenderer> {
 public:
  static constexpr std::string_view kTypeName = "BodyRenderer";
  std::string mesh;
  std::string material;

  void VisitFields(FieldVisitor& v) override {
    Field(v, "mesh", mesh);
    Field(v, "material", material);
  }
};

}  // namespace recess
