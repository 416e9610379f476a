#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/net/http.h"
#include "platform/net/reachability.h"
#include "tests/support/loopback_http.h"

namespace recess {
namespace {

using net::HttpClient;
using net::HttpLimits;
using net::HttpRequest;
using testing::LoopbackHttp;

// Polls until `holds`, as the frame loop would; true when it does. The bound only keeps a
// broken client from hanging the test: nothing here is raced against it.
template <class F>
bool Eventually(F holds) {
  for (int i = 0; i < 30000 && !holds(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return holds();
}

// Waits for the worker thread.
void Await(const HttpRequest& r) { ASSERT_TRUE(Eventually([&] { return r.done(); })) << "request still running after 30 s"; }

TEST(Http, DefaultLimits) {
  HttpLimits l;
  EXPECT_EQ(l.connectTimeout, std::chrono::seconds(5));
  EXPECT_EQ(l.totalTimeout, std::chrono::seconds(10));
  EXPECT_EQ(l.maxBodyBytes, 256u * 1024u);
  EXPECT_EQ(l.maxRedirects, 3);
}

TEST(Http, ResponsesAndFailures) {
  LoopbackHttp server;
  const std::string doc = "<Ads><IDs MainMenu=\"UNITYADS\"/></Ads>";
  server.Set("/ok.xml", 200, doc);
  server.Set("/gone", 404, "missing");
  server.Set("/broken", 500, "oops");
  server.Set("/hang", LoopbackHttp::Response::Hang());
  server.Set("/big", 200, std::string(256 * 1024 + 1, 'x'));
  server.Set("/exact", 200, std::string(256 * 1024, 'y'));
  server.Set("/big-unsized", LoopbackHttp::Response::Unsized(std::string(300 * 1024, 'z')));
  server.Set("/to-ftp", LoopbackHttp::Response::Redirect("ftp://127.0.0.1/x.xml"));
  server.Set("/to-file", LoopbackHttp::Response::Redirect("file:///etc/passwd"));
  server.Set("/hop1", LoopbackHttp::Response::Redirect(server.Url("/hop2")));
  server.Set("/hop2", LoopbackHttp::Response::Redirect(server.Url("/hop3")));
  server.Set("/hop3", LoopbackHttp::Response::Redirect(server.Url("/ok.xml")));
  server.Set("/hop0", LoopbackHttp::Response::Redirect(server.Url("/hop1")));

  struct Case {
    std::string path;
    bool ok;
    std::string bodyOrError;  // the body when ok, a part of the error otherwise
  };
  const Case cases[] = {
      {"/ok.xml", true, doc},
      {"/exact", true, std::string(256 * 1024, 'y')},
      {"/hop1", true, doc},  // three redirects are followed
      {"/gone", false, "HTTP status 404"},
      {"/broken", false, "HTTP status 500"},
      {"/nothing-here", false, "HTTP status 404"},
      {"/hang", false, "timed out"},
      {"/big", false, "body over 262144 bytes"},
      {"/big-unsized", false, "body over 262144 bytes"},
      // Redirects go to http and https only: an ftp one is refused, not tried.
      {"/to-ftp", false, "Protocol \"ftp\" not supported or disabled"},
      {"/to-file", false, "Protocol \"file\" not supported or disabled"},
      {"/hop0", false, "Maximum (3) redirects followed"},  // a fourth redirect is one too many
  };
  World w;
  // Only the server that never answers gets a short bound: an answer that does come is never
  // raced against it, however long a loaded machine keeps the server or the worker waiting.
  HttpLimits quick;
  quick.totalTimeout = std::chrono::milliseconds(400);
  auto& client = w.Get<HttpClient>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = client.Get(server.Url(c.path), c.path == "/hang" ? quick : HttpLimits{});
    Await(*r);
    EXPECT_EQ(!r->failed(), c.ok) << r->error();
    if (c.ok) {
      EXPECT_EQ(r->body(), c.bodyOrError);
      EXPECT_EQ(r->status(), 200);
    } else {
      EXPECT_NE(r->error().find(c.bodyOrError), std::string::npos) << r->error();
      EXPECT_TRUE(r->body().empty()) << "a failed request hands over no body";
    }
  }
  for (const std::string& line : server.requests()) EXPECT_EQ(line.rfind("GET /", 0), 0u) << line;
}

TEST(Http, OnlyHttpAndHttpsAreFetched) {
  World w;
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
    SCOPED_TRACE(url);
    auto r = w.Get<HttpClient>().Get(url);
    Await(*r);
    EXPECT_TRUE(r->failed());
    EXPECT_NE(r->error().find("not supported or disabled"), std::string::npos) << r->error();
    EXPECT_TRUE(r->body().empty());
  }
}

// Only a 2xx answer hands over its body: an informational, redirect, client or server error
// answer is an error of the request, whatever it carries.
TEST(Http, AnyStatusOutside200To299IsAnError) {
  const int statuses[] = {101, 199, 200, 201, 204, 299, 300, 301, 304, 399, 400, 404, 418, 500, 599};
  LoopbackHttp server;
  for (int s : statuses) server.Set("/" + std::to_string(s), s, "<Ads><IDs/></Ads>");
  World w;
  for (int s : statuses) {
    SCOPED_TRACE(s);
    auto r = w.Get<HttpClient>().Get(server.Url("/" + std::to_string(s)));
    Await(*r);
    const bool ok = s >= 200 && s <= 299;
    EXPECT_EQ(!r->failed(), ok) << r->error();
    if (ok) {
      EXPECT_EQ(r->status(), s);
      EXPECT_EQ(r->body(), s == 204 ? "" : "<Ads><IDs/></Ads>");
    } else {
      EXPECT_TRUE(r->body().empty()) << "a " << s << " body is never handed over";
    }
  }
}

// The connect timeout bounds connecting (for https, the TLS handshake too) and nothing after;
// the total timeout bounds the whole request.
TEST(Http, TheConnectTimeoutIsSeparateFromTheTotal) {
  // Accepts connections (the kernel completes them) and never says a word.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(silent, 16), 0);
  socklen_t len = sizeof a;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string silentHttps = "https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x.xml";
  LoopbackHttp server;
  server.Set("/hang", LoopbackHttp::Response::Hang());
  server.Set("/slow", LoopbackHttp::Response::Slow(800, "late"));

  World w;
  auto& client = w.Get<HttpClient>();
  HttpLimits l;
  l.connectTimeout = std::chrono::milliseconds(300);
  {
    SCOPED_TRACE("a handshake that never comes ends at the connect timeout");
    l.totalTimeout = std::chrono::seconds(20);
    const auto t0 = std::chrono::steady_clock::now();
    auto r = client.Get(silentHttps, l);
    Await(*r);
    EXPECT_TRUE(r->failed());
    EXPECT_NE(r->error().find("SSL connection timeout"), std::string::npos) << r->error();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << "long before the total";
  }
  {
    SCOPED_TRACE("an answer that never comes ends at the total timeout");
    l.totalTimeout = std::chrono::milliseconds(1500);
    auto r = client.Get(server.Url("/hang"), l);
    Await(*r);
    EXPECT_TRUE(r->failed());
    const std::string& e = r->error();
    const std::string said = "Operation timed out after ";
    ASSERT_NE(e.find(said), std::string::npos) << e;
    EXPECT_GE(std::stol(e.substr(e.find(said) + said.size())), 1500) << e;
  }
  {
    SCOPED_TRACE("an answer slower than the connect timeout still arrives");
    l.totalTimeout = std::chrono::seconds(20);
    auto r = client.Get(server.Url("/slow"), l);
    Await(*r);
    EXPECT_FALSE(r->failed()) << r->error();
    EXPECT_EQ(r->body(), "late");
  }
  ::close(silent);
}

// Cancelling (quitting) does not wait for the transfer to look up by itself: its wait is as
// long as its timeouts, and the cancel wakes it.
TEST(Http, CancellingWakesATransferAtOnce) {
  LoopbackHttp server;
  server.Set("/hang", LoopbackHttp::Response::Hang());
  World w;
  auto& client = w.Get<HttpClient>();
  HttpLimits slow;
  slow.connectTimeout = std::chrono::seconds(90);  // curl keeps a timer for it even once connected
  slow.totalTimeout = std::chrono::seconds(90);
  auto r = client.Get(server.Url("/hang"), slow);
  ASSERT_TRUE(Eventually([&] { return server.hits() > 0; })) << "the request never reached the server";
  // Past curl's own short timers of the connect: from here on the transfer's next deadline is
  // its total timeout, and only the cancel's wake can end the wait sooner.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  auto cancelled = std::async(std::launch::async, [&] { client.CancelAll(); });
  // Not raced: a woken transfer stops at once, one left to its own wait takes the 90 s.
  EXPECT_EQ(cancelled.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  cancelled.wait();
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->error(), "cancelled");
}

TEST(Http, QuittingDoesNotWaitOutTheTimeoutAndTheRequestOutlivesItsClient) {
  LoopbackHttp server;
  server.Set("/hang", LoopbackHttp::Response::Hang());
  std::shared_ptr<const HttpRequest> r;
  {
    World w;
    HttpLimits slow;
    slow.connectTimeout = std::chrono::minutes(5);
    slow.totalTimeout = std::chrono::minutes(10);
    r = w.Get<HttpClient>().Get(server.Url("/hang"), slow);
    ASSERT_TRUE(Eventually([&] { return server.hits() > 0 || r->done(); })) << "the request never reached the server";
    ASSERT_EQ(server.hits(), 1) << (r->done() ? "it ended: " + r->error() : "");
    EXPECT_FALSE(r->done());
  }  // the world goes: its client cancels and joins (a wait of minutes would hit the test timeout)
  ASSERT_TRUE(r->done());
  EXPECT_TRUE(r->failed());
  EXPECT_EQ(r->error(), "cancelled");
}

TEST(Http, AFailedRequestWithoutTraffic) {
  auto r = HttpRequest::Failed("", "no server");
  EXPECT_TRUE(r->done());
  EXPECT_TRUE(r->failed());
  EXPECT_EQ(r->error(), "no server");
}

TEST(Reachability, ForcedAnswersAndTheSystemOne) {
  World w;
  auto& n = w.Get<net::Network>();
  EXPECT_EQ(n.reachability(), net::SystemReachability());
  n.Force(net::NetworkReachability::NotReachable);
  EXPECT_EQ(n.reachability(), net::NetworkReachability::NotReachable);
  n.Force(net::NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(n.reachability(), net::NetworkReachability::ReachableViaLocalAreaNetwork);
  n.Force(std::nullopt);
  EXPECT_EQ(n.reachability(), net::SystemReachability());
}

}  // namespace
}  // namespace recess
