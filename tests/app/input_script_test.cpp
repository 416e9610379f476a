/*
 * Scripts of input are tested as text and as commands here: parsing turns lines into commands held
 * in frame order, and formatting turns a command back into its line. Rejection cases check that a
 * faulty line gives a message with file and line number and no commands. The other tests send
 * commands on through the player into a running world, take events back out through the recorder,
 * or compare text with parsed commands. Formatting serves as the yardstick in several of them, so
 * the round-trip test underpins the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/param_name.h"
#include "app/input_script.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace recess {
namespace {

// One script line the parser must refuse. The text is also the source of the test's name, so two
// cases need different texts.
struct BadLine {
  const char* text;
  const char* expected;  // part of the message
};
// GoogleTest finds this by argument-dependent lookup and shows the script line in its output
// instead of the struct's raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.text; }
class InputScriptRejects : public testing::TestWithParam<BadLine> {};

TEST_P(InputScriptRejects, NamingFileAndLine) {
  auto r = ParseInputScript(std::string("10 press space\n") + GetParam().text + "\n", "run.input");
  EXPECT_TRUE(r.commands.empty());
  EXPECT_NE(r.error.find("run.input:2: "), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(GetParam().expected), std::string::npos) << r.error;
}

// Several cases sit just past an edge: 4294967296 is one more than the largest 32-bit unsigned
// value, and frame 0 is refused because frames count from 1. The nan axis needs its own case
// because nan compares false with both -1 and 1, so a plain out-of-range comparison would let it
// through. Script lines contain spaces and signs that test names may not have, hence the name
// helper.
INSTANTIATE_TEST_SUITE_P(Lines, InputScriptRejects,
                         testing::Values(BadLine{"x press a", "frame number"}, BadLine{"0 press a", "frame number"},
                                         BadLine{"5", "command"}, BadLine{"5 jump", "unknown command"},
                                         BadLine{"5 press", "FRAME press NAME"},
                                         BadLine{"5 pointer 1 2 sideways", "\"down\" or \"up\""},
                                         BadLine{"5 tap one 2", "numbers"},
                                         BadLine{"5 press spcae", "unknown key \"spcae\""},
                                         BadLine{"5 release F13", "unknown key"}, BadLine{"5 tap nan 2", "numbers"},
                                         BadLine{"5 pointer 1 inf down", "numbers"},
                                         BadLine{"4294967296 press a", "frame number from 1 to 4294967295"},
                                         BadLine{"5 pad button z down", "unknown pad button \"z\""},
                                         BadLine{"5 pad button a pressed", "\"down\" or \"up\""},
                                         BadLine{"5 pad axis leftz 0.5", "unknown pad axis"},
                                         BadLine{"5 pad axis leftx 1.5", "from -1 to 1"},
                                         BadLine{"5 pad axis leftx nan", "from -1 to 1"},
                                         BadLine{"5 pad", "FRAME pad button NAME"}),
                         [](const auto& info) { return test_names::ParamName(info.param.text); });

TEST(InputScript, CommandsTakeEffectInTheFrameTheyName) {
  RegisterUiComponents();  // the UI presses the buttons that scripted clicks name
  World w;
  auto& input = w.Get<Input>();
  auto& player = w.Get<InputScriptPlayer>();
  auto& okObj = w.CreateObject("OkButton");
  auto* ok = okObj.AddComponent<Button>();
  // The release in frame 5 is written before the click in frame 4, so the player depends on the
  // parser's ordering. The last command names an object that does not exist.
  auto r = ParseInputScript("# a comment\n3 press space\n5 release space\n4 click OkButton\n6 click Missing\n", "s");
  ASSERT_TRUE(r.error.empty()) << r.error;
  player.SetScript(r.commands);

  std::vector<uint64_t> downFrames, upFrames;
  // Seven frames, one more than the last command needs. The key edges are read after the frame has
  // run and still describe that frame.
  for (int i = 0; i < 7; ++i) {
    w.Frame();
    if (input.GetKeyDown("space")) downFrames.push_back(w.time().frameCount());
    if (input.GetKeyUp("space")) upFrames.push_back(w.time().frameCount());
    // The click is due in frame 4, so a count of 1 here would mean that it was delivered a frame
    // early.
    if (w.time().frameCount() == 3) {
      EXPECT_EQ(ok->clickCount(), 0);
    }
  }
  EXPECT_EQ(downFrames, (std::vector<uint64_t>{3}));
  EXPECT_EQ(upFrames, (std::vector<uint64_t>{5}));
  EXPECT_EQ(ok->clickCount(), 1);
  // A click without a target is logged and passed over; the script still counts as finished.
  EXPECT_TRUE(w.log().Contains("no active button named \"Missing\""));
  EXPECT_TRUE(player.finished());
}

}  // namespace
}  // namespace recess

namespace recess {
namespace {

TEST(InputScript, EveryCommandFormatsAndParsesBackToTheSameEvent) {
  using Kind = InputEvent::Kind;
  // The inner braces hold kind, name, finger, position and on; the frame follows. Pad events reuse
  // these fields: the button or axis number travels in finger, the axis value in position.x, and a
  // screen size in position x and y. The frames never decrease, so the parsed commands can be
  // compared index by index.
  const InputCommand cases[] = {
      {{Kind::Press, "space"}, 3},
      {{Kind::Release, "shift"}, 4},
      {{Kind::Click, "MainParent/Level Selection/Grid/7"}, 5},
      {{Kind::Pointer, {}, 0, {640.25f, 0.1f, 0}, true}, 6},
      {{Kind::Pointer, {}, 3, {1e-7f, 719.999f, 0}, false}, 6},
      {{Kind::Screen, {}, 0, {1920, 1080, 0}}, 7},
      {{Kind::Focus, {}, 0, {}, false}, 8},
      {{Kind::Focus, {}, 0, {}, true}, 8},
      {{Kind::Background, {}, 0, {}, true}, 9},
      {{Kind::Background, {}, 0, {}, false}, 9},
      {{Kind::Pad, {}, 0, {}, true}, 10},
      {{Kind::PadButton, {}, int(PadButton::A), {}, true}, 10},
      {{Kind::PadButton, {}, int(PadButton::DpadRight), {}, false}, 11},
      {{Kind::PadAxis, {}, int(PadAxis::RightX), {-0.3359375f, 0, 0}}, 11},
      {{Kind::PadAxis, {}, int(PadAxis::RightTrigger), {1, 0, 0}}, 12},
      {{Kind::Pad, {}, 0, {}, false}, 13},
  };
  std::string text;
  for (const InputCommand& c : cases) text += FormatInputCommand(c.frame, c) + "\n";
  auto r = ParseInputScript(text, "round.input");
  ASSERT_TRUE(r.error.empty()) << r.error << "\n" << text;
  ASSERT_EQ(r.commands.size(), std::size(cases)) << text;
  for (size_t i = 0; i < r.commands.size(); ++i) {
    const InputEvent &a = cases[i], &b = r.commands[i];
    SCOPED_TRACE(FormatInputCommand(cases[i].frame, a));
    EXPECT_EQ(r.commands[i].frame, cases[i].frame);
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.finger, a.finger);
    // Exact equality is intended. Values such as 0.1f and 1e-7f survive only if the formatter
    // writes enough digits to get the same float back.
    EXPECT_EQ(b.position.x, a.position.x) << "positions round-trip exactly";
    EXPECT_EQ(b.position.y, a.position.y);
    EXPECT_EQ(b.on, a.on);
  }
}

TEST(InputScript, OldPointerLinesAreFingerZeroAndNewOnesAreChecked) {
  auto r = ParseInputScript("5 pointer 10 20 down\n6 tap 1 2\n", "s");
  ASSERT_TRUE(r.error.empty()) << r.error;
  // Two lines give three commands, because the tap becomes a press at index 1 and a release at
  // index 2.
  ASSERT_EQ(r.commands.size(), 3u);
  EXPECT_EQ(r.commands[0].finger, 0);
  EXPECT_TRUE(r.commands[1].on);
  EXPECT_FALSE(r.commands[2].on) << "a tap is a press and a release";
  for (const char* bad : {"5 pointer 300 1 2 down", "5 pointer -1 1 2 down", "5 window 0 720", "5 window 1280",
                          "5 focus maybe", "5 background now", "5 pointer nan 2 down", "5 click"}) {
    auto b = ParseInputScript(bad, "s");
    EXPECT_FALSE(b.error.empty()) << bad;
    EXPECT_NE(b.error.find("s:1: "), std::string::npos) << b.error;
  }
}

// What the recorder sees is what the game got, stamped with the frame it took effect in.
TEST(InputRecording, StampsEachEventWithTheFrameThatAppliedIt) {
  World w;
  Input& input = w.Get<Input>();
  std::vector<std::string> lines;
  input.SetRecorder([&](uint64_t frame, const InputEvent& e) { lines.push_back(FormatInputCommand(frame, e)); });
  // Given before any frame has run, so it is stamped 1. The name comes back in lower case.
  input.Press("Space");
  w.Frame();  // frame 1
  w.Frame();
  // Two frames have run by now, so this and the focus loss are applied in frame 3 and recorded in
  // the order they were given.
  input.SetPointer({10, 20, 0}, true, 2);
  input.SetFocus(false);
  w.Frame();  // frame 3
  // Losing the focus lets go of the key and the pointer, yet only the focus line is recorded; the
  // releases are consequences, not events of their own.
  EXPECT_EQ(lines, (std::vector<std::string>{"1 press space", "3 pointer 2 10 20 down", "3 focus lost"}));
  EXPECT_TRUE(input.GetKeyUp("space")) << "losing the focus releases what was held";
  EXPECT_FALSE(input.pointerHeld());
  EXPECT_TRUE(input.pointer(2)->up);
}

// A script is kept in about its file's size whatever its commands: the shortest lines of
// each kind, many times over, each read back as the command it says.
struct Shape {
  const char* name;
  // Makes the i-th script line without its newline. A plain function pointer is enough because the
  // lambdas below capture nothing.
  std::string (*line)(size_t i);
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }
class InputScriptSize : public testing::TestWithParam<Shape> {};

TEST_P(InputScriptSize, IsAtMostTwiceTheFile) {
  std::string text;
  std::vector<std::string> lines;
  for (size_t i = 0; i < 20000; ++i) {
    lines.push_back(GetParam().line(i));
    text += lines.back() + "\n";
  }
  const auto r = ParseInputScript(text, "big.input");
  ASSERT_EQ(r.error, "");
  // The bound is relative to the text, so short lines are the hard case: any fixed cost per
  // command weighs most there.
  EXPECT_LE(r.commands.bytes(), 2 * text.size()) << text.size() << " bytes of script";
  // Each line reads back as itself (a tap as its press and release).
  size_t i = 0;
  // Here i counts commands, not lines.
  for (auto it = r.commands.begin(); it != r.commands.end(); ++it, ++i) {
    const InputCommand c = *it;
    const std::string& line = lines[i / (GetParam().name == std::string("taps") ? 2 : 1)];
    if (GetParam().name == std::string("taps")) {
      EXPECT_EQ(c.kind, InputEvent::Kind::Pointer);
      EXPECT_EQ(c.on, i % 2 == 0) << line;
      // A tap is formatted as a pointer line, so only the frame number is compared: for "12 tap 2
      // 2" that is the "12" before " tap".
      EXPECT_EQ(FormatInputCommand(c.frame, c).substr(0, line.find(" tap")), line.substr(0, line.find(" tap")));
    } else {
      ASSERT_EQ(FormatInputCommand(c.frame, c), line);
    }
  }
  EXPECT_EQ(i, r.commands.size());
}

// Presses put two commands in a frame: i = 0 and 1 give "1 press e" and "1 release e". Click names
// are all different, so storing repeated names once cannot help that shape.
INSTANTIATE_TEST_SUITE_P(
    Shapes, InputScriptSize,
    testing::Values(Shape{"presses", [](size_t i) { return std::to_string(i / 2 + 1) + (i % 2 ? " release e" : " press e"); }},
                    Shape{"taps", [](size_t i) { return std::to_string(i + 1) + " tap " + std::to_string(i % 9) + " 2"; }},
                    Shape{"clicks", [](size_t i) { return std::to_string(i + 1) + " click b" + std::to_string(i); }},
                    Shape{"pointers",
                          [](size_t i) { return std::to_string(i + 1) + " pointer 1 " + std::to_string(i % 7) + " 3 down"; }},
                    Shape{"windows", [](size_t i) { return std::to_string(i + 1) + " window 9 " + std::to_string(i % 5 + 1); }},
                    Shape{"focus", [](size_t i) { return std::to_string(i + 1) + (i % 2 ? " focus gained" : " focus lost"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace recess

namespace recess {
namespace {

// A script written by hand need not be in frame order: it is played in frame order, lines of
// one frame in the order they were written.
TEST(InputScript, LinesOutOfOrderArePlayedInFrameOrder) {
  // Frames 9 and 3 each occur on two lines with other frames between them, so the ordering has to
  // be stable. Otherwise "release a" could come before "press a", or the tap's two halves could
  // change places.
  const auto r = ParseInputScript("9 press a\n3 press b\n9 release a\n3 tap 5 6\n1 click Go\n", "s");
  ASSERT_EQ(r.error, "");
  std::vector<std::string> lines;
  for (const InputCommand& c : r.commands) lines.push_back(FormatInputCommand(c.frame, c));
  EXPECT_EQ(lines, (std::vector<std::string>{"1 click Go", "3 press b", "3 pointer 0 5 6 down", "3 pointer 0 5 6 up",
                                             "9 press a", "9 release a"}));
}

}  // namespace
}  // namespace recess
