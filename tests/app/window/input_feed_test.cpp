// Routing of keys and the pointer from the window to the game's Input.

#include <gtest/gtest.h>

#include "app/window/input_feed.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace recess::window {
namespace {

TEST(WindowPointer, WindowRowsBecomeDrawablePixelsCountedFromTheBottom) {
  PointerMapper map{640, 360, 1280, 720};  // a high-density screen: two pixels per point
  Vec3 p = map.FromWindow(10, 0);
  EXPECT_FLOAT_EQ(p.x, 20);
  EXPECT_FLOAT_EQ(p.y, 720);
  EXPECT_FLOAT_EQ(map.FromWindow(0, 360).y, 0);
  Vec3 t = map.FromTouch(0.5f, 0.25f);
  EXPECT_FLOAT_EQ(t.x, 640);
  EXPECT_FLOAT_EQ(t.y, 540);
}

class WindowFeed : public testing::Test {
 protected:
  World world;
  Input& input = world.Get<Input>();
  InputFeed feed{input};
};

TEST_F(WindowFeed, PressOverTheUiNeverReachesTheGame) {
  feed.PointerDown({100, 100, 0}, true);
  world.Frame();
  EXPECT_FALSE(input.pointerDown());
  EXPECT_FALSE(input.pointerHeld());
  feed.PointerMove({300, 300, 0}, false);  // dragged off the button: still the UI's press
  feed.PointerUp({300, 300, 0});
  world.Frame();
  EXPECT_FALSE(input.pointerHeld());
  EXPECT_FALSE(input.pointerUp());
  EXPECT_FALSE(feed.pointerHeld());
}

TEST_F(WindowFeed, GamePressKeepsItsDragAndReleaseOverTheUi) {
  feed.PointerDown({100, 100, 0}, false);
  world.Frame();
  EXPECT_TRUE(input.pointerDown());
  EXPECT_TRUE(input.pointerHeld());
  feed.PointerMove({400, 200, 0}, true);
  world.Frame();
  EXPECT_TRUE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), (Vec3{400, 200, 0}));
  feed.PointerUp({410, 210, 0});
  world.Frame();
  EXPECT_TRUE(input.pointerUp());
  EXPECT_FALSE(input.pointerHeld());
}

TEST_F(WindowFeed, HoverMovesThePointerOnlyOutsideTheUi) {
  feed.PointerMove({50, 60, 0}, false);
  world.Frame();
  EXPECT_EQ(input.pointerPosition(), (Vec3{50, 60, 0}));
  EXPECT_FALSE(input.pointerHeld());
  feed.PointerMove({500, 500, 0}, true);
  world.Frame();
  EXPECT_EQ(input.pointerPosition(), (Vec3{50, 60, 0}));
}

TEST_F(WindowFeed, KeysPressOnceAndLostFocusReleasesEverything) {
  feed.KeyDown("shift");
  feed.KeyDown("shift");  // the other shift key
  feed.KeyDown("left");
  world.Frame();
  EXPECT_TRUE(input.GetKeyDown("shift"));
  EXPECT_TRUE(input.GetKey("left"));
  feed.KeyUp("right");  // never pressed: nothing to release
  feed.PointerDown({1, 1, 0}, false);
  world.Frame();
  EXPECT_TRUE(input.GetKey("left"));
  EXPECT_TRUE(input.pointerHeld());

  feed.ReleaseAll();
  world.Frame();
  EXPECT_TRUE(input.GetKeyUp("left"));
  EXPECT_TRUE(input.GetKeyUp("shift"));
  EXPECT_FALSE(input.GetKey("left"));
  EXPECT_FALSE(input.pointerHeld());
  feed.KeyUp("left");  // its real release arrives later and is not passed twice
  world.Frame();
  EXPECT_FALSE(input.GetKeyUp("left"));
}

TEST_F(WindowFeed, UnmappedKeysAreIgnored) {
  feed.KeyDown("");
  world.Frame();
  EXPECT_FALSE(input.anyKeyDown());
}

}  // namespace
}  // namespace recess::window
