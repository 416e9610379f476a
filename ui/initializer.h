#pragma once
// Creates the persistent UI root from its template when the scene starts.

#include <string>

#include "platform/core/world.h"

namespace recess {

class Initializer : public ComponentOf<Initializer> {
 public:
  static constexpr std::string_view kTypeName = "Initializer";
  static inline const std::string kRootName = "MainParent";

  Ref<SceneObject> uiPrefab;

  void Awake() override;

  void VisitFields(FieldVisitor& v) override { Field(v, "uiPrefab", uiPrefab); }
};

}  // namespace recess
