#pragma once
// The effects browser of the demonstration scene: a label names the current effect; clicking
// the background places it there, the arrow buttons (or "z"/"left" and "x"/"right") step
// through the effects, space places one at the origin, and clicking the instructions removes
// them. Clicks are found by probing the flat colliders under the pointer.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"

namespace recess {

class GameManager : public ComponentOf<GameManager> {
 public:
  static constexpr std::string_view kTypeName = "GameManager";

  Ref<TextMesh> text_fx_name;
  std::vector<Ref<SceneObject>> fx_prefabs;  ///< effect templates
  int index_fx = 0;

  /// "[n] name" for the current effect.
  std::string Label() const;

  void Start() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "text_fx_name", text_fx_name);
    Field(v, "fx_prefabs", fx_prefabs);
    Field(v, "index_fx", index_fx);
  }

 private:
  void Click();
  /// Sends "Go" to the arrow (if any), steps by `delta` with wrapping and refreshes the label.
  void Step(SceneObject* arrow, int delta);
  void Place(Vec3 at);
  void SetLabel();
  bool HasEffects();

  Ray ray;
  RaycastHit2D ray_cast_hit;
  LogOnce noEffects_, noTemplate_, noCamera_;
};

}  // namespace recess
