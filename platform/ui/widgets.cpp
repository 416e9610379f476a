#include "platform/ui/widgets.h"

#include <cmath>

#include "platform/input/input.h"

namespace recess {

namespace {
std::string SenderName(const Component& c) {
  return std::string(c.Type().name) + " on '" + c.gameObject().name() + "'";
}
}  // namespace

// --- Image ---------------------------------------------------------------------------------

void Image::SetFillAmount(float f) { fillAmount_ = f >= 0 ? (f <= 1 ? f : 1) : 0; }  // NaN fails both tests

void Image::VisitFields(FieldVisitor& v) {
  Field(v, "sprite", sprite);
  Field(v, "color", color);
  Field(v, "preserveAspect", preserveAspect);
  Field(v, "type", type);
  Field(v, "fillAmount", fillAmount_);
  SetFillAmount(fillAmount_);  // a loaded value is clamped like any other write
}

// --- EventHook -----------------------------------------------------------------------------

void EventHook::Invoke() { RunActions(world(), actions, {}, SenderName(*this)); }

// --- Button --------------------------------------------------------------------------------

void Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return;
  ++clicks_;
  World& w = world();
  // The listeners of the moment of the click, copied before anything runs: an authored action
  // that hides the button's screen (its trigger lets go of its listener) or a listener that adds,
  // removes or destroys must not change who hears this click.
  auto listeners = listeners_;
  RunActions(w, onClick, {}, SenderName(*this));
  for (auto& [token, fn] : listeners) fn();
}

bool ClickButtonAt(World& world, const std::string& path) {
  SceneObject* o = FindByPath(world, path);
  Button* b = o && o->activeInHierarchy() ? o->GetComponent<Button>() : nullptr;
  if (!b) return false;
  b->Click();
  return true;
}

// --- Slider --------------------------------------------------------------------------------

float Slider::Constrain(float v) const {
  if (std::isnan(v)) v = min_;
  if (wholeNumbers) v = std::round(v);
  return v < min_ ? min_ : (v > max_ ? max_ : v);
}

void Slider::SetValue(float v) {
  float c = Constrain(v);
  if (c == value_) return;
  value_ = c;
  Notify();
}

void Slider::SetRange(float min, float max) {
  min_ = min;
  max_ = max < min ? min : max;
  SetValue(value_);
}

void Slider::Notify() {
  float v = value_;
  RunActions(world(), onValueChanged, v, SenderName(*this));
  auto listeners = listeners_;
  for (auto& fn : listeners) fn(v);
}

void Slider::VisitFields(FieldVisitor& v) {
  Field(v, "interactable", interactable);
  Field(v, "wholeNumbers", wholeNumbers);
  Field(v, "minValue", min_);
  Field(v, "maxValue", max_);
  Field(v, "value", value_);
  Field(v, "onValueChanged", onValueChanged);
  if (max_ < min_) max_ = min_;
  value_ = Constrain(value_);  // loading never notifies
}

void RegisterUiComponents() {
  auto& r = Components();
  r.Register<Canvas>();
  r.Register<RectTransform>();
  r.Register<Text>();
  r.Register<Image>();
  r.Register<RawImage>();
  r.Register<EventHook>();
  r.Register<Button>();
  r.Register<Slider>();
  Input::SetClickTarget(&ClickButtonAt);
}

}  // namespace recess
