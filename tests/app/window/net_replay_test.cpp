// A window session with the sample ad document served, recorded, replays headless with the
// server gone into the same trace, its ads included: the document's answer is in the recording.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/window/window_command.h"
#include "tests/support/loopback_http.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::Outcome;
using testing::TempDir;

// Runs the game twice and compares the traces: once in a window with a loopback server answering
// the ad request, once headless from the recording that first run wrote. The runs share only the
// recording, the ad URL, the seed and the frame count. File contents are read whole as strings,
// and the traces are stripped of report lines before they are compared.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The headless runner adds its report of the levels played as it ends.
std::string GameLines(const std::string& trace) {
  std::string out;
  std::istringstream in(trace);
  // Every kept line gets its newline back, so a trace with or without a final newline compares the
  // same.
  for (std::string l; std::getline(in, l);)
    if (l.find("\"text\":\"report: ") == std::string::npos) out += l + "\n";
  return out;
}

TEST(WindowNetReplay, ARecordedSessionWithAdsReplaysWithoutTheServer) {
  if (!testing::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  std::ofstream(dir.path() / "script.input") << "10 click PlayButton\n40 click 1\n400 click OkButton\n";
  const std::string doc = "/AdsXML/com.recessplayground.recess.xml";
  // Declared outside the block because the replay needs the same URL after the server is
  // destroyed; the recorded answer is looked for under it.
  std::string url, recording;
  {
    testing::LoopbackHttp server;
    server.Set(doc, 200, Slurp(std::filesystem::path(RECESS_CONTENT_DIR) / "ads/AdsXML/com.recessplayground.recess.xml"));
    url = server.Url(doc);
    const Outcome w = testing::RunShell(testing::WindowCommand(
        "--seed 2 --frames 450 --ads-config-url " + url + " --input " + (dir.path() / "script.input").string() +
        " --record " + (dir.path() / "rec.input").string() + " --trace " + (dir.path() / "w.jsonl").string() +
        " --data-dir " + (dir.path() / "w").string()));
    ASSERT_EQ(w.code, 0) << w.output;
    EXPECT_EQ(server.hits(), 1);
  }  // the server is gone
  recording = Slurp(dir.path() / "rec.input");
  EXPECT_NE(recording.find(" answer " + url + " 200 "), std::string::npos) << recording.substr(0, 2000);
  const std::string window = Slurp(dir.path() / "w.jsonl");
  // Without these two checks, a pair of runs that both showed no ad would still compare equal.
  EXPECT_NE(window.find("\"event\":\"ad_shown\""), std::string::npos) << window;
  EXPECT_NE(window.find("\"event\":\"ad_closed\""), std::string::npos) << window;

  // The input is now the recording, not the click script, and the fresh data directory keeps
  // anything the window run saved from reaching the replay.
  const Outcome h = testing::RunShell(std::string(testing::kWindowRunEnv) +
                                      testing::RecessCommand("--headless --seed 2 --frames 450 --ads-config-url " + url +
                                                             " --input " + (dir.path() / "rec.input").string() +
                                                             " --trace " + (dir.path() / "h.jsonl").string() +
                                                             " --data-dir " + (dir.path() / "h").string()));
  ASSERT_EQ(h.code, 0) << h.output;
  EXPECT_EQ(GameLines(window), GameLines(Slurp(dir.path() / "h.jsonl")));
}

}  // namespace
}  // namespace recess
