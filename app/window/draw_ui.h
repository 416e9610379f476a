#pragma once
// The game's UI drawn from the UI model (platform/ui/layout.h) through Dear ImGui's draw
// lists: panels, sprites, texts in DejaVu Sans, bars, sliders, the on-screen joystick, the
// minimap and the conversation line. Nothing here reacts to input: presses reach the game
// as pointer input and the UI model decides what they hit, as in a headless run.
//
// Call Init once after the ImGui context exists and before its first frame; Draw between
// ImGui::NewFrame and ImGui::Render.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app/window/juice.h"
#include "platform/core/events.h"
#include "platform/ui/layout.h"

struct ImFont;

namespace recess {
class World;
}

namespace recess::window {

/// Where the play screen's own drawings (the minimap, the conversation line) go among the UI
/// model's elements in drawing order: just before the first one that covers the whole screen
/// (an open window's backdrop, the fade, the loading screen), so every window lies over them;
/// after them all when nothing covers the screen. `screen` is the screen in UI units.
size_t PlayLayerEnd(const std::vector<UiElement>& elements, const Rect& screen);

struct Painter;

class UiDrawer {
 public:
  UiDrawer() = default;
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;

  /// Loads the fonts (DejaVu Sans, else ImGui's own) and remembers where sprites live.
  void Init(const std::string& spriteDir);
  void Draw(World& world);
  /// The font for text standing in the world: the largest baked size.
  const ImFont* WorldFont() const;
  /// Whether the TrueType font was found.
  bool trueType() const { return trueType_; }

  struct Texture {
    unsigned id = 0;
    int w = 0, h = 0;
  };
  /// The sprite of that name (spriteDir/NAME.png), loaded on first use; id 0 when missing.
  const Texture& Sprite(const std::string& name);
  /// Lets every sprite texture go (low memory, a lost context); each is loaded again on use.
  void ReleaseTextures();
  /// The coins and confetti in flight, and the camera's shake.
  const Juice& juice() const { return juice_; }

 private:
  std::string spriteDir_;
  std::map<std::string, Texture> sprites_;
  ImFont* fonts_[3] = {};
  ImFont* bold_ = nullptr;
  bool trueType_ = false;
  // The celebrations hear the world they are drawn over from its first frame drawn on.
  Juice juice_;
  World* heard_ = nullptr;
  Subscription hearing_;
  double lastTime_ = 0;
  /// `top`: the window on top this picture, or null.
  void DrawJuice(World& world, Painter& p, const void* top);
  friend struct Painter;
};

}  // namespace recess::window
