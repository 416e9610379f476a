// The juice as the UI drawer feeds it from the world it draws each picture, without a display:
// a heavy hit on the body tagged "Player" shakes the camera and one on anyone else does not, and
// the confetti of a win stops when a window opens over the one it fell on.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "app/window/draw_ui.h"
#include "platform/core/world.h"
#include "platform/packages/character.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"

namespace recess::window {
namespace {

// An ImGui context without a display, for as long as it lives.
struct Imgui {
  Imgui() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {1280, 720};
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  ~Imgui() { ImGui::DestroyContext(); }
};

// A world and the UI drawn over it; the drawer goes before the world it listens to.
struct Drawn {
  Imgui imgui;
  World w;
  UiDrawer ui;

  // One game frame, then the UI drawn over it as the window does.
  void Picture() {
    w.Frame();
    ImGui::NewFrame();
    ui.Draw(w);
    ImGui::EndFrame();
  }
  HealthController& Body(const std::string& tag, int full) {
    SceneObject& o = w.CreateObject(tag);
    o.SetTag(tag);
    auto* h = o.AddComponent<HealthController>();
    h->maxHealth = full;
    h->currentHealth = float(full);
    return *h;
  }
  // A window's backdrop: a see-through colour over the whole screen.
  SceneObject& Backdrop(SceneObject& canvas, const char* name) {
    SceneObject& o = w.CreateObject(name, &canvas);
    auto* rt = o.AddComponent<RectTransform>();
    rt->sizeDelta = {4000, 4000, 0};
    o.AddComponent<Image>()->color = {0, 0, 0, 0.45f};
    return o;
  }
};

TEST(DrawnJuice, AHeavyHitOnThePlayerShakesTheCamera) {
  struct Case {
    const char* tag;
    int full;
    float hit;
    bool shakes;
  };
  const Case cases[] = {
      {"Player", 100, 30, true}, {"Player", 100, 20, false}, {"Player", 40, 10, true}, {"Enemy", 100, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " of " + std::to_string(c.full) + " hit for " + std::to_string(int(c.hit)));
    Drawn d;
    HealthController& h = d.Body(c.tag, c.full);
    d.Picture();
    d.Picture();
    EXPECT_EQ(d.ui.juice().shake(), Vec3{});
    h.TakeDamage(c.hit);
    d.Picture();
    EXPECT_EQ(d.ui.juice().shake() != Vec3{}, c.shakes);
  }
}

TEST(DrawnJuice, ConfettiStopsWhenAWindowOpensOverTheOneItFellOn) {
  for (const bool shopOpens : {false, true}) {
    SCOPED_TRACE(shopOpens ? "the shop opens over the reward" : "the reward stays on top");
    Drawn d;
    SceneObject& canvas = d.w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>()->referenceResolution = {1280, 720, 0};
    d.Backdrop(canvas, "Reward");
    SceneObject& shop = d.Backdrop(canvas, "Shop");
    shop.SetActive(false);
    d.Picture();
    EngineEvent won{EventKind::LevelOutcome, "", 1};
    won.outcome = LevelOutcome::Up;
    d.w.Emit(won);
    for (int i = 0; i < 20; ++i) d.Picture();
    ASSERT_GT(d.ui.juice().count(Juice::Piece::Confetti), 0) << "raining over the reward";
    shop.SetActive(shopOpens);
    d.Picture();
    EXPECT_EQ(d.ui.juice().count(Juice::Piece::Confetti) > 0, !shopOpens);
  }
}

}  // namespace
}  // namespace recess::window
