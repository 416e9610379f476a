/*
 * Lays out the UI tree as a flat list of rectangles and turns pointer and d-pad input into button
 * clicks and slider changes. Build walks the outermost canvases and fills elements_ in drawing
 * order; HitTest reads that list backwards, and PressTarget climbs from the hit to the widget it
 * works. FrameStart serves the pad first, then lays out once and feeds pointer events to Press,
 * Drag and Lift, which share held_ to remember what a finger went down on. Build refills
 * elements_, so a UiElement pointer must not be used after the next one.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace recess {

float CanvasScale(Vec3 ref, float screenW, float screenH) {
  // Written as negated comparisons so that NaN is caught along with zero and negative sizes;
  // callers can then divide by the result.
  if (!(ref.x > 0) || !(ref.y > 0) || !(screenW > 0) || !(screenH > 0)) return 1;
  // For a 1280x720 reference on a 2400x1080 screen the ratios are 1.875 and 1.5, so the scale is
  // 1.5 and the canvas measures 1600x720.
  return std::min(screenW / ref.x, screenH / ref.y);
}

Rect ResolveRect(const Rect& parent, const RectTransform& rt, float unit) {
  float minX = parent.x + rt.anchorMin.x * parent.w, maxX = parent.x + rt.anchorMax.x * parent.w;
  float minY = parent.y + rt.anchorMin.y * parent.h, maxY = parent.y + rt.anchorMax.y * parent.h;
  // sizeDelta is added to the anchor area: with both anchors equal it is the whole size, with
  // anchors 0 and 1 in a parent 1000 wide a sizeDelta of -40 gives 960.
  float w = (maxX - minX) + rt.sizeDelta.x * unit;
  float h = (maxY - minY) + rt.sizeDelta.y * unit;
  // The pivot sits at its place inside the anchor area, moved by the anchored position.
  float pivotX = minX + (maxX - minX) * rt.pivot.x + rt.anchoredPosition.x * unit;
  float pivotY = minY + (maxY - minY) * rt.pivot.y + rt.anchoredPosition.y * unit;
  return {pivotX - w * rt.pivot.x, pivotY - h * rt.pivot.y, w, h};
}

Rect CanvasToScreen(const Rect& r, float scale, float screenH) {
  // The vertical flip makes the top edge, r.y + r.h, the new y: at scale 1.5 and height 1080, a
  // top edge at 720 lands on 0.
  return {r.x * scale, screenH - (r.y + r.h) * scale, r.w * scale, r.h * scale};
}

Vec3 AlignText(const Rect& box, float textW, float textH, TextAnchor anchor) {
  bool centreX = anchor == TextAnchor::UpperCenter || anchor == TextAnchor::MiddleCenter;
  bool centreY = anchor == TextAnchor::MiddleLeft || anchor == TextAnchor::MiddleCenter;
  float x = box.x + (centreX ? std::max(0.0f, (box.w - textW) * 0.5f) : 0.0f);
  float y = box.y + (centreY ? std::max(0.0f, (box.h - textH) * 0.5f) : 0.0f);
  return {x, y, 0};
}

float SliderValueAt(const Slider& s, const Rect& bar, float x) {
  // A pointer beyond either end gives that end's value, and a bar without width gives the minimum.
  float t = bar.w > 0 ? std::clamp((x - bar.x) / bar.w, 0.0f, 1.0f) : 0.0f;
  return s.minValue() + t * (s.maxValue() - s.minValue());
}

// --- UiModel ---------------------------------------------------------------------------------

UiModel::UiModel(World& world) : world_(world), input_(world.Get<Input>()) {}

namespace {

// A cell of a grid: the rectangle of child number `i` of `count`.
Rect GridCell(const GridLayout& g, const Rect& area, float unit, int i, int count) {
  // The lower limits are applied before scaling, so authored zero or negative sizes cannot make
  // the column division below meaningless.
  float cw = std::max(g.cellSize.x, 1.0f) * unit, ch = std::max(g.cellSize.y, 1.0f) * unit;
  float sx = std::max(g.spacing.x, 0.0f) * unit, sy = std::max(g.spacing.y, 0.0f) * unit;
  // The extra gap makes up for the last column having none after it: 700 wide with cells of 160
  // and gaps of 20 gives 720 / 180 = 4 columns.
  int cols = g.columns > 0 ? g.columns : std::max(1, int((area.w + sx) / (cw + sx)));
  // No more columns than children, so that a single short row is centred by its real width.
  cols = std::min(cols, std::max(count, 1));
  int rows = (count + cols - 1) / cols;
  float totalW = float(cols) * cw + float(cols - 1) * sx, totalH = float(rows) * ch + float(rows - 1) * sy;
  float left = area.x + (area.w - totalW) / 2, top = area.y + (area.h + totalH) / 2;
  int col = i % cols, row = i / cols;
  // y grows upwards, so row + 1 cell heights are taken off the top to reach the cell's bottom
  // edge.
  return {left + float(col) * (cw + sx), top - float(row + 1) * ch - float(row) * sy, cw, ch};
}

// interactable is not looked at: a greyed-out button still stops the press from reaching what lies
// under it.
bool TakesPress(const SceneObject& o) {
  if (auto* b = o.GetComponent<Button>(); b && b->enabled()) return true;
  if (auto* s = o.GetComponent<Slider>(); s && s->enabled()) return true;
  if (auto* i = o.GetComponent<Image>(); i && i->enabled()) return true;
  if (auto* r = o.GetComponent<RawImage>(); r && r->enabled()) return true;
  return false;
}

}  // namespace

void UiModel::Build() {
  elements_.clear();
  screenW_ = input_.screenWidth();
  screenH_ = input_.screenHeight();
  const float ui = CanvasScale(kUiReference, float(screenW_), float(screenH_));
  pixelsPerUnit_ = ui;
  std::vector<Canvas*> canvases;
  for (Canvas* c : world_.Live<Canvas>()) {
    const SceneObject* parent = c->gameObject().parent();
    if (parent && parent->GetComponentInParent<Canvas>()) continue;  // part of the outer one
    canvases.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder keep the order in which Live gave them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  const Rect screen{0, 0, float(screenW_) / ui, float(screenH_) / ui};
  int index = 0;
  for (Canvas* c : canvases) {
    // A canvas with a 1920x1080 reference on a 1280x720 screen has scale 0.667 while ui is 1, so
    // 90 of its units take 60 UI units.
    float unit = CanvasScale(c->referenceResolution, float(screenW_), float(screenH_)) / ui;
    SceneObject& root = c->gameObject();
    // The root always fills the screen; its own RectTransform and local scale are not applied.
    elements_.push_back({&root, screen, unit, index, false});
    for (SceneObject* child : root.children()) Walk(*child, screen, unit, index, false);
    ++index;
  }
  // The joystick sits where its element is; a press near it drives it.
  for (const UiElement& e : elements_)
    if (auto* j = e.object->GetComponent<Joystick>()) j->SetCentre(e.rect.centre());
}

void UiModel::Walk(SceneObject& o, const Rect& parent, float unit, int canvas, bool underButton) {
  if (!o.activeInHierarchy()) return;
  Rect r = parent;
  const SceneObject* p = o.parent();
  const GridLayout* grid = p ? p->GetComponent<GridLayout>() : nullptr;
  // An enabled grid on the parent decides the rectangle alone, and the child's RectTransform is
  // ignored.
  if (grid && grid->enabled()) {
    int i = 0, n = 0;
    for (SceneObject* sib : p->children()) {
      if (!sib->activeInHierarchy()) continue;
      if (sib == &o) i = n;
      ++n;
    }
    r = GridCell(*grid, parent, unit, i, n);
  } else if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
    r = ResolveRect(parent, *rt, unit);
  }
  // A scaled element shrinks or grows about its centre, and its contents with it.
  Vec3 s = o.localScale();
  if (s.x != 1 || s.y != 1) {
    Vec3 c = r.centre();
    r = {c.x - r.w * s.x / 2, c.y - r.h * s.y / 2, r.w * s.x, r.h * s.y};
    // unit is one number for both axes, so an uneven scale enters as its geometric mean: 4 by 1
    // doubles it.
    unit *= std::sqrt(std::fabs(s.x * s.y));
  }
  elements_.push_back({&o, r, unit, canvas, underButton});
  bool button = o.GetComponent<Button>() != nullptr;
  for (SceneObject* child : o.children()) Walk(*child, r, unit, canvas, underButton || button);
}

// Reads the last layout without rebuilding, unlike Find, so pointers already held stay valid.
const UiElement* UiModel::Laid(const SceneObject& o) const {
  for (const UiElement& e : elements_)
    if (e.object == &o) return &e;
  return nullptr;
}

const UiElement* UiModel::Find(const SceneObject& o) {
  Build();
  return Laid(o);
}

std::optional<Rect> UiModel::RectOf(const SceneObject& o) {
  const UiElement* e = Find(o);
  if (!e) return std::nullopt;
  return e->rect;
}

const UiElement* UiModel::HitTest(Vec3 p) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (it->rect.Contains(p) && TakesPress(*it->object)) return &*it;
  return nullptr;
}

Component* UiModel::PressTarget(Vec3 p) const {
  const UiElement* hit = HitTest(p);
  // A press on a button's label or icon works the button.
  for (SceneObject* o = hit ? hit->object : nullptr; o; o = o->parent()) {
    if (auto* b = o->GetComponent<Button>(); b && b->enabled()) return b;
    if (auto* s = o->GetComponent<Slider>(); s && s->enabled()) return s;
    // The climb ends at the nearest canvas, after its own object has been tried.
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

std::vector<std::pair<Button*, const UiElement*>> UiModel::Pressable() {
  std::vector<std::pair<Button*, const UiElement*>> out;
  for (const UiElement& e : elements_) {
    auto* b = e.object->GetComponent<Button>();
    // The test press at the centre drops buttons covered by another window, so the d-pad cannot
    // reach them.
    if (b && b->interactable && b->isActiveAndEnabled() && PressTarget(e.rect.centre()) == b) out.emplace_back(b, &e);
  }
  return out;
}

// focus_ is kept while its button is covered, so the focus shows again once the button can be
// pressed.
Button* UiModel::focused() {
  Button* b = focus_.get();
  if (!b) return nullptr;
  Build();
  for (auto& [candidate, e] : Pressable())
    if (candidate == b) return b;
  return nullptr;
}

void UiModel::Navigate() {
  const Vec3 dirs[] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
  const PadButton pads[] = {PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft, PadButton::DpadRight};
  int moved = -1;
  for (int i = 0; i < 4; ++i)
    if (input_.GetPadButtonDown(pads[i])) moved = i;
  const bool press = input_.GetPadButtonDown(PadButton::A), back = input_.GetPadButtonDown(PadButton::B);
  // Skips the layout on frames without pad use; A and B count only while the focused button
  // exists.
  if (moved < 0 && !((press || back) && focus_.get())) return;
  Build();
  const auto candidates = Pressable();
  const UiElement* at = nullptr;
  for (auto& [b, e] : candidates)
    if (b == focus_.get()) at = e;
  if (moved >= 0) {
    if (!at) {
      // The first press: a button of the topmost window (the last canvas drawn).
      const UiElement* pick = nullptr;
      for (auto& [b, e] : candidates)
        if (!pick || e->canvas > pick->canvas) pick = e;
      if (pick) focus_ = Ref<Button>(pick->object->GetComponent<Button>());
      return;
    }
    const Vec3 from = at->rect.centre(), way = dirs[moved];
    const UiElement* best = nullptr;
    float bestScore = 1e30f;
    for (auto& [b, e] : candidates) {
      if (e == at) continue;
      const Vec3 d = e->rect.centre() - from;
      const float along = Dot(d, way);
      // Buttons level with the focused one or behind it are no candidates for this direction.
      if (along <= 1) continue;
      // way is a unit axis, so this cross product is the sideways distance. A button 200 straight
      // ahead scores 200 and beats one 100 ahead and 80 aside, which scores 260.
      const float across = std::fabs(d.x * way.y - d.y * way.x);
      const float score = along + 2 * across;  // straight on before far to a side
      if (score < bestScore) bestScore = score, best = e;
    }
    if (best) focus_ = Ref<Button>(best->object->GetComponent<Button>());
    return;
  }
  if (press && at) {
    focus_->Click();
    return;
  }
  if (back) {
    for (auto& [b, e] : candidates) {
      const std::string& n = e->object->name();
      for (std::string_view way : {"Back", "Close", "Resume", "NoThanks"})
        if (n.find(way) != std::string::npos) {
          b->Click();
          // Leaves at once, because the click may change the scene that candidates points into.
          return;
        }
    }
  }
}

void UiModel::FrameStart() {
  Navigate();
  const auto& events = input_.pointerEvents();
  if (events.empty()) return;
  focus_ = {};  // a pointer in use: no focus to show
  Build();
  for (const InputEvent& e : events) {
    // A finger not yet in held_ is pressing; one already there is dragging until its event is off.
    auto held = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.finger == e.finger; });
    if (e.on && held == held_.end()) Press(e.finger, e.position);
    else if (e.on) Drag(e.finger, e.position);
    else Lift(e.finger, e.position);
  }
}

void UiModel::Press(int finger, Vec3 p) {
  Held h{finger, {}, {}};
  // Claimed for whatever takes the press, even a plain panel with no button or slider to work.
  if (HitTest(p)) input_.Claim(finger);
  Component* target = PressTarget(p);
  if (auto* b = target ? target->As<Button>() : nullptr) h.button = Ref<Button>(b);
  if (auto* s = target ? target->As<Slider>() : nullptr) {
    h.slider = Ref<Slider>(s);
    if (const UiElement* e = Laid(s->gameObject()); e && s->interactable) s->SetValue(SliderValueAt(*s, e->rect, p.x));
  }
  // Recorded even without a target, so a finger that slides onto a button later counts as a drag
  // and does not press it.
  held_.push_back(h);
}

void UiModel::Drag(int finger, Vec3 p) {
  for (Held& h : held_) {
    if (h.finger != finger) continue;
    Slider* s = h.slider.get();
    if (!s || !s->interactable) return;
    // Uses the slider remembered from the press, so it keeps following x when the finger leaves
    // the bar.
    if (const UiElement* e = Laid(s->gameObject())) s->SetValue(SliderValueAt(*s, e->rect, p.x));
    return;
  }
}

void UiModel::Lift(int finger, Vec3 p) {
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.finger == finger; });
  if (it == held_.end()) return;
  Ref<Button> pressed = it->button;
  // The record goes before the click runs, since the button's actions can do anything; pressed
  // keeps the reference.
  held_.erase(it);
  // A click is a press and a release on the same button, as on any toolkit: sliding off
  // before lifting cancels it.
  Button* b = pressed.get();
  if (b && PressTarget(p) == b) {
    b->Click();
    Build();  // the click may have opened or closed windows
  }
}

void RegisterLayoutComponents() { Components().Register<GridLayout>(); }

}  // namespace recess
