// The game's requests are answered as input: each answer takes effect at a frame start through
// the input module's queue, where the recorder sees it, at a frame the client's timing fixes.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/net/reachability.h"
#include "platform/register.h"
#include "tests/support/loopback_http.h"

namespace recess {
namespace {

using net::AnswerTiming;
using net::HttpClient;
using testing::LoopbackHttp;

struct Seen {
  uint64_t frame;
  InputEvent event;
};

// A world whose input module records what it applies.
struct NetWorld {
  NetWorld() {
    RegisterPlatformComponents();  // lays the road between the network and input
    w.log().SetEcho(false);
    w.Get<Input>().SetRecorder([this](uint64_t f, const InputEvent& e) { seen.push_back({f, e}); });
  }
  std::vector<Seen> Answers() const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.event.kind == InputEvent::Kind::Answer) out.push_back(s);
    return out;
  }
  // Frames until `call` is answered (bounded); the frame it was answered in, 0 if never.
  uint64_t RunUntilAnswered(const net::HttpCall& call, bool sleep = false) {
    for (int i = 0; i < 5000 && !call.answered(); ++i) {
      w.Frame();
      if (call.answered()) return w.time().frameCount();
      if (sleep) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return call.answered() ? w.time().frameCount() : 0;
  }
  World w;
  std::vector<Seen> seen;
};

// A port where nothing listens: connecting is refused at once.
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

// However fast or slow the server, an answer takes effect the set number of frames after its
// request: the frame start waits for one still on its way.
TEST(NetAnswers, AfterAFixedNumberOfFramesWhateverTheServersPace) {
  LoopbackHttp server;
  server.Set("/doc.xml", 200, "<Ads/>");
  server.Set("/slow.xml", LoopbackHttp::Response::Slow(300, "<Slow/>"));
  server.Set("/gone", 404, "missing");
  server.Set("/hang", LoopbackHttp::Response::Hang());
  struct Case {
    const char* path;
    int latency;
    bool ok;
    std::string bodyOrError;
  };
  const Case cases[] = {
      {"/doc.xml", 1, true, "<Ads/>"},  {"/doc.xml", 6, true, "<Ads/>"},     {"/slow.xml", 2, true, "<Slow/>"},
      {"/gone", 3, false, "HTTP status 404"}, {"/hang", 4, false, "Timeout was reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " after " + std::to_string(c.latency));
    NetWorld n;
    auto& client = n.w.Get<HttpClient>();
    client.latencyFrames = c.latency;
    client.defaults.totalTimeout = std::chrono::milliseconds(400);
    n.w.RunFrames(2);
    auto call = client.Ask(server.Url(c.path));  // between frames: as if asked in frame 2
    ASSERT_EQ(call->frame(), 2u);
    const uint64_t at = n.RunUntilAnswered(*call);
    EXPECT_EQ(at, 2u + static_cast<uint64_t>(c.latency));
    EXPECT_EQ(call->answer().failed(), !c.ok) << call->answer().error;
    EXPECT_EQ(c.ok ? call->answer().body : call->answer().error, c.bodyOrError);
    // It took the input road: the recorder saw it in the frame it took effect in.
    auto answers = n.Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].frame, at);
    EXPECT_EQ(answers[0].event.name, server.Url(c.path));
    EXPECT_EQ(answers[0].event.body, call->answer().body);
    EXPECT_EQ(answers[0].event.error, call->answer().error);
    EXPECT_EQ(answers[0].event.status, c.ok ? 200 : c.path == std::string("/gone") ? 404 : 0);
  }
}

// The reasons a game logs are the same on every run and machine: curl's own words name
// durations and ports, which would make two runs' logs differ.
TEST(NetAnswers, FailuresGiveReasonsWithoutDurationsOrPorts) {
  const int port = ClosedPort();
  NetWorld n;
  auto call = n.w.Get<HttpClient>().Ask("http://127.0.0.1:" + std::to_string(port) + "/x.xml");
  ASSERT_GT(n.RunUntilAnswered(*call), 0u);
  EXPECT_EQ(call->answer().error, "Couldn't connect to server");
}

// Requests asked in one frame are answered in the order asked, in one frame, after the
// frame's other input; a second request of one address gets the second answer.
TEST(NetAnswers, InTheOrderAskedAfterTheFramesOtherInput) {
  LoopbackHttp server;
  server.Set("/a", LoopbackHttp::Response::Slow(200, "A"));
  server.Set("/b", 200, "B");
  NetWorld n;
  auto& client = n.w.Get<HttpClient>();
  client.latencyFrames = 3;
  n.w.Frame();
  auto a = client.Ask(server.Url("/a"));
  auto b = client.Ask(server.Url("/b"));
  auto a2 = client.Ask(server.Url("/a"));
  n.w.RunFrames(2);
  n.w.Get<Input>().Press("x");  // queued during frame 3, applied at frame 4's start
  n.w.Frame();
  ASSERT_TRUE(a->answered() && b->answered() && a2->answered());
  std::vector<std::string> order;
  for (const Seen& s : n.seen)
    if (s.frame == 4) order.push_back(s.event.kind == InputEvent::Kind::Press ? "press" : s.event.body);
  EXPECT_EQ(order, (std::vector<std::string>{"press", "A", "B", "A"}));
}

