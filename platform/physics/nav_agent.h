#pragma once
// Navigation agent: the size and pace of something that walks the level. It carries data
// only; nothing path-finds yet.

#include <string_view>

#include "platform/core/registry.h"

namespace recess {

class NavAgent : public ComponentOf<NavAgent> {
 public:
  static constexpr std::string_view kTypeName = "NavAgent";
  float height = 2;
  float radius = 0.5f;
  float speed = 3.5f;  ///< m/s

  void VisitFields(FieldVisitor& v) override {
    Field(v, "height", height);
    Field(v, "radius", radius);
    Field(v, "speed", speed);
  }
};

}  // namespace recess
