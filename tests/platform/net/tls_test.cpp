// HTTPS for real: a server on the loopback address with certificates made here. The client
// trusts the test authority only through its CA bundle setting.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/http.h"
#include "tests/platform/net/tls_server.h"
#include "tests/support/loopback_http.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using net::HttpClient;
using net::HttpRequest;
using testing::LoopbackHttps;
using testing::TempDir;
using testing::TestCert;

// Sleeps a millisecond between looks and gives up after 30000 of them. It returns nothing because
// ASSERT_TRUE can only be used in a function returning void.
void Await(const HttpRequest& r) {
  for (int i = 0; i < 30000 && !r.done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(r.done()) << "request still running after 30 s";
}

TEST(Https, AServerIsTrustedOnlyWithItsAuthorityAndItsHostName) {
  TempDir dir;
  const TestCert authority = TestCert::Authority("recess test authority");
  const TestCert other = TestCert::Authority("another authority");
  const auto caFile = authority.WritePem(dir.path() / "ca.pem");
  const auto otherFile = other.WritePem(dir.path() / "other.pem");
  const std::string doc = "<Ads><IDs/></Ads>";

  struct Case {
    const char* name;
    // A TestCert owns its key and certificate through unique_ptr and so cannot be copied: each row
    // builds its own in place, and the loop has to take the rows by reference.
    TestCert cert;
    std::string caBundle;  // "" for the system's authorities
    bool ok;
    std::string error;  // a part of the refusal
  };
  // The first row is the one that passes. Each refused row breaks one part of its match: the
  // signer, the name the certificate is made out to, or the bundle the client is given. The error
  // text keeps a row from passing on an unrelated failure such as a timeout.
  const Case cases[] = {
      {"signed by the trusted authority, for 127.0.0.1", TestCert::Server("loopback", "IP:127.0.0.1", &authority),
       caFile, true, ""},
      {"signing itself", TestCert::Server("loopback", "IP:127.0.0.1", nullptr), caFile, false, "self-signed"},
      {"for another host name", TestCert::Server("elsewhere", "DNS:ads.example.org", &authority), caFile, false,
       "no alternative certificate subject name matches target host name '127.0.0.1'"},
      {"for another address", TestCert::Server("elsewhere", "IP:127.0.0.2", &authority), caFile, false,
       "no alternative certificate subject name matches target host name '127.0.0.1'"},
      {"signed by an authority not trusted", TestCert::Server("loopback", "IP:127.0.0.1", &authority), otherFile, false,
       "unable to get local issuer certificate"},
      {"the system's authorities only", TestCert::Server("loopback", "IP:127.0.0.1", &authority), "", false,
       "unable to get local issuer certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server for each row, so its counters and request list start empty and the exact
    // checks below hold for this row alone.
    LoopbackHttps server(c.cert, doc);
    World w;
    auto& client = w.Get<HttpClient>();
    client.caBundle = c.caBundle;
    auto r = client.Get(server.Url("/AdsXML/x.xml"));
    Await(*r);
    EXPECT_EQ(!r->failed(), c.ok) << r->error();
    if (c.ok) {
      EXPECT_EQ(r->status(), 200);
      EXPECT_EQ(r->body(), doc);
      // The server stores the request line before it writes the answer, so once the client has the
      // body the list is complete and needs no waiting.
      EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /AdsXML/x.xml HTTP/1.1"});
    } else {
      EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
      EXPECT_TRUE(r->body().empty());
      EXPECT_TRUE(server.requests().empty()) << "nothing is asked over a connection that is not trusted";
      // The server counts a connection on accept, before the handshake. One connection and no
      // request means the client reached the server, turned it down and did not try again.
      EXPECT_EQ(server.connections(), 1) << "the refusal is the client's, at the handshake";
    }
  }
}

TEST(Https, TheBundleIsTakenWhenARequestStarts) {
  TempDir dir;
  const TestCert authority = TestCert::Authority("recess test authority");
  const auto caFile = authority.WritePem(dir.path() / "ca.pem");
  LoopbackHttps server(TestCert::Server("loopback", "IP:127.0.0.1", &authority), "ok");
  World w;
  auto& client = w.Get<HttpClient>();
  client.caBundle = caFile;
  auto trusted = client.Get(server.Url("/a"));
  Await(*trusted);
  // Client, server and certificate stay the same and only the bundle changes, so trust given to
  // the first request must not carry over to the second.
  client.caBundle.clear();
  auto untrusted = client.Get(server.Url("/b"));
  Await(*untrusted);
  EXPECT_FALSE(trusted->failed()) << trusted->error();
  EXPECT_TRUE(untrusted->failed());
}

// Redirects may go to https as to http, and the certificate is checked there too.
TEST(Https, ARedirectToHttpsIsFollowedAndChecked) {
  TempDir dir;
  const TestCert authority = TestCert::Authority("recess test authority");
  const auto caFile = authority.WritePem(dir.path() / "ca.pem");
  LoopbackHttps trusted(TestCert::Server("loopback", "IP:127.0.0.1", &authority), "<Ads/>");
  LoopbackHttps selfSigned(TestCert::Server("loopback", "IP:127.0.0.1", nullptr), "<Ads/>");
  testing::LoopbackHttp plain;
  plain.Set("/to-trusted", testing::LoopbackHttp::Response::Redirect(trusted.Url("/doc.xml")));
  plain.Set("/to-self-signed", testing::LoopbackHttp::Response::Redirect(selfSigned.Url("/doc.xml")));
  World w;
  auto& client = w.Get<HttpClient>();
  client.caBundle = caFile;
  auto ok = client.Get(plain.Url("/to-trusted"));
  auto refused = client.Get(plain.Url("/to-self-signed"));
  Await(*ok);
  Await(*refused);
  EXPECT_FALSE(ok->failed()) << ok->error();
  EXPECT_EQ(ok->body(), "<Ads/>");
  EXPECT_EQ(trusted.requests(), std::vector<std::string>{"GET /doc.xml HTTP/1.1"});
  EXPECT_TRUE(refused->failed());
  EXPECT_NE(refused->error().find("self-signed certificate"), std::string::npos) << refused->error();
  // The handshake fails before the redirected GET is sent, so there is no request line to record.
  EXPECT_TRUE(selfSigned.requests().empty());
}

}  // namespace
}  // namespace recess