// The window takes each answer at the first frame start after it arrives; nothing waits.
TEST(NetAnswers, AsTheyArriveInTheWindow) {
  LoopbackHttp server;
  server.Set("/slow.xml", LoopbackHttp::Response::Slow(150, "late"));
  NetWorld n;
  auto& client = n.w.Get<HttpClient>();
  client.timing = AnswerTiming::AsTheyArrive;
  client.latencyFrames = 1;  // not what the window goes by
  n.w.Frame();
  auto call = client.Ask(server.Url("/slow.xml"));
  const auto t0 = std::chrono::steady_clock::now();
  n.w.RunFrames(3);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(120)) << "no frame waited";
  EXPECT_FALSE(call->answered()) << "the server has not answered yet";
  const uint64_t at = n.RunUntilAnswered(*call, true);
  ASSERT_GT(at, 4u);
  EXPECT_EQ(call->answer().body, "late");
  ASSERT_EQ(n.Answers().size(), 1u);
  EXPECT_EQ(n.Answers()[0].frame, at);
}

// Replaying a recording: answers come from the input queue alone and nothing is sent; a
// request the recording has no answer for fails, and that is said once.
TEST(NetAnswers, FromARecordingNothingIsSent) {
  LoopbackHttp server;
  server.Set("/doc.xml", 200, "live");
  NetWorld n;
  auto& client = n.w.Get<HttpClient>();
  client.AnswerFromScript({{server.Url("/doc.xml"), 1}, {server.Url("/second.xml"), 1}});
  client.latencyFrames = 2;
  n.w.Frame();
  auto recorded = client.Ask(server.Url("/doc.xml"));
  auto beyond = client.Ask(server.Url("/doc.xml"));
  auto other = client.Ask(server.Url("/other.xml"));
  auto second = client.Ask(server.Url("/second.xml"));
  InputEvent e;
  e.kind = InputEvent::Kind::Answer;
  e.name = server.Url("/doc.xml");
  e.status = 200;
  e.body = "recorded";
  n.w.RunFrames(4);
  EXPECT_FALSE(recorded->answered()) << "waits for its line of the script";
  // The second address's line comes first: it answers the request of that address alone.
  InputEvent s2 = e;
  s2.name = server.Url("/second.xml");
  s2.body = "second";
  n.w.Get<Input>().Queue(s2);
  n.w.Frame();
  EXPECT_FALSE(recorded->answered());
  EXPECT_EQ(second->answer().body, "second");
  n.w.Get<Input>().Queue(e);
  n.w.Frame();
  EXPECT_EQ(recorded->answer().body, "recorded");
  ASSERT_TRUE(beyond->answered());
  EXPECT_EQ(beyond->answer().error, "not in the recording");
  EXPECT_EQ(n.w.log().Count("net: the recording has no answer for " + server.Url("/doc.xml") + "; the request fails"),
            1u);
  ASSERT_TRUE(other->answered());
  EXPECT_EQ(other->answer().error, "not in the recording");
  EXPECT_EQ(server.hits(), 0) << "no traffic leaves the process";
  // An answer nobody waits for is dropped, with a line.
  n.w.Get<Input>().Queue(e);
  n.w.Frame();
  EXPECT_TRUE(n.w.log().Contains("an answer for " + server.Url("/doc.xml") + " that no request waits for; dropped"));
}

// The reachability answer takes effect at the first frame start, through the queue; a later
// change (a forced one) at the next frame start, not in the middle of a frame.
TEST(NetAnswers, ReachabilityIsInputToo) {
  NetWorld n;
  auto& net = n.w.Get<net::Network>();
  net.Force(net::NetworkReachability::ReachableViaCarrierDataNetwork);
  n.w.Frame();
  ASSERT_FALSE(n.seen.empty());
  EXPECT_EQ(n.seen[0].frame, 1u);
  EXPECT_EQ(n.seen[0].event.kind, InputEvent::Kind::Network);
  EXPECT_EQ(n.seen[0].event.name, "carrier");
  EXPECT_EQ(net.reachability(), net::NetworkReachability::ReachableViaCarrierDataNetwork);
  n.w.RunFrames(3);
  EXPECT_EQ(n.seen.size(), 1u) << "asked once, not every frame";
  net.Force(net::NetworkReachability::NotReachable);
  EXPECT_EQ(net.reachability(), net::NetworkReachability::ReachableViaCarrierDataNetwork) << "until a frame starts";
  n.w.Frame();
  EXPECT_EQ(net.reachability(), net::NetworkReachability::NotReachable);
  EXPECT_EQ(n.seen.back().event.name, "none");
  EXPECT_EQ(n.seen.back().frame, 5u);
  // A recording gives the answer; the device's own is not taken.
  NetWorld r;
  r.w.Get<net::Network>().AnswerFromScript();
  InputEvent e;
  e.kind = InputEvent::Kind::Network;
  e.name = "none";
  r.w.Get<Input>().Queue(e);
  r.w.Get<net::Network>().Force(net::NetworkReachability::ReachableViaLocalAreaNetwork);
  r.w.Frame();
  EXPECT_EQ(r.seen.size(), 1u);
  EXPECT_EQ(r.w.Get<net::Network>().reachability(), net::NetworkReachability::NotReachable);
}

}  // namespace
}  // namespace recess
