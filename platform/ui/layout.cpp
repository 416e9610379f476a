#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace recess {

float CanvasScale(Vec3 ref, float screenW, float screenH) {
  if (!(ref.x > 0) || !(ref.y > 0) || !(screenW > 0) || !(screenH > 0)) return 1;
  return std::sqrt((screenW / ref.x) * (screenH / ref.y));
}

Rect ResolveRect(const Rect& parent, const RectTransform& rt) {
  float minX = parent.x + rt.anchorMin.x * parent.w, maxX = parent.x + rt.anchorMax.x * parent.w;
  float minY = parent.y + rt.anchorMin.y * parent.h, maxY = parent.y + rt.anchorMax.y * parent.h;
  float w = (maxX - minX) + rt.sizeDelta.x;
  float h = (maxY - minY) + rt.sizeDelta.y;
  // The pivot sits at its place inside the anchor area, moved by the anchored position.
  float pivotX = minX + (maxX - minX) * rt.pivot.x + rt.anchoredPosition.x;
  float pivotY = minY + (maxY - minY) * rt.pivot.y + rt.anchoredPosition.y;
  return {pivotX - w * rt.pivot.x, pivotY - h * rt.pivot.y, w, h};
}

Rect CanvasToScreen(const Rect& r, float scale, float screenH) {
  return {r.x * scale, screenH - (r.y + r.h) * scale, r.w * scale, r.h * scale};
}

Vec3 AlignText(const Rect& box, float textW, float textH, TextAnchor anchor) {
  bool centreX = anchor == TextAnchor::UpperCenter || anchor == TextAnchor::MiddleCenter;
  bool centreY = anchor == TextAnchor::MiddleLeft || anchor == TextAnchor::MiddleCenter;
  float x = box.x + (centreX ? std::max(0.0f, (box.w - textW) * 0.5f) : 0.0f);
  float y = box.y + (centreY ? std::max(0.0f, (box.h - textH) * 0.5f) : 0.0f);
  return {x, y, 0};
}

}  // namespace recess
