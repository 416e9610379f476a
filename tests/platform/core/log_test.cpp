/*
 * Checks the two forms of a log line: source in brackets plus text as echoed to stderr, and the
 * bare text that is kept and handed to listeners. Stderr is captured before the writes and
 * compared exactly, newline included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"

namespace recess {
namespace {

// A line's source shows on stderr only; what the game keeps, hears and traces is the text.
TEST(Log, TheSourceShowsOnStderrBeforeTheTextAndNowhereElse) {
  struct Case {
    std::string source, text, echoed;
  };
  const Case cases[] = {
      {"AdsSequence", "Start", "[AdsSequence] Start\n"},
      {"AdmobBanner", "destroyed", "[AdmobBanner] destroyed\n"},
      {"", "Reader: no ad configuration server is set", "Reader: no ad configuration server is set\n"},
      {"Reader", "", "[Reader] \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echoed);
    Log log;
    std::vector<std::string> heard;
    log.AddListener([&](const std::string& line) { heard.push_back(line); });
    ::testing::internal::CaptureStderr();
    // A row without a source takes the one-argument Write, whose echo has no brackets.
    if (c.source.empty()) log.Write(c.text);
    else log.Write(c.source, c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.echoed);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.text});
    EXPECT_EQ(heard, std::vector<std::string>{c.text});
  }
}

TEST(Log, NoEchoWritesNothingToStderrAndLogOnceKeepsItsSource) {
  Log log;
  LogOnce once;
  ::testing::internal::CaptureStderr();
  once.Write(log, "Spawner", "no sphere");
  // The same LogOnce drops this repeat from both stderr and the kept lines.
  once.Write(log, "Spawner", "no sphere");
  // Turning the echo off silences stderr alone: "Start" is still kept, so two lines are stored
  // against one echoed.
  log.SetEcho(false);
  log.Write("AdsSequence", "Start");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Spawner] no sphere\n");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"no sphere", "Start"}));
}

}  // namespace
}  // namespace recess
