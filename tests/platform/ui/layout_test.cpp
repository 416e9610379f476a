// The UI model's layout, drawing order and hit-testing, driven by pointer input as the window
// and a replayed recording drive it.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/ui/layout.h"

namespace recess {
namespace {

// Anchors and pivot keep their defaults, and the tests count on those being the centre: an offset
// of {0, 150} on the 1280 x 720 canvas is looked for at (640, 510).
RectTransform* Place(SceneObject& o, Vec3 pos, Vec3 size) {
  auto* rt = o.AddComponent<RectTransform>();
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

// The references are bound from w while the fixture is built, so w has to stay declared before
// them. Pointer positions in the tests use the canvas's reference units with y growing upwards,
// which makes (640, 360) the middle of the screen.
struct UiScreen : ::testing::Test {
  World w;
  Input& input = w.Get<Input>();
  UiModel& ui = w.Get<UiModel>();
  SceneObject& canvas = w.CreateObject("Canvas");
  void SetUp() override {
    auto* c = canvas.AddComponent<Canvas>();
    c->referenceResolution = {1280, 720, 0};
  }
  SceneObject& Make(const char* name, SceneObject& parent, Vec3 pos, Vec3 size) {
    SceneObject& o = w.CreateObject(name, &parent);
    Place(o, pos, size);
    return o;
  }
  Button* MakeButton(const char* name, SceneObject& parent, Vec3 pos, Vec3 size) {
    SceneObject& o = Make(name, parent, pos, size);
    o.AddComponent<Image>();
    return o.AddComponent<Button>();
  }
  // The frame delivers the press and the release together, so click counts can be read as soon as
  // this returns.
  void Tap(Vec3 p, int finger = 0) {
    input.Tap(p, finger);
    w.Frame();
  }
};

TEST(UiLayout, CornerAnchorsKeepTheirOffsetsAndStretchFollowsTheParent) {
  RectTransform rt;
  // With anchors and pivot all on the top-left corner, the offset runs from corner to corner: the
  // top edge is at 1080 - 30 = 1050 and the rect's y, its bottom edge, 80 lower at 970.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1, 0};
  rt.anchoredPosition = {40, -30, 0};
  rt.sizeDelta = {900, 80, 0};
  Rect topLeft = ResolveRect({0, 0, 1920, 1080}, rt);
  EXPECT_FLOAT_EQ(topLeft.x, 40);
  EXPECT_FLOAT_EQ(topLeft.y, 1080 - 30 - 80);
  Rect half = ResolveRect({0, 0, 1920, 1080}, rt, 0.5f);
  EXPECT_FLOAT_EQ(half.x, 20) << "lengths scale with the unit, anchors do not";
  EXPECT_FLOAT_EQ(half.w, 450);
  RectTransform stretch;
  stretch.anchorMin = {0, 0, 0};
  stretch.anchorMax = {1, 1, 0};
  // On a stretched axis this is added to the parent's size, so -20 turns a width of 400 into 380;
  // the centred pivot splits the loss and moves the left edge from 100 to 110.
  stretch.sizeDelta = {-20, -20, 0};
  Rect r = ResolveRect({100, 200, 400, 300}, stretch);
  EXPECT_FLOAT_EQ(r.x, 110);
  EXPECT_FLOAT_EQ(r.w, 380);
}

TEST_F(UiScreen, GridPutsChildrenInRowsInSiblingOrderAndSkipsHiddenOnes) {
  SceneObject& grid = Make("Grid", canvas, {0, 0, 0}, {1000, 400, 0});
  auto* g = grid.AddComponent<GridLayout>();
  g->cellSize = {160, 160, 0};
  g->spacing = {20, 20, 0};
  std::vector<SceneObject*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(&Make(std::to_string(i + 1).c_str(), grid, {0, 0, 0}, {160, 160, 0}));
  cells[2]->SetActive(false);
  // 1000 units hold five cells of 160 with 20 between: two rows, centred on the screen.
  std::vector<Rect> r;
  for (SceneObject* c : cells) {
    auto rect = ui.RectOf(*c);
    // The hidden cell is left out of r, so indexes into r count shown cells: r[2] is the fourth
    // one created.
    if (c == cells[2]) {
      EXPECT_FALSE(rect) << "a hidden button is nowhere";
      continue;
    }
    ASSERT_TRUE(rect);
    r.push_back(*rect);
  }
  // left is 640 - 880 / 2 = 200 and top is 360 + 340 / 2 = 530. A step to the next cell is 160 +
  // 20 = 180 either way.
  const float left = 640 - (5 * 160 + 4 * 20) / 2.0f, top = 360 + (2 * 160 + 20) / 2.0f;
  EXPECT_FLOAT_EQ(r[0].x, left);
  EXPECT_FLOAT_EQ(r[0].y + r[0].h, top);
  EXPECT_FLOAT_EQ(r[1].x, left + 180);
  EXPECT_FLOAT_EQ(r[2].x, left + 360) << "the hidden one takes no cell";
  EXPECT_FLOAT_EQ(r[5].x, left) << "the sixth shown starts the second row";
  EXPECT_FLOAT_EQ(r[5].y, r[0].y - 180);
  for (size_t i = 0; i < r.size(); ++i)
    for (size_t j = i + 1; j < r.size(); ++j)
      EXPECT_FALSE(r[i].Contains(r[j].centre())) << i << " and " << j << " overlap";
}

TEST_F(UiScreen, AScaledCellShrinksAboutItsCentreWithItsContents) {
  SceneObject& grid = Make("Grid", canvas, {0, 0, 0}, {1000, 400, 0});
  grid.AddComponent<GridLayout>()->cellSize = {200, 100, 0};
  // The zero size does not matter, since the grid gives the cell 200 x 100. The scale of 0.5 makes
  // that 100 x 50 and also halves the label's size and its offset, 20 becoming 10.
  SceneObject& cell = Make("1", grid, {0, 0, 0}, {0, 0, 0});
  cell.SetLocalScale({0.5f, 0.5f, 1});
  SceneObject& label = Make("Label", cell, {0, 20, 0}, {100, 40, 0});
  Rect c = *ui.RectOf(cell), l = *ui.RectOf(label);
  EXPECT_FLOAT_EQ(c.w, 100);
  EXPECT_FLOAT_EQ(c.centre().x, 640);
  EXPECT_FLOAT_EQ(l.w, 50);
  EXPECT_FLOAT_EQ(l.centre().y, 360 + 10);
}

TEST_F(UiScreen, APressGoesToTheTopmostElementAndNothingUnderAnOpenWindowReacts) {
  Button* attack = MakeButton("Attack", canvas, {0, 0, 0}, {140, 140, 0});
  SceneObject& window = Make("Pause", canvas, {0, 0, 0}, {700, 460, 0});
  // The window has no Button; its Image is enough to take the press from what lies beneath.
  window.AddComponent<Image>();
  Button* resume = MakeButton("Resume", window, {0, 150, 0}, {200, 60, 0});
  window.SetActive(false);
  Tap({640, 360, 0});
  EXPECT_EQ(attack->clickCount(), 1) << "nothing covers it yet";

  window.SetActive(true);
  Tap({640, 360, 0});
  EXPECT_EQ(attack->clickCount(), 1) << "the pause window lies over it";
  EXPECT_TRUE(input.Claimed(0)) << "the window took the press; the game sees none";
  Tap({640, 360 + 150, 0});
  EXPECT_EQ(resume->clickCount(), 1);

  // A canvas sorted higher lies over everything of a lower one, whatever its creation order.
  SceneObject& low = w.CreateObject("Low");
  // Low is created last and its button covers the same place as Resume, so the tap shows that
  // sorting order outranks creation order.
  low.AddComponent<Canvas>()->sortingOrder = -5;
  low.GetComponent<Canvas>()->referenceResolution = {1280, 720, 0};
  Button* under = MakeButton("Under", low, {0, 150, 0}, {200, 60, 0});
  Tap({640, 360 + 150, 0});
  EXPECT_EQ(resume->clickCount(), 2);
  EXPECT_EQ(under->clickCount(), 0);
}

TEST_F(UiScreen, AClickIsAPressAndAReleaseOnTheSameButton) {
  Button* ok = MakeButton("Ok", canvas, {0, 0, 0}, {200, 80, 0});
  Make("Label", ok->gameObject(), {0, 0, 0}, {200, 80, 0}).AddComponent<Text>()->text = "OK";
  input.SetPointer({640, 360, 0}, true);
  w.Frame();
  EXPECT_EQ(ok->clickCount(), 0) << "not on the press";
  // The finger may move while held as long as it lifts over the same button, which spans 540 to
  // 740 across and 320 to 400 up.
  input.SetPointer({650, 370, 0}, true);
  input.SetPointer({650, 370, 0}, false);
  w.Frame();
  EXPECT_EQ(ok->clickCount(), 1) << "a press on the label is the button's";
  input.SetPointer({640, 360, 0}, true);
  input.SetPointer({100, 100, 0}, true);  // slid off
  input.SetPointer({100, 100, 0}, false);
  w.Frame();
  EXPECT_EQ(ok->clickCount(), 1) << "lifted elsewhere: no click";
}

TEST_F(UiScreen, ASliderFollowsItsFinger) {
  SceneObject& bar = Make("Volume", canvas, {0, 0, 0}, {400, 30, 0});
  auto* s = bar.AddComponent<Slider>();
  // The bar runs from 440 to 840, so a finger 100 units in gives 100 / 400 = 0.25.
  input.SetPointer({440 + 100, 360, 0}, true);
  w.Frame();
  EXPECT_NEAR(s->value(), 0.25f, 1e-5);
  input.SetPointer({440 + 300, 360, 0}, true);
  w.Frame();
  EXPECT_NEAR(s->value(), 0.75f, 1e-5);
  // This point is past the right end, so following it would have set the value to 1.
  input.SetPointer({2000, 360, 0}, false);
  w.Frame();
  EXPECT_NEAR(s->value(), 0.75f, 1e-5) << "the release moves nothing";
}

TEST_F(UiScreen, TwoFingersDriveTheJoystickAndAButtonInTheSameFrame) {
  SceneObject& stick = Make("Joystick", canvas, {-480, -220, 0}, {200, 200, 0});
  auto* joy = stick.AddComponent<Joystick>();
  joy->radius = 100;
  joy->touchRadius = 150;
  Button* attack = MakeButton("Attack", canvas, {500, -220, 0}, {140, 140, 0});
  // The canvas centre plus the stick's offset: 640 - 480 and 360 - 220. Deflection is measured
  // against radius, so a finger 50 to the right reads 50 / 100 = 0.5.
  const Vec3 centre{160, 140, 0};
  input.SetPointer(centre + Vec3{50, 0, 0}, true, 1);
  input.Tap({1140, 140, 0}, 2);
  w.Frame();
  EXPECT_EQ(joy->startPosition(), centre) << "the stick sits where its element is";
  EXPECT_NEAR(joy->horizontal(), 0.5f, 1e-5);
  EXPECT_EQ(attack->clickCount(), 1);
  // A finger that started on a button does not move the stick when it slides onto it.
  input.SetPointer(centre, false, 1);
  input.SetPointer({1140, 140, 0}, true, 2);
  w.Frame();
  // Finger 2 is now 80 from the stick's centre, well inside touchRadius, so it is where the press
  // began that keeps the stick still.
  input.SetPointer(centre + Vec3{0, 80, 0}, true, 2);
  w.Frame();
  EXPECT_FALSE(joy->dragging());
  EXPECT_EQ(joy->vertical(), 0);
}

}  // namespace
}  // namespace recess
