#include "app/window/draw_ui.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/layout.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/packages/dialogue.h"
#include "platform/ui/widgets.h"

namespace recess::window {

namespace {

ImVec4 ToImGui(Color c) { return {c.r, c.g, c.b, c.a}; }

// One canvas being drawn: where its positioned widgets go and how big things are.
struct CanvasPass {
  float scale = 1;     // screen units per canvas unit
  float screenH = 0;
  bool stacked = false;  // inside the per-canvas window rather than at a rectangle
  int serial = 0;        // keeps ImGui ids apart for same-named objects
};

// Sets the cursor to the widget's rectangle (when positioned) and returns its screen size.
ImVec2 Begin(const CanvasPass& pass, const Rect& canvasRect) {
  if (pass.stacked) return {0, 0};
  Rect s = CanvasToScreen(canvasRect, pass.scale, pass.screenH);
  ImGui::SetCursorScreenPos({s.x, s.y});
  return {std::max(s.w, 1.0f), std::max(s.h, 1.0f)};
}

void FontFor(const CanvasPass& pass, int fontSize) {
  // ImGui's built-in font is 13 px; a canvas font size is in canvas units.
  float px = std::max(fontSize, 1) * (pass.stacked ? 1.0f : pass.scale);
  ImGui::SetWindowFontScale(std::clamp(px / 13.0f, 0.5f, 4.0f));
}

void DrawText(const CanvasPass& pass, const Text& t, const Rect& r) {
  ImVec2 size = Begin(pass, r);
  FontFor(pass, t.fontSize);
  ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(t.color));
  if (!pass.stacked && t.alignment != TextAnchor::UpperLeft) {
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImVec2 text = ImGui::CalcTextSize(t.text.c_str(), nullptr, false, size.x);
    Vec3 p = AlignText({at.x, at.y, size.x, size.y}, text.x, text.y, t.alignment);
    ImGui::SetCursorScreenPos({p.x, p.y});
  }
  if (!pass.stacked) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + size.x);
  ImGui::TextUnformatted(t.text.c_str());
  if (!pass.stacked) ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void DrawButton(const CanvasPass& pass, Button& b, const Rect& r) {
  const Text* label = b.gameObject().GetComponentInChildren<Text>();
  std::string text = label && !label->text.empty() ? label->text : b.gameObject().name();
  ImVec2 size = Begin(pass, r);
  FontFor(pass, label ? label->fontSize : 14);
  ImGui::BeginDisabled(!b.interactable);
  // Queued like any input, so the click happens at the next frame start (and is recorded).
  if (ImGui::Button((text + "##" + std::to_string(pass.serial)).c_str(), size))
    b.world().Get<Input>().Click(ObjectPath(b.gameObject()));
  ImGui::EndDisabled();
}

void DrawSlider(const CanvasPass& pass, Slider& s, const Rect& r) {
  ImVec2 size = Begin(pass, r);
  // A slider has no font of its own: its value fits the bar's height.
  FontFor(pass, pass.stacked ? 14 : std::max(14, int(r.h * 0.6f)));
  if (!pass.stacked) ImGui::SetNextItemWidth(size.x);
  float v = s.value();
  ImGui::BeginDisabled(!s.interactable);
  std::string id = "##" + s.gameObject().name() + std::to_string(pass.serial);
  if (ImGui::SliderFloat(id.c_str(), &v, s.minValue(), s.maxValue(), s.wholeNumbers ? "%.0f" : "%.2f"))
    s.SetValue(v);
  ImGui::EndDisabled();
}

void DrawImage(const CanvasPass& pass, const Image& img, const Rect& r) {
  ImVec2 size = Begin(pass, r);
  if (pass.stacked) size = {200, 16};
  if (img.type == ImageType::Filled) {
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ToImGui(img.color));
    ImGui::ProgressBar(img.fillAmount(), size, "");
    ImGui::PopStyleColor();
    return;
  }
  ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddRectFilled(p, {p.x + size.x, p.y + size.y},
                                            ImGui::ColorConvertFloat4ToU32(ToImGui(img.color)));
  ImGui::Dummy(size);
}

