// Routing of keys and the pointer from the window to the game's Input.

#include <gtest/gtest.h>

#include "app/window/input_feed.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace recess::window {
namespace {

TEST(WindowPointer, WindowRowsBecomeUiUnitsCountedFromTheBottom) {
  PointerMapper map{640, 360, 1280, 720};  // a high-density screen: two pixels per point
  Vec3 p = map.FromWindow(10, 0);
  EXPECT_FLOAT_EQ(p.x, 20);
  EXPECT_FLOAT_EQ(p.y, 720);
  EXPECT_FLOAT_EQ(map.FromWindow(0, 360).y, 0);
  Vec3 t = map.FromTouch(0.5f, 0.25f);
  EXPECT_FLOAT_EQ(t.x, 640);
  EXPECT_FLOAT_EQ(t.y, 540);
  // Twice the pixels: the same UI units, so a recorded touch lands on the same widget.
  PointerMapper big{2560, 1440, 2560, 1440};
  Vec3 q = big.FromWindow(1280, 360);
  EXPECT_FLOAT_EQ(q.x, 640);
  EXPECT_FLOAT_EQ(q.y, 540);
}

TEST(WindowPointer, FingersGetTheLowestFreeIdWhileDown) {
  FingerIds ids;
  EXPECT_EQ(ids.Down(9001), 1);
  EXPECT_EQ(ids.Down(42), 2);
  EXPECT_EQ(ids.Down(9001), 1) << "a finger already down keeps its id";
  EXPECT_EQ(ids.Up(9001), 1);
  EXPECT_EQ(ids.Find(9001), -1);
  EXPECT_EQ(ids.Down(7), 1) << "the freed id is reused";
  EXPECT_EQ(ids.Up(12345), -1) << "a finger never seen";
}

class WindowFeed : public testing::Test {
 protected:
  World world;
  Input& input = world.Get<Input>();
  InputFeed feed{input};
};

TEST_F(WindowFeed, APressKeepsItsDragUntilItsRelease) {
  feed.PointerDown({100, 100, 0});
  world.Frame();
  EXPECT_TRUE(input.pointerDown());
  EXPECT_TRUE(input.pointerHeld());
  feed.PointerMove({400, 200, 0});
  world.Frame();
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), (Vec3{400, 200, 0}));
  feed.PointerUp({410, 210, 0});
  world.Frame();
  EXPECT_TRUE(input.pointerUp());
  EXPECT_FALSE(input.pointerHeld());
}

TEST_F(WindowFeed, HoverIsNotInput) {
  feed.PointerMove({50, 60, 0});
  world.Frame();
  EXPECT_FALSE(input.pointerHeld());
  EXPECT_TRUE(input.pointers().empty()) << "hovering is not passed on";
}

TEST_F(WindowFeed, KeysPressOnceAndLostFocusReleasesEverything) {
  feed.KeyDown("shift");
  feed.KeyDown("shift");  // the other shift key
  feed.KeyDown("left");
  world.Frame();
  EXPECT_TRUE(input.GetKeyDown("shift"));
  EXPECT_TRUE(input.GetKey("left"));
  feed.KeyUp("right");  // never pressed: nothing to release
  feed.PointerDown({1, 1, 0});
  world.Frame();
  EXPECT_TRUE(input.GetKey("left"));
  EXPECT_TRUE(input.pointerHeld());

  feed.Focus(false);
  world.Frame();
  EXPECT_TRUE(input.GetKeyUp("left"));
  EXPECT_TRUE(input.GetKeyUp("shift"));
  EXPECT_FALSE(input.GetKey("left"));
  EXPECT_FALSE(input.pointerHeld());
  feed.KeyUp("left");  // its real release arrives later and is not passed twice
  world.Frame();
  EXPECT_FALSE(input.GetKeyUp("left"));
  EXPECT_FALSE(input.focused());
  feed.Focus(true);
  feed.KeyDown("left");  // pressed again after coming back: a new press
  world.Frame();
  EXPECT_TRUE(input.focused());
  EXPECT_TRUE(input.GetKeyDown("left"));
}

TEST_F(WindowFeed, TwoFingersAreHeldApart) {
  feed.PointerDown({100, 100, 0}, 1);
  feed.PointerDown({1100, 100, 0}, 2);
  world.Frame();
  ASSERT_NE(input.pointer(1), nullptr);
  ASSERT_NE(input.pointer(2), nullptr);
  EXPECT_TRUE(input.pointer(1)->down);
  EXPECT_TRUE(input.pointer(2)->down);
  feed.PointerUp({1100, 100, 0}, 2);
  feed.PointerMove({150, 100, 0}, 1);
  world.Frame();
  EXPECT_TRUE(input.pointer(1)->held);
  EXPECT_EQ(input.pointer(1)->position, (Vec3{150, 100, 0}));
  EXPECT_TRUE(input.pointer(2)->up);
}

TEST_F(WindowFeed, UnmappedKeysAreIgnored) {
  feed.KeyDown("");
  world.Frame();
  EXPECT_FALSE(input.anyKeyDown());
}

}  // namespace
}  // namespace recess::window
