// The gamepad through the input module: its buttons hold the keys they are bound to (shared
// with the keyboard), its sticks read past a dead zone, and losing it lets go of everything.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"

namespace recess::test {
namespace {

// "DHU" for the key's down, held and up this frame ('-' where not).
std::string Seen(const Input& in, const std::string& key) {
  std::string s;
  s += in.GetKeyDown(key) ? 'D' : '-';
  s += in.GetKey(key) ? 'H' : '-';
  s += in.GetKeyUp(key) ? 'U' : '-';
  return s;
}

TEST(Pad, EachButtonHoldsTheKeyOfItsAction) {
  struct Case {
    PadButton button;
    const char* key;
  };
  const Case cases[] = {{PadButton::A, "space"}, {PadButton::X, "e"},           {PadButton::Y, "q"},
                        {PadButton::B, "f"},     {PadButton::RightShoulder, "l"}, {PadButton::LeftShoulder, "shift"},
                        {PadButton::LeftStick, "shift"}, {PadButton::Start, "escape"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    World w;
    Input& in = w.Get<Input>();
    in.SetPadButton(c.button, true);
    w.Frame();
    EXPECT_EQ(Seen(in, c.key), "DH-");
    EXPECT_TRUE(in.GetPadButtonDown(c.button));
    w.Frame();
    EXPECT_EQ(Seen(in, c.key), "-H-");
    EXPECT_FALSE(in.GetPadButtonDown(c.button));
    in.SetPadButton(c.button, false);
    w.Frame();
    EXPECT_EQ(Seen(in, c.key), "--U");
  }
  World w;
  Input& in = w.Get<Input>();
  in.SetPadButton(PadButton::DpadUp, true);
  w.Frame();
  EXPECT_TRUE(in.GetPadButton(PadButton::DpadUp));
  EXPECT_FALSE(in.GetKey("up")) << "the d-pad moves a focus, not the player";
}

// The keyboard and the pad (or two pad buttons) on one key: one down edge, and the key is up
// only when the last of them lets go.
TEST(Pad, AKeyHeldByTheKeyboardAndThePadGoesUpWithTheLastOfThem) {
  World w;
  Input& in = w.Get<Input>();
  std::vector<std::string> seen;
  auto step = [&](auto act) {
    act();
    w.Frame();
    seen.push_back(Seen(in, "shift"));
  };
  step([&] { in.Press("shift"); });
  step([&] { in.SetPadButton(PadButton::LeftShoulder, true); });
  step([&] { in.Release("shift"); });
  step([&] { in.SetPadButton(PadButton::LeftStick, true); });
  step([&] { in.SetPadButton(PadButton::LeftShoulder, false); });
  step([&] { in.SetPadButton(PadButton::LeftStick, false); });
  step([] {});
  EXPECT_EQ(seen, (std::vector<std::string>{"DH-", "-H-", "-H-", "-H-", "-H-", "--U", "---"}));
}

TEST(Pad, SticksReadPastADeadZoneAndTriggersAsTheyAre) {
  World w;
  Input& in = w.Get<Input>();
  struct Case {
    PadAxis axis;
    float value, read;
  };
  const Case cases[] = {{PadAxis::LeftX, 0.1f, 0},         {PadAxis::LeftX, -0.15f, 0},
                        {PadAxis::LeftY, 0.575f, 0.5f},    {PadAxis::RightX, -1, -1},
                        {PadAxis::RightY, 1, 1},           {PadAxis::LeftTrigger, 0.1f, 0.1f},
                        {PadAxis::RightTrigger, 0.6f, 0.6f}};
  for (const Case& c : cases) {
    in.SetPadAxis(c.axis, c.value);
    w.Frame();
    EXPECT_NEAR(in.GetPadAxis(c.axis), c.read, 1e-5f) << PadAxisName(c.axis) << " at " << c.value;
  }
  in.SetPadAxis(PadAxis::LeftX, 7);  // out of range: held to the edge
  w.Frame();
  EXPECT_FLOAT_EQ(in.GetPadAxis(PadAxis::LeftX), 1);
}

// Pulled out, or the window losing the focus: every button lets go (and its key goes up),
// every stick is back at rest.
TEST(Pad, LosingThePadOrTheFocusLetsGoOfAllItHeld) {
  for (const bool unplug : {true, false}) {
    SCOPED_TRACE(unplug ? "unplugged" : "focus lost");
    World w;
    Input& in = w.Get<Input>();
    in.SetPadConnected(true);
    in.SetPadButton(PadButton::A, true);
    in.SetPadAxis(PadAxis::LeftY, 1);
    in.Press("e");
    w.Frame();
    ASSERT_TRUE(in.padConnected());
    ASSERT_TRUE(in.GetKey("space"));
    if (unplug) in.SetPadConnected(false);
    else in.SetFocus(false);
    w.Frame();
    EXPECT_EQ(Seen(in, "space"), "--U");
    EXPECT_FALSE(in.GetPadButton(PadButton::A));
    EXPECT_EQ(in.GetPadAxis(PadAxis::LeftY), 0);
    EXPECT_EQ(in.padConnected(), !unplug);
    EXPECT_EQ(in.GetKey("e"), unplug) << "the keyboard's own keys stay unless the focus went";
  }
}

TEST(Pad, NamesGoBothWays) {
  for (size_t i = 0; i < size_t(PadButton::Count); ++i)
    EXPECT_EQ(PadButtonNamed(PadButtonName(PadButton(i))), PadButton(i));
  for (size_t i = 0; i < size_t(PadAxis::Count); ++i) EXPECT_EQ(PadAxisNamed(PadAxisName(PadAxis(i))), PadAxis(i));
  EXPECT_EQ(PadButtonNamed("jump"), PadButton::Count);
  EXPECT_EQ(PadAxisName(PadAxis::Count), "");
}

}  // namespace
}  // namespace recess::test
