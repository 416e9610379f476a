#include <gtest/gtest.h>

#include <chrono>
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
      {"/to-ftp", false, ""},
      {"/to-file", false, ""},
      {"/hop0", false, ""},  // a fourth redirect is one too many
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
    EXPECT_TRUE(r->body().empty());
  }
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
