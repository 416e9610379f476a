#pragma once
// Where UI elements are, in what order they are drawn, and which one a press lands on. The
// headless build keeps this model too, so a test (or a replayed recording) presses exactly
// what a person in the window would.
//
// Order: canvases by sorting order (ties: creation order), inside a canvas parents before
// children and siblings in order, so later elements lie on top. A press goes to the topmost
// element under it, the reverse of drawing: a Button or Slider takes it (a press on a
// button's label or icon is the button's), an Image takes it and does nothing (a window's
// panel keeps presses from what lies under it), texts let it through. Presses that no element
// takes belong to the game (the on-screen joystick).

#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace recess {

/// An axis-aligned rectangle. In canvas and UI units y grows upwards from the bottom-left
/// corner; in screen units (what the window draws in) y grows downwards from the top-left.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec3 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec3 centre() const { return {x + w / 2, y + h / 2, 0}; }
};

/// The reference of UI units, the space of pointer positions: canvas units of a canvas of
/// this reference resolution, so a recorded touch lands on the same widget at any pixel density.
inline constexpr Vec3 kUiReference{1280, 720, 0};

/// Canvas units per screen unit are 1/scale: the smaller of the width and height ratios, so
/// the canvas grows beyond its reference resolution in one direction and never shrinks below
/// it. Whatever is authored inside the reference stays on screen at any shape: a 20:9 phone
/// gets more room at the sides, a 4:3 tablet above and below.
float CanvasScale(Vec3 referenceResolution, float screenW, float screenH);

/// The rectangle of an element with these anchors inside its parent's rectangle. `unit`
/// converts the element's own lengths (anchored position, size) into the parent's units.
Rect ResolveRect(const Rect& parent, const RectTransform& rt, float unit = 1);

/// Canvas (or UI) units to screen units.
Rect CanvasToScreen(const Rect& r, float scale, float screenH);

/// Top-left corner (screen units) of a text of size textW x textH placed in `box` by `anchor`.
/// A text larger than its box starts at the box's edge.
Vec3 AlignText(const Rect& box, float textW, float textH, TextAnchor anchor);

/// Lays its children out in a grid of equal cells, in sibling order, row by row from the top
/// left; the grid as a whole is centred in this element. Inactive children take no cell.
class GridLayout : public ComponentOf<GridLayout> {
 public:
  static constexpr std::string_view kTypeName = "GridLayout";
  Vec3 cellSize{160, 160, 0};
  Vec3 spacing{20, 20, 0};
  int columns = 0;  ///< 0: as many as fit the width

  void VisitFields(FieldVisitor& v) override {
    Field(v, "cellSize", cellSize);
    Field(v, "spacing", spacing);
    Field(v, "columns", columns);
  }
};

/// One element as laid out for the current screen.
struct UiElement {
  SceneObject* object = nullptr;
  Rect rect;          ///< UI units
  float unit = 1;     ///< UI units per canvas unit of this element (canvas and local scales)
  int canvas = 0;     ///< index of its canvas in drawing order
  bool underButton = false;  ///< a part of a button (its label, its icons)
};

class UiModel : public Subsystem {
 public:
  explicit UiModel(World& world);

  /// Lays out every active canvas for the input module's screen size.
  void Build();
  /// Every active element, in drawing order (as of the last Build).
  const std::vector<UiElement>& elements() const { return elements_; }
  /// The element of this object, laid out now; null when it is not shown.
  const UiElement* Find(const SceneObject& o);
  /// Where a button (or any element) is, in UI units, laid out now.
  std::optional<Rect> RectOf(const SceneObject& o);
  /// The topmost element under `p` that takes a press (after Build), or null.
  const UiElement* HitTest(Vec3 p) const;
  /// The Button or Slider a press at `p` would work (after Build), or null.
  Component* PressTarget(Vec3 p) const;

  /// Screen size in pixels and UI units per pixel of the last Build.
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }

  /// The button a gamepad's d-pad has moved the focus to, while it is pressable; else null.
  /// The d-pad moves it to the nearest pressable button that way (the first press picks one
  /// in the topmost canvas); A presses it, B presses the way back (a Back, Close, Resume or
  /// No-thanks button on screen). Moving a pointer drops it.
  Button* focused();

  /// Turns this frame's pointer events into presses, drags and clicks, and the d-pad's into
  /// focus moves.
  void FrameStart() override;

 private:
  const UiElement* Laid(const SceneObject& o) const;
  void Walk(SceneObject& o, const Rect& parent, float unit, int canvas, bool underButton);
  void Press(int finger, Vec3 p);
  void Drag(int finger, Vec3 p);
  void Lift(int finger, Vec3 p);
  void Navigate();
  /// Buttons a press at their centre would reach now, with where they are.
  std::vector<std::pair<Button*, const UiElement*>> Pressable();

  World& world_;
  Input& input_;
  std::vector<UiElement> elements_;
  int screenW_ = 0, screenH_ = 0;
  float pixelsPerUnit_ = 1;
  struct Held {
    int finger;
    Ref<Button> button;
    Ref<Slider> slider;
  };
  std::vector<Held> held_;
  Ref<Button> focus_;
};

/// Where on a slider's bar a pointer at `x` (UI units) sets it.
float SliderValueAt(const Slider& s, const Rect& bar, float x);

void RegisterLayoutComponents();

}  // namespace recess