// The object's own widgets, then its children's. A button's label text and a slider's parts
// are drawn by the button or slider itself. An element is positioned when it or an ancestor
// below the canvas has a RectTransform; the others are stacked in the canvas's window.
void DrawTree(CanvasPass& pass, SceneObject& o, const Rect& parent, bool parentPositioned, bool underButton,
              bool positionedPass) {
  if (!o.activeInHierarchy()) return;
  const RectTransform* rt = o.GetComponent<RectTransform>();
  Rect r = rt ? ResolveRect(parent, *rt) : parent;
  bool positioned = parentPositioned || rt != nullptr;
  pass.stacked = !positioned;
  ++pass.serial;
  auto* button = o.GetComponent<Button>();
  auto* slider = o.GetComponent<Slider>();
  if (positionedPass == positioned) {
    if (button && button->enabled()) {
      DrawButton(pass, *button, r);
    } else if (slider && slider->enabled()) {
      DrawSlider(pass, *slider, r);
    } else {
      if (auto* img = o.GetComponent<Image>(); img && img->enabled()) DrawImage(pass, *img, r);
      if (auto* t = o.GetComponent<Text>(); t && t->enabled() && !underButton) DrawText(pass, *t, r);
    }
  }
  if (slider) return;
  for (SceneObject* child : o.children())
    DrawTree(pass, *child, r, positioned, underButton || button != nullptr, positionedPass);
}

bool HasPositioned(const SceneObject& o) {
  if (!o.activeInHierarchy()) return false;
  if (o.GetComponent<RectTransform>()) return true;
  return std::any_of(o.children().begin(), o.children().end(), [](SceneObject* c) { return HasPositioned(*c); });
}

bool HasStacked(const SceneObject& o) {
  if (!o.activeInHierarchy() || o.GetComponent<RectTransform>()) return false;
  if (o.GetComponent<Text>() || o.GetComponent<Button>() || o.GetComponent<Slider>() || o.GetComponent<Image>())
    return true;
  return std::any_of(o.children().begin(), o.children().end(), [](SceneObject* c) { return HasStacked(*c); });
}

void DrawCanvas(const Canvas& canvas, int index, bool& overUi) {
  const ImGuiIO& io = ImGui::GetIO();
  CanvasPass pass;
  pass.scale = CanvasScale(canvas.referenceResolution, io.DisplaySize.x, io.DisplaySize.y);
  pass.screenH = io.DisplaySize.y;
  Rect full{0, 0, io.DisplaySize.x / pass.scale, io.DisplaySize.y / pass.scale};
  SceneObject& root = canvas.gameObject();
  std::string id = "##canvas" + std::to_string(index);

  if (HasPositioned(root)) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                             ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::Begin((root.name() + id).c_str(), nullptr, flags);
    for (SceneObject* child : root.children()) DrawTree(pass, *child, full, false, false, true);
    ImGui::End();
    ImGui::PopStyleVar();
  }
  if (std::any_of(root.children().begin(), root.children().end(), [](SceneObject* c) { return HasStacked(*c); })) {
    ImGui::SetNextWindowPos({20.0f + 30.0f * index, 60.0f + 30.0f * index}, ImGuiCond_FirstUseEver);
    ImGui::Begin((root.name() + id + "stack").c_str(), nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    for (SceneObject* child : root.children()) DrawTree(pass, *child, full, false, false, false);
    overUi |= ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows);
    ImGui::End();
  }
}

void DrawDialogue(bool& overUi) {
  DialogueManager* manager = DialogueManager::ins.get().get();
  Conversation* talk = manager ? manager->current() : nullptr;
  if (!talk || !talk->isRunning() || !talk->currentLine()) return;
  const ImGuiIO& io = ImGui::GetIO();
  float w = std::min(io.DisplaySize.x * 0.8f, 900.0f);
  ImGui::SetNextWindowPos({(io.DisplaySize.x - w) / 2, io.DisplaySize.y - 150});
  ImGui::SetNextWindowSize({w, 110});
  ImGui::Begin("##dialogue", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImGui::SetWindowFontScale(1.5f);
  std::string line = talk->speaker().empty() ? talk->text() : talk->speaker() + ": " + talk->text();
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(line.c_str());
  ImGui::PopTextWrapPos();
  bool hovered = ImGui::IsWindowHovered();
  overUi |= hovered;
  if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) talk->Advance();
  ImGui::End();
}

}  // namespace

void UiDrawer::Draw(World& world) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : world.FindComponents<Canvas>()) {
    if (!c->isActiveAndEnabled()) continue;
    const SceneObject* parent = c->gameObject().parent();
    // A canvas inside another is drawn as part of the outer one.
    if (parent && parent->GetComponentInParent<Canvas>()) continue;
    canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  bool over = false;
  int index = 0;
  for (const Canvas* c : canvases) DrawCanvas(*c, index++, over);
  DrawDialogue(over);
  over |= ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
  overUi_ = over;
}

}  // namespace recess::window
