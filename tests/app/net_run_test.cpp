// Headless runs that talk to an ad configuration server repeat exactly, and a recording of one
// replays without the server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/loopback_http.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using testing::LoopbackHttp;
using testing::Outcome;
using testing::TempDir;

constexpr const char* kDoc = "/AdsXML/com.recessplayground.recess.xml";
constexpr const char* kSample = "ads/AdsXML/com.recessplayground.recess.xml";

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome Play(const std::string& args) {
  return testing::RunShell("ASAN_OPTIONS=detect_leaks=0 " + testing::RecessCommand(args));
}

std::string SampleDocument() { return Slurp(std::filesystem::path(RECESS_CONTENT_DIR) / kSample); }

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The trace with every address of a loopback server written alike.
std::string SamePorts(const std::string& trace) {
  return std::regex_replace(trace, std::regex("http://127\\.0\\.0\\.1:[0-9]+"), "http://127.0.0.1:PORT");
}

// Two whole games against the live sample server give the same trace byte for byte, ads
// included; one against a server that never answers gives the trace of one against no
// server at all, but for the line that says why the request failed.
TEST(NetRuns, WholeAutoplaysAgainstALiveServerRepeat) {
  LoopbackHttp server;
  server.Set(kDoc, 200, SampleDocument());
  server.Set("/hang", LoopbackHttp::Response::Hang());
  TempDir dir;
  auto run = [&](const std::string& name, const std::string& url) {
    const Outcome r = Play("--headless --seed 3 --ads-config-url " + url + " --net-timeouts-ms 200,300 --trace " +
                           (dir.path() / (name + ".jsonl")).string());
    EXPECT_EQ(r.code, 0) << name << "\n" << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
    return Slurp(dir.path() / (name + ".jsonl"));
  };
  const std::string a = run("a", server.Url(kDoc)), b = run("b", server.Url(kDoc));
  EXPECT_EQ(server.hits(), 2);
  EXPECT_GE(Count(a, "\"event\":\"ad_shown\""), 10u) << "the document's interstitials were shown";
  EXPECT_EQ(a.find("\"Error\""), std::string::npos) << "the document was applied";
  EXPECT_TRUE(a == b) << "two runs against the live server differ";

  const std::string stalled = run("stalled", server.Url("/hang"));
  const std::string none = run("none", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/hang");
  const std::string timedOut = "/hang: Timeout was reached\"", refused = "/hang: Couldn't connect to server\"";
  ASSERT_EQ(Count(stalled, timedOut), 1u) << stalled.substr(0, 2000);
  ASSERT_EQ(Count(none, refused), 1u) << none.substr(0, 2000);
  std::string s = SamePorts(stalled), n = SamePorts(none);
  s.replace(s.find(timedOut), timedOut.size(), "/hang: WHY\"");
  n.replace(n.find(refused), refused.size(), "/hang: WHY\"");
  EXPECT_TRUE(s == n) << "a stalled server and none differ beyond the reason";
  EXPECT_NE(s.find("\"Error\""), std::string::npos) << "the offline configuration was applied";
}

// A scripted headless run against the server, recorded, replays with the server gone: every
// answer comes from the recording, at the frame it took effect in.
TEST(NetRuns, ARecordingReplaysWithoutTheServer) {
  TempDir dir;
  std::ofstream(dir.path() / "script.input") << "10 click PlayButton\n40 click 1\n400 click OkButton\n";
  std::string url, recording, recorded;
  const std::string common = " --headless --frames 900 --seed 4 ";
  {
    LoopbackHttp server;
    server.Set(kDoc, 200, SampleDocument());
    url = server.Url(kDoc);
    const Outcome r = Play(common + "--ads-config-url " + url + " --input " + (dir.path() / "script.input").string() +
                           " --record " + (dir.path() / "rec.input").string() + " --trace " +
                           (dir.path() / "a.jsonl").string() + " --data-dir " + (dir.path() / "a").string());
    ASSERT_EQ(r.code, 0) << r.output;
    recording = Slurp(dir.path() / "rec.input");
    recorded = Slurp(dir.path() / "a.jsonl");
  }  // the server is gone
  EXPECT_NE(recording.find("1 network "), std::string::npos) << recording;
  EXPECT_NE(recording.find("8 answer " + url + " 200 "), std::string::npos) << "six frames after the request\n"
                                                                             << recording.substr(0, 2000);
  EXPECT_NE(recording.find("--ads-config-url " + url), std::string::npos) << "the header says how to replay it";
  EXPECT_NE(recorded.find("\"event\":\"ad_shown\""), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("\"event\":\"ad_closed\""), std::string::npos) << recorded;

  const Outcome replay = Play(common + "--ads-config-url " + url + " --input " + (dir.path() / "rec.input").string() +
                              " --trace " + (dir.path() / "b.jsonl").string() + " --data-dir " +
                              (dir.path() / "b").string());
  ASSERT_EQ(replay.code, 0) << replay.output;
  EXPECT_TRUE(Slurp(dir.path() / "b.jsonl") == recorded) << "the replay is another game";

  // Without its answer the recording says so once, and the request fails as a dead server's.
  std::string cut;
  std::istringstream lines(recording);
  for (std::string l; std::getline(lines, l);)
    if (l.find(" answer ") == std::string::npos) cut += l + "\n";
  std::ofstream(dir.path() / "cut.input") << cut;
  const Outcome lacking = Play(common + "--ads-config-url " + url + " --input " + (dir.path() / "cut.input").string() +
                               " --trace " + (dir.path() / "c.jsonl").string() + " --data-dir " +
                               (dir.path() / "c").string());
  ASSERT_EQ(lacking.code, 0) << lacking.output;
  const std::string c = Slurp(dir.path() / "c.jsonl");
  EXPECT_EQ(Count(c, "net: the recording has no answer for " + url + "; the request fails"), 1u) << c.substr(0, 3000);
  EXPECT_EQ(Count(c, "\"text\":\"Reader: " + url + ": not in the recording\",\"time\""), 1u) << c.substr(0, 3000);
  EXPECT_NE(c.find("\"frame\":8,\"text\":\"Error\""), std::string::npos) << "failed where the answer would have come";
}

}  // namespace
}  // namespace recess
