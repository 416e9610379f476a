#pragma once
// The game's canvases and the dialogue line through Dear ImGui. Call between ImGui::NewFrame
// and ImGui::Render. Widgets act on the game only through Button::Click, Slider::SetValue and
// Conversation::Advance.

namespace recess {
class World;
}

namespace recess::window {

class UiDrawer {
 public:
  void Draw(World& world);
  /// The pointer is over a widget or a UI window (or dragging one): keep it from the game.
  /// ImGui's own WantCaptureMouse is not used because the full-screen canvas layer would
  /// swallow every click.
  bool pointerOverUi() const { return overUi_; }

 private:
  bool overUi_ = false;
};

}  // namespace recess::window
