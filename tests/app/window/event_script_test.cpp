// The `--window-events` file of the window's input-path tests: what it accepts, what it
// refuses, and within which bounds. Parsed without a display.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/window/event_script.h"
#include "platform/storage/file_io.h"
#include "tests/app/window/window_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess::window {
namespace {

TEST(WindowEvents, LinesBecomeEventsInFrameOrder) {
  std::string error;
  auto events = ParseWindowEvents("# a comment\n30 focus lost\n12 mouse 640 320 down\n\n31 focus gained\n"
                                  "40 key escape down\n20 finger 1 0.1 0.8 move\n50 app background\n",
                                  "t.events", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(events.size(), 6u);
  std::vector<uint64_t> frames;
  for (const WindowEvent& e : events) frames.push_back(e.frame);
  EXPECT_EQ(frames, (std::vector<uint64_t>{12, 20, 30, 31, 40, 50}));
  EXPECT_EQ(events[2].kind, WindowEvent::Kind::Focus);
  EXPECT_EQ(events[2].state, "lost");
  EXPECT_EQ(events[3].state, "gained");
}

TEST(WindowEvents, AMalformedLineIsNamedAndNothingIsKept) {
  const struct {
    const char* line;
  } cases[] = {{"5 focus away"}, {"5 focus"}, {"5 mouse 1 2 sideways"}, {"5 key nosuchkey down"},
               {"5 app asleep"}, {"five mouse 1 2 down"}, {"5 wiggle"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    auto events = ParseWindowEvents(std::string("1 mouse 3 4 down\n") + c.line + "\n", "t.events", error);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(error.rfind("t.events:2: ", 0), 0u) << error;
  }
}

// However long the file, no more events are kept than the bound: the line past it is named.
TEST(WindowEvents, MoreEventsThanTheBoundAreRefused) {
  std::string error;
  const std::string three = "1 key a down\n2 key a up\n3 key a down\n";
  EXPECT_EQ(ParseWindowEvents(three, "t.events", error, 3).size(), 3u);
  EXPECT_EQ(error, "");
  auto events = ParseWindowEvents(three + "# past the bound\n4 key a up\n", "t.events", error, 3);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(error, "t.events:5: more than 3 events in one file");
}

// A file larger than an input script may be is refused before any of it is read, with a line
// that names it, and the window never opens.
TEST(WindowEvents, AnOversizedFileIsRefusedUnread) {
  if (!recess::testing::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  recess::testing::TempDir dir;
  const auto file = dir.path() / "huge.events";
  std::ofstream(file) << "1 key a down\n";
  std::filesystem::resize_file(file, kStoreFileLimit + 1);  // sparse: nothing to write
  auto r = recess::testing::RunShell(recess::testing::WindowCommand(
      "--no-autoplay --frames 5 --data-dir " + (dir.path() / "data").string() + " --window-events " + file.string()));
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("recess: " + file.string() + ": cannot read: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("more than the limit"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("window closed after"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace recess::window
