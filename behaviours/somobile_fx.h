#pragma once
// Effect helpers on one base that keeps the object's own transform and renderer at hand:
// a steady drift, a steady spin, and a fly-out label that plays its animation and goes.

#include <string_view>

#include "platform/core/world.h"
#include "platform/render/render.h"

namespace recess {

class SOmobileFX_Abstract : public Component {
 public:
  /// The object moved and the renderer shown; taken from the own object at creation and
  /// replaceable from outside.
  SceneObject* singleTransform() const { return _singleTransform.get(); }
  void singleTransform(SceneObject* t) { _singleTransform = Ref<SceneObject>(t); }
  Renderer* singleRenderer() const { return _singleRenderer.get(); }
  void singleRenderer(Renderer* r) { _singleRenderer = Ref<Renderer>(r); }

  void Awake() override {
    _singleTransform = Ref<SceneObject>(&gameObject());
    _singleRenderer = Ref<Renderer>(GetComponent<Renderer>());
  }

 private:
  Ref<SceneObject> _singleTransform;
  Ref<Renderer> _singleRenderer;
};

template <class Derived>
class SOmobileFXOf : public SOmobileFX_Abstract {
 public:
  const ComponentType& Type() const override { return TypeOf<Derived>(); }
};

/// Drifts along the object's own axes.
class SOmobileFX_MoveBy : public SOmobileFXOf<SOmobileFX_MoveBy> {
 public:
  static constexpr std::string_view kTypeName = "SOmobileFX_MoveBy";
  Vec3 moveby;  ///< units per second

  void Update() override;
  void VisitFields(FieldVisitor& v) override { Field(v, "moveby", moveby); }
};

/// Spins about the object's own axes.
class SOmobileFX_Rotate : public SOmobileFXOf<SOmobileFX_Rotate> {
 public:
  static constexpr std::string_view kTypeName = "SOmobileFX_Rotate";
  Vec3 rotation;  ///< Euler degrees per second

  void Update() override;
  void VisitFields(FieldVisitor& v) override { Field(v, "rotation", rotation); }
};

/// A label that flies out: at the end of its fly-out animation (an animation event calls
/// FlyOutEnded) it plays the default clip of `animatedObject` and removes itself 2 s later.
class SOMobileFXFlyOutGUI : public SOmobileFXOf<SOMobileFXFlyOutGUI> {
 public:
  static constexpr std::string_view kTypeName = "SOMobileFXFlyOutGUI";
  static constexpr double kRemoveAfter = 2;
  /// Carries a legacy Animation.
  Ref<SceneObject> animatedObject;

  void FlyOutEnded();
  void VisitFields(FieldVisitor& v) override { Field(v, "animatedObject", animatedObject); }
  static void DescribeOps(OpTable<SOMobileFXFlyOutGUI>& t) { t.Op("FlyOutEnded", &SOMobileFXFlyOutGUI::FlyOutEnded); }

 private:
  LogOnce noAnimation_;
};

}  // namespace recess
