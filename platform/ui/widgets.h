#pragma once
// UI widgets. The headless build keeps their whole state; a front-end draws it from here.
// Hit-testing belongs to the front-end: it calls Button::Click or Slider::SetValue.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/ui_action.h"

namespace recess {

/// The root of a UI tree.
class Canvas : public ComponentOf<Canvas> {
 public:
  static constexpr std::string_view kTypeName = "Canvas";
  int sortingOrder = 0;
  Vec3 referenceResolution{1920, 1080, 0};

  void VisitFields(FieldVisitor& v) override {
    Field(v, "sortingOrder", sortingOrder);
    Field(v, "referenceResolution", referenceResolution);
  }
};

/// Anchors and size of a UI element inside its parent's rectangle (x, y used; z ignored).
class RectTransform : public ComponentOf<RectTransform> {
 public:
  static constexpr std::string_view kTypeName = "RectTransform";
  Vec3 anchorMin{0.5f, 0.5f, 0};
  Vec3 anchorMax{0.5f, 0.5f, 0};
  Vec3 pivot{0.5f, 0.5f, 0};
  Vec3 anchoredPosition{};
  Vec3 sizeDelta{100, 100, 0};

  void VisitFields(FieldVisitor& v) override {
    Field(v, "anchorMin", anchorMin);
    Field(v, "anchorMax", anchorMax);
    Field(v, "pivot", pivot);
    Field(v, "anchoredPosition", anchoredPosition);
    Field(v, "sizeDelta", sizeDelta);
  }
};

/// Where a text sits inside its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter };
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array<std::string_view, 4> names{"UpperLeft", "UpperCenter", "MiddleLeft", "MiddleCenter"};
};

class Text : public ComponentOf<Text> {
 public:
  static constexpr std::string_view kTypeName = "Text";
  std::string text;
  Color color = Color::Black();
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;

  void SetText(std::string t) { text = std::move(t); }
  void VisitFields(FieldVisitor& v) override {
    Field(v, "text", text);
    Field(v, "color", color);
    Field(v, "fontSize", fontSize);
    Field(v, "alignment", alignment);
  }
  static void DescribeOps(OpTable<Text>& t) { t.Op("SetText", &Text::SetText); }
};

enum class ImageType { Simple, Filled };
template <>
struct EnumNames<ImageType> {
  static constexpr std::array<std::string_view, 2> names{"Simple", "Filled"};
};

class Image : public ComponentOf<Image> {
 public:
  static constexpr std::string_view kTypeName = "Image";
  std::string sprite;
  Color color = Color::White();
  bool preserveAspect = false;
  ImageType type = ImageType::Simple;

  float fillAmount() const { return fillAmount_; }
  /// Clamped to 0..1; anything that is not a number reads as 0.
  void SetFillAmount(float f);
  void SetSprite(std::string s) { sprite = std::move(s); }

  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<Image>& t) {
    t.Op("SetFillAmount", &Image::SetFillAmount).Op("SetSprite", &Image::SetSprite);
  }

 private:
  float fillAmount_ = 1;
};

class RawImage : public ComponentOf<RawImage> {
 public:
  static constexpr std::string_view kTypeName = "RawImage";
  std::string texture;
  Color color = Color::White();

  void VisitFields(FieldVisitor& v) override {
    Field(v, "texture", texture);
    Field(v, "color", color);
  }
};

/// A scene-authored list of actions, run in order by Invoke().
class EventHook : public ComponentOf<EventHook> {
 public:
  static constexpr std::string_view kTypeName = "EventHook";
  std::vector<UiAction> actions;

  void Invoke();
  void VisitFields(FieldVisitor& v) override { Field(v, "actions", actions); }
  static void DescribeOps(OpTable<EventHook>& t) { t.Op("Invoke", &EventHook::Invoke); }
};

class Button : public ComponentOf<Button> {
 public:
  static constexpr std::string_view kTypeName = "Button";
  bool interactable = true;
  std::vector<UiAction> onClick;  ///< scene-authored; run before the listeners

  /// Run-time listeners, called after the authored actions in the order they were added.
  /// Returns a token for removing this one listener again.
  int AddListener(std::function<void()> fn) {
    listeners_.emplace_back(++nextListener_, std::move(fn));
    return nextListener_;
  }
  void RemoveListener(int token) {
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
  }
  /// Removes the run-time listeners only; the authored actions stay.
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  /// A press: nothing happens unless interactable, enabled and on an active object.
  void Click();
  void SetInteractable(bool on) { interactable = on; }
  int clickCount() const { return clicks_; }

  void VisitFields(FieldVisitor& v) override {
    Field(v, "interactable", interactable);
    Field(v, "onClick", onClick);
  }
  static void DescribeOps(OpTable<Button>& t) {
    t.Op("Click", &Button::Click).Op("SetInteractable", &Button::SetInteractable);
  }

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 0;
  int clicks_ = 0;
};

class Slider : public ComponentOf<Slider> {
 public:
  static constexpr std::string_view kTypeName = "Slider";
  bool interactable = true;
  bool wholeNumbers = false;
  /// Authored actions; an action with a Dynamic argument gets the new value.
  std::vector<UiAction> onValueChanged;

  float value() const { return value_; }
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  /// Clamps (and rounds for whole numbers); notifies only when the stored value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v) { value_ = Constrain(v); }
  /// Re-clamps the value into the new range, notifying if that changes it.
  void SetRange(float min, float max);
  void AddListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }

  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<Slider>& t) { t.Op("SetValue", &Slider::SetValue); }

 private:
  float Constrain(float v) const;
  void Notify();
  float value_ = 0, min_ = 0, max_ = 1;
  std::vector<std::function<void(float)>> listeners_;
};

/// Presses the Button of the active object at `path` (see FindByPath): what a scripted click
/// does, at its place among the frame's input. False when there is none.
bool ClickButtonAt(World& world, const std::string& path);

/// Registers the widget types, and ClickButtonAt as the input module's click target.
void RegisterUiComponents();

}  // namespace recess
