#pragma once
// The bundled game in a headless world at a given window size, walked through its screens by
// clicks on buttons, with the UI model's layout in window pixels: what the window tests
// expect the window to show at the same frames.

#include <string>
#include <vector>

#include "app/boot.h"
#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "tests/support/bundled_game.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace recess {

// A rectangle in window pixels, y downwards.
struct Box {
  float x0, y0, x1, y1;
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};

inline std::string Path(const SceneObject& o) {
  std::string p = o.name();
  for (const SceneObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
  return p;
}

// The bundled game at one window size, every level open, walked through the screens a player
// sees: the menu, the level selection, level 1's instructions, level 1 in play, the pause window.
struct WalkedGame {
  recess::testing::TempDir dir;
  World w;
  UiModel* ui = nullptr;
  std::string script;

  WalkedGame(int width, int height) : w(recess::testing::In(dir)) {
    w.log().SetEcho(false);
    recess::testing::WriteProgress(
        dir, recess::testing::Progress(recess::testing::kBundledLevels, recess::testing::kBundledLevels));
    if (!BootGame(w, RECESS_CONTENT_DIR)) return;
    w.Get<Input>().SetScreenSize(width, height);
    ui = &w.Get<UiModel>();
    w.RunFrames(3);
  }

  // Whether a press at the centre of the button at `path` would reach it (nothing over it).
  bool CanPress(const std::string& path) {
    SceneObject* o = FindByPath(w, path);
    if (!o || !o->activeInHierarchy()) return false;
    ui->Build();
    auto r = ui->RectOf(*o);
    return r && ui->PressTarget(r->centre()) == o->GetComponent<Button>();
  }
  // Clicks the button at `path` and runs frames until the button `until` can be pressed. The
  // clicks so far, as an input script for the window, are in `script`.
  bool ClickUntil(const std::string& path, const std::string& until, int limit = 60 * 30) {
    script += std::to_string(w.time().frameCount() + 1) + " click " + path + "\n";
    w.Get<Input>().Click(path);
    for (int i = 0; i < limit; ++i) {
      w.Frame();
      if (CanPress(until)) return true;
    }
    return false;
  }

  Box Pixels(const Rect& r) const {
    const float k = ui->pixelsPerUnit(), h = float(ui->screenHeight());
    return {r.x * k, h - (r.y + r.h) * k, (r.x + r.w) * k, h - r.y * k};
  }
  // Every button and slider the player can press now: shown, and what a press at its centre
  // reaches (not under a window or another control).
  struct Control {
    std::string first;  ///< its path
    Box second;
    bool button;
  };
  std::vector<Control> Pressable() {
    ui->Build();
    std::vector<Control> out;
    for (const UiElement& e : ui->elements()) {
      Component* control = nullptr;
      if (auto* b = e.object->GetComponent<Button>(); b && b->interactable) control = b;
      if (auto* s = e.object->GetComponent<Slider>(); s && s->interactable) control = s;
      if (!control || ui->PressTarget(e.rect.centre()) != control) continue;
      out.push_back({Path(*e.object), Pixels(e.rect), e.object->GetComponent<Button>() == control});
    }
    return out;
  }
  // Every shown picture and text, with where it lies; a backdrop that covers the whole screen
  // is meant to run past its edges and is left out.
  std::vector<std::pair<std::string, Box>> Drawn() {
    ui->Build();
    std::vector<std::pair<std::string, Box>> out;
    const float w = float(ui->screenWidth()), h = float(ui->screenHeight());
    for (const UiElement& e : ui->elements()) {
      if (!e.object->GetComponent<Image>() && !e.object->GetComponent<Text>() && !e.object->GetComponent<Slider>())
        continue;
      Box b = Pixels(e.rect);
      if (b.x0 <= 0.5f && b.y0 <= 0.5f && b.x1 >= w - 0.5f && b.y1 >= h - 0.5f) continue;
      out.emplace_back(Path(*e.object), b);
    }
    return out;
  }
};

}  // namespace recess
