#pragma once
// Where UI elements go on screen: canvas scaling and RectTransform anchors.

#include "platform/core/math.h"
#include "platform/ui/widgets.h"

namespace recess {

/// An axis-aligned rectangle. In canvas units y grows upwards from the bottom-left corner;
/// in screen units (what ImGui draws in) y grows downwards from the top-left.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

/// The reference of UI units, the space of pointer positions: canvas units of a canvas of
/// this reference resolution, so a recorded touch lands on the same widget at any pixel density.
inline constexpr Vec3 kUiReference{1280, 720, 0};

/// Canvas units per screen unit are 1/scale: the geometric mean of the width and height
/// ratios, so a canvas authored for 1920x1080 keeps its proportions in any window.
float CanvasScale(Vec3 referenceResolution, float screenW, float screenH);

/// The rectangle of an element with these anchors inside its parent's rectangle (canvas units).
Rect ResolveRect(const Rect& parent, const RectTransform& rt);

/// Canvas units to screen units.
Rect CanvasToScreen(const Rect& r, float scale, float screenH);

/// Top-left corner (screen units) of a text of size textW x textH placed in `box` by `anchor`.
/// A text larger than its box starts at the box's edge.
Vec3 AlignText(const Rect& box, float textW, float textH, TextAnchor anchor);

}  // namespace recess
