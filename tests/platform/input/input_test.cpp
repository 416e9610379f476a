/*
 * Checks how key and pointer events become per-frame state, and how the joystick turns a pointer
 * drag into two axes. Events fed between frames are gathered and take effect when the next frame
 * runs, so a test feeds events, advances the World and then reads Input. Watcher does that reading
 * from inside Update, where game code would see it. The joystick tests set a pad of known centre
 * and radius and compare its axes with hand-computed offsets.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace recess::test {
namespace {

/// Records, in every Update, what it sees of one key and the pointer.
class Watcher : public ComponentOf<Watcher> {
 public:
  static constexpr std::string_view kTypeName = "Watcher";
  std::string key = "z";
  std::vector<std::string> seen;
  void Update() override {
    const Input& in = world().Get<Input>();
    std::string s;
    // Each group of three is down edge, held, up edge, key first and pointer second; "DH- ---" is
    // a key just pressed with an idle pointer.
    s += in.GetKeyDown(key) ? 'D' : '-';
    s += in.GetKey(key) ? 'H' : '-';
    s += in.GetKeyUp(key) ? 'U' : '-';
    s += ' ';
    s += in.pointerDown() ? 'D' : '-';
    s += in.pointerHeld() ? 'H' : '-';
    s += in.pointerUp() ? 'U' : '-';
    seen.push_back(s);
  }
};

using Frames = std::vector<std::string>;

TEST(Input, EdgesLastExactlyOneFrame) {
  World w;
  auto* watch = w.CreateObject("watch").AddComponent<Watcher>();
  Input& in = w.Get<Input>();

  in.Press("Z");  // names ignore case
  in.SetPointer({10, 20, 0}, true);
  w.RunFrames(2);
  in.Release("z");
  in.SetPointer({30, 40, 0}, false);
  w.RunFrames(2);
  EXPECT_EQ(watch->seen, (Frames{"DH- DH-", "-H- -H-", "--U --U", "--- ---"}));
  EXPECT_EQ(in.pointerPosition(), (Vec3{30, 40, 0}));
}

TEST(Input, PressAndReleaseBetweenTwoFramesShowBothEdges) {
  World w;
  auto* watch = w.CreateObject("watch").AddComponent<Watcher>();
  Input& in = w.Get<Input>();
  in.Press("z");
  in.Release("z");
  in.Tap({5, 5, 0});
  w.RunFrames(2);
  // Held is false because the key is already up when the frame runs, yet neither edge is lost. Tap
  // gives the pointer the same pattern.
  EXPECT_EQ(watch->seen, (Frames{"D-U D-U", "--- ---"}));
}

TEST(Input, EventsFedDuringAFrameAreSeenFromTheNextOne) {
  World w;
  auto* watch = w.CreateObject("watch").AddComponent<Watcher>();
  w.Frame();
  w.Get<Input>().Press("z");
  EXPECT_FALSE(w.Get<Input>().GetKeyDown("z")) << "the current frame's state does not change under it";
  w.Frame();
  EXPECT_EQ(watch->seen.back(), "DH- ---");
}

TEST(Input, HoldingAKeyDoesNotRepeatItsDownEdge) {
  World w;
  Input& in = w.Get<Input>();
  in.Press("space");
  w.Frame();
  in.Press("space");  // a backend's auto-repeat
  w.Frame();
  EXPECT_FALSE(in.GetKeyDown("space"));
  EXPECT_TRUE(in.GetKey("space"));
  EXPECT_FALSE(in.GetKeyUp("x")) << "a key never pressed";
  // An up edge needs a key that was down before.
  in.Release("x");  // releasing a key never pressed is not an edge either
  w.Frame();
  EXPECT_FALSE(in.GetKeyUp("x"));
}

TEST(Input, KeyAxis) {
  World w;
  Input& in = w.Get<Input>();
  in.Press("right");
  w.Frame();
  EXPECT_EQ(in.KeyAxis("left", "right"), 1);
  in.Press("left");
  w.Frame();
  // With both keys held the two directions cancel out.
  EXPECT_EQ(in.KeyAxis("left", "right"), 0);
  in.Release("right");
  w.Frame();
  EXPECT_EQ(in.KeyAxis("left", "right"), -1);
}

// --- Joystick ------------------------------------------------------------------------------

struct JoystickTest : ::testing::Test {
  World w;
  // Initialised from w, so it must stay declared after it.
  SceneObject& knob = w.CreateObject("knob");
  Joystick* stick = nullptr;
  void SetUp() override {
    w.BeginBatch();
    knob.SetPosition({200, 200, 0});
    stick = knob.AddComponent<Joystick>();
    stick->radius = 100;
    w.EndBatch();
  }
};

TEST_F(JoystickTest, AxesAreTheOffsetClampedToTheRadius) {
  struct Case {
    Vec3 pointer;
    float h, v;
  };
  // Each axis is the offset from the centre (200,200) divided by the radius 100, after an offset
  // longer than the radius is scaled back to it. Pointer (0,350) is offset (-200,150), length 250,
  // which scales to (-80,60) and gives -0.8 and 0.6. A diagonal at the rim gives the root of one
  // half on both axes.
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {{200, 200, 0}, 0, 0},   {{250, 200, 0}, 0.5f, 0}, {{400, 200, 0}, 1, 0},
      {{200, 0, 0}, 0, -1},    {{300, 300, 0}, d, d},    {{140, 280, 9}, -0.6f, 0.8f},
      {{1200, 1200, 0}, d, d}, {{0, 350, 0}, -0.8f, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
    stick->SetAxesFromPosition(c.pointer);
    EXPECT_NEAR(stick->horizontal(), c.h, 1e-5);
    EXPECT_NEAR(stick->vertical(), c.v, 1e-5);
    Vec3 off = knob.position() - stick->startPosition();
    // The length includes z, so this also fails if the pointer's z of 9 in one case reaches the
    // knob: (-60,80,9) is about 100.4 long.
    EXPECT_LE(off.Length(), stick->radius + 1e-3f) << "the knob stays on the pad";
    EXPECT_NEAR(off.x / stick->radius, c.h, 1e-5);
  }
  stick->ResetToStart();
  EXPECT_EQ(stick->horizontal(), 0);
  EXPECT_EQ(stick->vertical(), 0);
  EXPECT_EQ(knob.position(), (Vec3{200, 200, 0}));
}

TEST_F(JoystickTest, FollowsAPointerDragUntilRelease) {
  EXPECT_EQ(Joystick::ins.ptr(), stick);
  Input& in = w.Get<Input>();
  in.SetPointer({260, 200, 0}, true);
  w.Frame();
  EXPECT_NEAR(stick->horizontal(), 0.6f, 1e-5);
  // 150 below the centre is beyond the radius, so the axis stops at -1.
  in.SetPointer({200, 50, 0}, true);
  w.Frame();
  EXPECT_NEAR(stick->vertical(), -1, 1e-5);
  EXPECT_NEAR(stick->horizontal(), 0, 1e-5);
  in.SetPointer({200, 50, 0}, false);
  w.Frame();
  EXPECT_EQ(stick->vertical(), 0);
  EXPECT_EQ(knob.position(), stick->startPosition());
}

TEST_F(JoystickTest, PressOutsideTheTouchAreaIsNotADrag) {
  stick->touchRadius = 150;
  Input& in = w.Get<Input>();
  // The press lands 700 from the centre, far outside 150. Whether a drag starts is settled by
  // where the press began, not by where the pointer goes later.
  in.SetPointer({900, 200, 0}, true);
  w.Frame();
  in.SetPointer({250, 200, 0}, true);  // dragged into the pad: still not a drag
  w.Frame();
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->horizontal(), 0);
}

TEST(JoystickInstance, FirstOneWinsAndEveryWorldStartsEmpty) {
  {
    World w;
    auto* a = w.CreateObject("a").AddComponent<Joystick>();
    w.CreateObject("b").AddComponent<Joystick>();
    EXPECT_EQ(Joystick::ins.ptr(), a);
    w.Destroy(&a->gameObject());
    w.Frame();
    // The second joystick is still alive but does not take over the empty slot.
    EXPECT_FALSE(Joystick::ins.get());
  }
  World w2;
  EXPECT_FALSE(Joystick::ins.get());
}

}  // namespace
}  // namespace recess::test
