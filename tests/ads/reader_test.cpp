// The remote ad configuration, fetched from a real HTTP server on the loopback address.

#include "tests/ads/ads_world.h"
#include "tests/support/loopback_http.h"

#include <algorithm>
#include <sstream>

namespace recess {
namespace {

using namespace testing;
using MI = MyInterstitialAdsMediation;
using MR = MyRewardedVideoAdsMediation;
using MN = MyNativeAdsMediation;

// The path the reader has to build by itself when only a server is configured.
const char* kPath = "/AdsXML/com.recessplayground.recess.xml";

// An "IDs" element at the bottom of `depth` nested elements.
std::string Deep(int depth) {
  // Deep(300) opens 300 elements, puts the IDs element inside and closes all 300, so the text is
  // well formed and only its depth can be the reason to refuse it.
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<a>";
    close += "</a>";
  }
  return open + IdsElement(FullIds()) + close;
}

// Checks what the failure path leaves behind, for the tests of failed requests and of a missing
// address: one Error line, four drawn interstitials in each of the five slots, fixed rewarded and
// native lists in slot 3 and no such lists in the other slots.
void ExpectOffline(AdsWorld& a) {
  EXPECT_EQ(a.Logged("Error"), 1u);
  for (int slot = 0; slot < 5; ++slot) {
    // The lines below dereference the optional, so an empty one has to stop here. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_TRUE(a.Inter(slot)) << "slot " << slot;
    ASSERT_EQ(a.Inter(slot)->size(), 4u);
    for (MI v : *a.Inter(slot)) {
      EXPECT_GE(static_cast<int>(v), 0);
      EXPECT_LE(static_cast<int>(v), 4) << "CHARTBOOST is never drawn";
    }
  }
  EXPECT_EQ(a.Rewarded(3), RL({MR::UNITYADSREWARDEDVIDEO, MR::ADMOBREWARDEDVIDEO, MR::FACEBOOKREWARDED}));
  EXPECT_EQ(a.Native(3), NL({MN::FacebookNative, MN::AdmobNative}));
  for (int slot : {0, 1, 2, 4}) {
    EXPECT_FALSE(a.Rewarded(slot));
    EXPECT_FALSE(a.Native(slot));
  }
  EXPECT_TRUE(a.w.Get<adsdk::UnityAds>().isInitialized()) << "the adapters are started";
}

// Follows one good document through the whole start: the request, the slot lists, the identifiers
// in the sequencer, their copies in the preferences and the adapters that receive them.
TEST(Reader, AValidDocumentFillsTheSlotsTheIdentifiersAndTheStore) {
  LoopbackHttp server;
  server.Set(kPath, 200, Document());
  AdsWorld a;
  // Only the server is set and StartReader gets no address, so the request also shows how the
  // reader puts the address together.
  a.w.Get<GameConfig>().SetAdsConfigServer(server.Base());
  a.StartReader("");
  a.w.Frame();
  EXPECT_FALSE(a.Handled()) << "the response is handled on a later frame";
  a.RunUntilHandled();

  // The whole list is compared, so a second request fails the test just as a wrong method or path
  // does.
  EXPECT_EQ(server.requests(), std::vector<std::string>{std::string("GET ") + kPath + " HTTP/1.1"});
  EXPECT_FALSE(a.seq->NoInternet);
  EXPECT_EQ(a.Inter(0), IL({MI::ADMOBINTERSTITIAL, MI::UNITYADS}));
  EXPECT_EQ(a.Inter(1), IL({MI::UNITYADS}));
  EXPECT_EQ(a.Inter(2), IL({MI::APPLOVININTERSTITIAL, MI::STARTAPPINTERSTITIAL}));
  EXPECT_EQ(a.Inter(4), IL({MI::CHARTBOOST}));
  EXPECT_FALSE(a.Inter(3)) << "no attribute configures slot 3's interstitials";
  EXPECT_EQ(a.Rewarded(3), RL({MR::ADMOBREWARDEDVIDEO, MR::UNITYADSREWARDEDVIDEO}));
  EXPECT_EQ(a.Native(3), NL({MN::AdmobNative}));
  for (int slot : {0, 1, 2, 4}) EXPECT_FALSE(a.Rewarded(slot)) << slot;

  const AdNetworkIDs& ids = a.seq->AdIdList;
  EXPECT_EQ(ids.AdmobInterstitialAdUnitID, "ca-app-pub-1/inter");
  EXPECT_EQ(ids.AdmobRewardedVideoAdUnitID, "ca-app-pub-1/rewarded");
  EXPECT_EQ(ids.AdmobBannerAdUnitID, "ca-app-pub-1/banner");
  EXPECT_EQ(ids.AdmobNativeAdUnitID, "ca-app-pub-1/native");
  EXPECT_EQ(ids.ApplovinID, "applovin-key");
  EXPECT_EQ(ids.UnityadsAppID, "1234567");
  EXPECT_EQ(ids.StartappApplicationId, "startapp-app");
  EXPECT_TRUE(ids.FacebookNativeId.empty()) << "the Facebook fields are not set by the configuration";

  // Entry n is expected under the key ID_n, so the order of this array is the stored order.
  // Entries 7 to 10 are the Facebook identifiers: they reach the preferences even though the
  // sequencer's own field was found empty above.
  const char* stored[15] = {"ca-app-pub-1/inter", "ca-app-pub-1/rewarded", "ca-app-pub-1/banner", "ca-app-pub-1/native",
                            "applovin-key",       "1234567",               "startapp-app",        "fb-inter",
                            "fb-rewarded",        "fb-native",             "fb-banner",           "cb-app",
                            "cb-sig",             "",                      ""};
  for (int n = 0; n < 15; ++n) {
    EXPECT_TRUE(Prefs(a.w).HasKey("ID_" + std::to_string(n))) << n;
    EXPECT_EQ(a.Pref("ID_" + std::to_string(n)), stored[n]) << n;
  }

  // The adapters, started with the identifiers.
  EXPECT_EQ(a.seq->admob->interstitial->adUnitId(), "ca-app-pub-1/inter");
  // Nothing has been shown yet, so this one load comes from the start sequence alone.
  EXPECT_EQ(a.seq->admob->interstitial->loadCount(), 1);
  EXPECT_EQ(a.seq->admob->interstitial->lastRequest().tagForChildDirectedTreatment, false);
  EXPECT_EQ(a.seq->admob->interstitial->lastRequest().extras.at("color_bg"), "9B30FF");
  EXPECT_EQ(a.seq->admobrewarded->adID, "ca-app-pub-1/rewarded");
  EXPECT_EQ(a.w.Get<adsdk::UnityAds>().gameId(), "1234567");
  EXPECT_EQ(a.w.Get<adsdk::AppLovin>().sdkKey(), "applovin-key");
  EXPECT_EQ(a.w.Get<adsdk::AppLovin>().listener(), "AdsManager");
  EXPECT_EQ(a.w.Get<adsdk::AppLovin>().preloadCount(), 1);
  EXPECT_EQ(a.w.Get<adsdk::StartApp>().applicationId(), "startapp-app");
  EXPECT_EQ(a.w.Get<adsdk::StartApp>().createdCount(), 1);
  // Error is the mark of the offline path, which must not run once a document has been applied.
  EXPECT_EQ(a.Logged("Error"), 0u);
  EXPECT_EQ(a.Logged("Start"), 1u);
}

// Sends one list value at a time through a real fetch and compares the list built from it. A value
// is split at each comma without trimming, and a piece that matches no name exactly still becomes
// an entry, the default one. So n commas give n + 1 entries: ",," makes three.
TEST(Reader, ListValuesBecomeEntriesPieceByPiece) {
  struct Case {
    std::string value;
    IL list;
  };
  const Case cases[] = {
      {"ADMOBINTERSTITIAL,UNITYADS", {MI::ADMOBINTERSTITIAL, MI::UNITYADS}},
      {"ADMOBINTERSTITIAL, UNITYADS", {MI::ADMOBINTERSTITIAL, MI::FACEBOOKINTERSTITIAL}},  // " UNITYADS" matches nothing
      {"", {MI::FACEBOOKINTERSTITIAL}},
      {"UNITYADS,", {MI::UNITYADS, MI::FACEBOOKINTERSTITIAL}},
      {",,", {MI::FACEBOOKINTERSTITIAL, MI::FACEBOOKINTERSTITIAL, MI::FACEBOOKINTERSTITIAL}},
      {"EMPTY", {MI::FACEBOOKINTERSTITIAL}},  // never -1
      {"unityads,Chartboost", {MI::FACEBOOKINTERSTITIAL, MI::FACEBOOKINTERSTITIAL}},
      {"STARTAPPINTERSTITIAL,CHARTBOOST,APPLOVININTERSTITIAL",
       {MI::STARTAPPINTERSTITIAL, MI::CHARTBOOST, MI::APPLOVININTERSTITIAL}},
  };
  LoopbackHttp server;
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.value + "\"");
    auto attrs = FullIds();
    // OnSuccess fills the interstitials of slot 1, and onReward the rewarded list of slot 3.
    attrs["OnSuccess"] = c.value;
    // The rewarded list has a default of its own, UNITYADSREWARDEDVIDEO: "EMPTY" and the
    // lower-case name both turn into it, and only the exact name in the middle is kept.
    attrs["onReward"] = c.value.empty() ? "" : "EMPTY,ADMOBREWARDEDVIDEO,admobrewardedvideo";
    // The server is shared by all cases and only its answer changes, while each case gets a new
    // world.
    server.Set("/doc.xml", 200, Document(attrs));
    AdsWorld a;
    a.StartReader(server.Url("/doc.xml"));
    a.RunUntilHandled();
    EXPECT_EQ(a.Inter(1), c.list);
    if (c.value.empty()) EXPECT_EQ(a.Rewarded(3), RL({MR::UNITYADSREWARDEDVIDEO}));
    else EXPECT_EQ(a.Rewarded(3), RL({MR::UNITYADSREWARDEDVIDEO, MR::ADMOBREWARDEDVIDEO, MR::UNITYADSREWARDEDVIDEO}));
  }
}

// Attributes are read in a fixed order, the six lists first, and the first one absent ends the
// work. A list takes effect as soon as it is read, the identifiers only once they are complete,
// and the adapters start last. The two blocks remove one attribute of each kind to show both
// halves of that rule.
TEST(Reader, AMissingAttributeStopsThereAndKeepsWhatCameBefore) {
  LoopbackHttp server;
  {
    auto attrs = FullIds();
    // The four interstitial lists come before it and stay set; the native list, the sixth, comes
    // after it and is never reached.
    attrs.erase("onReward");  // the fifth list
    server.Set("/no-reward.xml", 200, Document(attrs));
    AdsWorld a;
    a.StartReader(server.Url("/no-reward.xml"));
    a.RunUntilHandled();
    EXPECT_EQ(a.Inter(0), IL({MI::ADMOBINTERSTITIAL, MI::UNITYADS}));
    EXPECT_EQ(a.Inter(4), IL({MI::CHARTBOOST}));
    EXPECT_FALSE(a.Rewarded(3));
    EXPECT_FALSE(a.Native(3));
    EXPECT_EQ(a.Logged("lacks the attribute \"onReward\""), 1u);
    EXPECT_FALSE(Prefs(a.w).HasKey("ID_0")) << "the identifiers are not applied";
    EXPECT_FALSE(a.w.Get<adsdk::UnityAds>().isInitialized()) << "no adapter is started";
    EXPECT_EQ(a.Logged("Error"), 0u) << "and the offline configuration is not used";
  }
  {
    auto attrs = FullIds();
    attrs.erase("FacebookNativeId");  // an identifier
    server.Set("/no-fb.xml", 200, Document(attrs));
    AdsWorld a;
    a.StartReader(server.Url("/no-fb.xml"));
    a.RunUntilHandled();
    EXPECT_EQ(a.Native(3), NL({MN::AdmobNative})) << "all six lists were built";
    EXPECT_EQ(a.Logged("lacks the attribute \"FacebookNativeId\""), 1u);
    // This identifier's own attribute is present; the absence of another one is enough to hold it
    // back.
    EXPECT_TRUE(a.seq->AdIdList.AdmobInterstitialAdUnitID.empty());
    EXPECT_FALSE(Prefs(a.w).HasKey("ID_0"));
    EXPECT_FALSE(a.w.Get<adsdk::UnityAds>().isInitialized());
  }
}

// Here the response arrives but holds no usable configuration. Each case logs its reason once,
// sets no list and starts no adapter. It does not fall back to the offline configuration either,
// which is kept for requests that fail.
TEST(Reader, DocumentsThatConfigureNothing) {
  struct Case {
    std::string name, body, log;
  };
  // The IDs element has to be a direct child of the root, spelled in exactly this case. The string
  // edits rely on IdsElement beginning with the bracket and the bare name: insert(4, ...) lands
  // right behind those four characters, and replace(1, 3, ...) swaps the three letters of the
  // name.
  const Case cases[] = {
      {"malformed", "<AdsConfig><IDs MainMenu=\"UNITYADS\"></AdsConfig>", "is not usable"},
      {"not XML", "{\"MainMenu\": \"UNITYADS\"}", "is not usable"},
      {"an attribute given twice",
       "<AdsConfig>" + std::string(IdsElement(FullIds())).insert(4, " MainMenu=\"STARTAPPINTERSTITIAL\"") + "</AdsConfig>",
       "is not usable: attribute \"MainMenu\" given twice"},
      {"IDs one level too deep", "<AdsConfig><Inner>" + IdsElement(FullIds()) + "</Inner></AdsConfig>", "no IDs element"},
      {"the root itself is IDs", IdsElement(FullIds()), "no IDs element"},
      {"another letter case", "<AdsConfig>" + std::string(IdsElement(FullIds())).replace(1, 3, "ids") + "</AdsConfig>",
       "no IDs element"},
      {"nested too deep", Deep(300), "nested deeper than 256"},
  };
  LoopbackHttp server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Set("/doc.xml", 200, c.body);
    AdsWorld a;
    a.StartReader(server.Url("/doc.xml"));
    a.RunUntilHandled();
    EXPECT_EQ(a.Logged(c.log), 1u);
    for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(a.Inter(slot));
    EXPECT_FALSE(a.Rewarded(3));
    EXPECT_FALSE(a.w.Get<adsdk::UnityAds>().isInitialized());
    EXPECT_EQ(a.Logged("Error"), 0u);
    // The flag speaks of the connection at the start, not of whether the document could be used.
    EXPECT_FALSE(a.seq->NoInternet);
  }
}

// An unknown path, a server that never answers, an oversized body, a redirect to another scheme
// and an error status must all end in the same offline state, each with one line naming the
// address.
TEST(Reader, RequestFailuresApplyTheOfflineConfiguration) {
  LoopbackHttp server;
  server.Set("/hang", LoopbackHttp::Response::Hang());
  // Ten bytes over 256 KiB. The size has to decide before the content does, because an unusable
  // body that is accepted takes the path without a fallback.
  server.Set("/big", 200, std::string(256 * 1024 + 10, ' '));
  server.Set("/to-ftp", LoopbackHttp::Response::Redirect("ftp://127.0.0.1/AdsXML/x.xml"));
  // The body is a good document, so only the status can turn this into a failure.
  server.Set("/broken", 503, Document());
  for (const char* path : {"/missing", "/hang", "/big", "/to-ftp", "/broken"}) {
    SCOPED_TRACE(path);
    AdsWorld a;
    // With the normal time limits, /hang would hold up the test.
    a.QuickTimeouts();
    a.StartReader(server.Url(path));
    a.RunUntilHandled();
    ExpectOffline(a);
    EXPECT_EQ(a.Logged("Reader: " + server.Url(path)), 1u) << "one line says why";
    // Five slots with four draws each make 20 names. Only the sum is checked, since the number of
    // times a single name is drawn is not fixed.
    EXPECT_EQ(a.Logged("FACEBOOKINTERSTITIAL") + a.Logged("UNITYADS") + a.Logged("ADMOBINTERSTITIAL") +
                  a.Logged("APPLOVININTERSTITIAL") + a.Logged("STARTAPPINTERSTITIAL"),
              20u)
        << "every drawn name is logged";
    EXPECT_FALSE(Prefs(a.w).HasKey("ID_0")) << "the offline configuration writes nothing";
    EXPECT_TRUE(a.seq->AdIdList.UnityadsAppID.empty());
  }
}

// Two worlds use the same data folder one after the other. The first fetches a good document and
// stores its identifiers; the second has its request fail and must start the adapters with the
// stored identifiers, while its lists are drawn as in any other failure.
TEST(Reader, AFailureAfterAnEarlierFetchUsesThatFetchsIdentifiers) {
  LoopbackHttp server;
  server.Set("/doc.xml", 200, Document());
  // Declared ahead of both worlds, so it is destroyed after them.
  TempDir shared;
  auto opts = [&] {
    WorldOptions o;
    o.dataDir = shared.path();
    return o;
  };
  {
    // The inner block destroys this world before the second one opens the folder, as when the game
    // is closed and started again.
    World w(opts());
    w.log().SetEcho(false);
    w.Get<net::Network>().Force(net::NetworkReachability::ReachableViaLocalAreaNetwork);
    w.Get<GameConfig>().SetAdsConfigUrl(server.Url("/doc.xml"));
    auto& o = w.CreateObject("AdsManager");
    o.AddComponent<AdsSequence>();
    auto* r = o.AddComponent<Reader>();
    // At most 20000 frames with 500 microseconds of sleep between them, so at least 10 seconds for
    // the answer. After that the assertion below fails, and the test does not hang.
    for (int i = 0; i < 20000 && !r->handled(); ++i) {
      w.Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(r->handled());
  }
  World w(opts());
  w.log().SetEcho(false);
  w.Get<net::Network>().Force(net::NetworkReachability::ReachableViaLocalAreaNetwork);
  // No answer is set for this path, so the second request fails.
  w.Get<GameConfig>().SetAdsConfigUrl(server.Url("/gone.xml"));
  auto& o = w.CreateObject("AdsManager");
  auto* seq = o.AddComponent<AdsSequence>();
  auto* r = o.AddComponent<Reader>();
  for (int i = 0; i < 20000 && !r->handled(); ++i) {
    w.Frame();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_TRUE(w.log().Contains("Error"));
  EXPECT_EQ(seq->AdIdList.AdmobInterstitialAdUnitID, "ca-app-pub-1/inter");
  EXPECT_EQ(seq->AdIdList.StartappApplicationId, "startapp-app");
  EXPECT_EQ(w.Get<adsdk::UnityAds>().gameId(), "1234567");
  EXPECT_EQ(w.Get<adsdk::StartApp>().applicationId(), "startapp-app");
  // None of the document's lists has four entries, so this one was drawn: the earlier fetch
  // supplies identifiers, not lists.
  EXPECT_EQ(seq->scenesArray[0].interstialScene->interstitialAndVideoDetails->size(), 4u);
}

// A carrier data network is a connection like a local one; only "not reachable" turns ads off.
TEST(Reader, EitherKindOfConnectionFetchesTheDocument) {
  struct Case {
    const char* name;
    net::NetworkReachability reach;
    // True when a request must go out; NoInternet is then expected to be false.
    bool fetched;
  };
  const Case cases[] = {
      {"local area network", net::NetworkReachability::ReachableViaLocalAreaNetwork, true},
      {"carrier data network", net::NetworkReachability::ReachableViaCarrierDataNetwork, true},
      {"not reachable", net::NetworkReachability::NotReachable, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttp server;
    server.Set(kPath, 200, Document());
    AdsWorld a;
    // Has to come before the reader starts, which is when the connection is looked at.
    a.w.Get<net::Network>().Force(c.reach);
    a.StartReader(server.Url(kPath));
    if (c.fetched) {
      a.RunUntilHandled();
    } else {
      // There is no response to wait for, so a few frames are run to let an unwanted request show
      // up as a hit.
      a.w.RunFrames(5);
    }
    EXPECT_EQ(server.hits(), c.fetched ? 1 : 0);
    EXPECT_EQ(a.seq->NoInternet, !c.fetched);
    EXPECT_EQ(a.Inter(0).has_value(), c.fetched);
    EXPECT_EQ(a.Logged("Internet Not Available..."), c.fetched ? 0u : 1u);
  }
}

// The connection is checked once, at the start. Without one, neither the document nor the offline
// configuration is applied, so the slots stay empty and no adapter starts, unlike after a failed
// request.
TEST(Reader, NoConnectionAtStartTurnsAdsOffForTheRun) {
  LoopbackHttp server;
  server.Set(kPath, 200, Document());
  AdsWorld a;
  a.Online(false);
  a.StartReader(server.Url(kPath));
  a.w.RunFrames(3);
  a.Online(true);  // the connection comes back: nothing changes
  // Leaves room for a late request, which the hit count would reveal.
  a.w.RunFrames(30);
  EXPECT_EQ(a.Logged("Internet Not Available..."), 1u);
  EXPECT_TRUE(a.seq->NoInternet);
  EXPECT_EQ(server.hits(), 0);
  for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(a.Inter(slot));
  EXPECT_FALSE(a.w.Get<adsdk::UnityAds>().isInitialized());
}

// A missing address is treated as a failed request and not as a missing connection, so the offline
// configuration applies. The two frames are checked one by one because the reason is logged in the
// first and the failure handled in the second.
TEST(Reader, WithoutAServerNoRequestIsMadeAndTheFailurePathRunsOnTheNextFrame) {
  AdsWorld a;
  a.StartReader("");
  a.w.Frame();  // Start: no server
  EXPECT_EQ(a.Logged("Reader: no ad configuration server is set"), 1u);
  EXPECT_EQ(a.Logged("Error"), 0u) << "handled no earlier than the next frame";
  a.w.Frame();
  ExpectOffline(a);
  EXPECT_TRUE(a.reader->url.empty());
}

// The sequencer's and the reader's short lines name their source on stderr; their text stays.
TEST(Reader, ShortLinesShowTheirSourceOnStderr) {
  AdsWorld a;
  // The echo is what writes to stderr, so it stays on for as long as the output is captured.
  a.w.log().SetEcho(true);
  ::testing::internal::CaptureStderr();
  a.StartReader("");
  a.w.RunFrames(2);  // the start, then the failure path with its twenty drawn names
  a.seq->DestroyBannerAds();
  a.w.log().SetEcho(false);
  std::vector<std::string> echoed;
  {
    std::istringstream in(::testing::internal::GetCapturedStderr());
    for (std::string line; std::getline(in, line);) echoed.push_back(line);
  }
  // Compares whole lines, so count("Error") finds only a line that lacks its source in front.
  auto count = [&](const std::string& line) { return std::count(echoed.begin(), echoed.end(), line); };
  EXPECT_EQ(count("[AdsSequence] Start"), 1);
  EXPECT_EQ(count("[Reader] Error"), 1);
  EXPECT_EQ(count("[AdmobBanner] destroyed"), 1);
  int names = 0;
  for (const char* n : {"FACEBOOKINTERSTITIAL", "UNITYADS", "ADMOBINTERSTITIAL", "APPLOVININTERSTITIAL", "STARTAPPINTERSTITIAL"}) {
    names += static_cast<int>(count(std::string("[AdsSequence] ") + n));
    EXPECT_EQ(count(n), 0) << n << " bare";
  }
  EXPECT_EQ(names, 20);
  for (const char* bare : {"Start", "Error", "destroyed"}) EXPECT_EQ(count(bare), 0) << bare;
  EXPECT_EQ(a.Logged("Start"), 1u) << "the kept text is the bare word";
  // Searches for an equal line, so a kept text that merely contains the word would not pass.
  EXPECT_TRUE(std::find(a.w.log().Lines().begin(), a.w.log().Lines().end(), "destroyed") != a.w.log().Lines().end());
}

// Whatever leaves the reader without an address, one line says what, and it is true.
TEST(Reader, WithoutAnAddressOneLineSaysWhy) {
  struct Case {
    std::string name, server, applicationId, line;
  };
  // Without a server the identifier does not matter, so the second case expects the same line as
  // the first. The identifier is named as the reason only once a server is set.
  const Case cases[] = {
      {"no server", "", "com.recessplayground.recess", "Reader: no ad configuration server is set"},
      {"no server and a bad identifier", "", "com x", "Reader: no ad configuration server is set"},
      {"a server and a bad identifier", "https://ads.example.org", "com.x/../../etc",
       "Reader: a server is set, but the application identifier \"com.x/../../etc\" is not a package name; no ad "
       "configuration request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld a;
    if (!c.server.empty()) {
      ASSERT_TRUE(a.w.Get<GameConfig>().SetAdsConfigServer(c.server));
    }
    a.w.Get<GameConfig>().platform().applicationId = c.applicationId;
    a.StartReader("");
    a.w.RunFrames(2);
    std::vector<std::string> readerLines;
    for (const std::string& l : a.w.log().Lines()) {
      // rfind from position 0 can match only at the start of a line. Comparing the whole
      // collection afterwards also catches a second line from the reader.
      if (l.rfind("Reader", 0) == 0) readerLines.push_back(l);
    }
    EXPECT_EQ(readerLines, std::vector<std::string>{c.line});
    ExpectOffline(a);
  }
}

// Checks the address alone, without a fetch. A server and a package name make the usual address,
// an identifier of another form gives an empty address and a reason, and a full address set by
// SetAdsConfigUrl takes precedence over both.
TEST(Reader, TheAddressIsBuiltFromTheServerAndAPackageName) {
  AdsWorld a;
  auto& config = a.w.Get<GameConfig>();
  EXPECT_EQ(Reader::ConfiguredUrl(a.w), "") << "the bundled settings name no server";
  // The slash at the end must not appear twice in the address built from it.
  ASSERT_TRUE(config.SetAdsConfigServer("https://ads.example.org/"));
  EXPECT_EQ(Reader::ConfiguredUrl(a.w), "https://ads.example.org/AdsXML/com.recessplayground.recess.xml");
  config.platform().applicationId = "com.x/../../etc";
  std::string why;
  EXPECT_EQ(Reader::ConfiguredUrl(a.w, &why), "");
  EXPECT_NE(why.find("is not a package name"), std::string::npos) << why;
  // Other schemes are refused, and so are an http address without a host and one with a space in
  // it.
  for (const char* bad : {"ftp://x", "file:///etc", "javascript:alert(1)", "http://", "https://a b"})
    EXPECT_FALSE(config.SetAdsConfigServer(bad)) << bad;
  // A refused value also clears the server accepted earlier, so the old one does not stay in
  // force.
  EXPECT_EQ(config.platform().adsConfigServer, "");
  // The application identifier is still the bad one set above, which shows that a full address
  // does not depend on it.
  ASSERT_TRUE(config.SetAdsConfigUrl("http://127.0.0.1:9/x.xml"));
  EXPECT_EQ(Reader::ConfiguredUrl(a.w), "http://127.0.0.1:9/x.xml") << "the flag replaces the whole address";
  EXPECT_FALSE(config.SetAdsConfigUrl("file:///etc/passwd"));
  EXPECT_TRUE(IsPackageName("com.recessplayground.recess"));
  // The refused names have an empty part, a part that begins with a digit, or a character such as
  // '-' or '/'.
  for (const char* bad : {"", ".com", "com.", "com..x", "1com.x", "com.x-y", "com/x"}) EXPECT_FALSE(IsPackageName(bad)) << bad;
}

// Each IDs element under the root is applied in turn. The second pass replaces the values and
// starts the adapters again, but it must not subscribe to the reward event again, or one watched
// video would pay twice.
TEST(Reader, TwoIdsElementsStartTheAdaptersTwiceAndOneVideoPaysOnce) {
  auto second = FullIds();
  // One list and one identifier differ from the first element, enough to tell below which of the
  // two won.
  second["MainMenu"] = "STARTAPPINTERSTITIAL";
  second["AdmobRewardedVideoAdUnitID"] = "ca-app-pub-2/rewarded";
  LoopbackHttp server;
  server.Set("/two.xml", 200, "<r>" + IdsElement(FullIds()) + IdsElement(second) + "</r>");
  AdsWorld a;
  a.Net(NetworkId::AdMob, "rewarded").readyAfter = 0;
  // The video lasts one second, so it has ended within the two seconds run after it is shown.
  a.Net(NetworkId::AdMob, "rewarded").showSeconds = 1;
  a.StartReader(server.Url("/two.xml"));
  a.RunUntilHandled();
  EXPECT_EQ(a.Inter(0), IL({MI::STARTAPPINTERSTITIAL})) << "the second element replaces the first";
  EXPECT_EQ(a.w.Get<adsdk::StartApp>().createdCount(), 2) << "the start sequence ran twice";
  EXPECT_EQ(a.seq->admobrewarded->adID, "ca-app-pub-2/rewarded");
  EXPECT_EQ(a.w.Get<adsdk::RewardBasedVideoAd>().OnAdRewarded.count(), 1u) << "subscribed once";

  int rewards = 0;
  // The event belongs to the class and not to this world, and the handler refers to a local
  // counter. The Unsubscribe at the end keeps it from being called once that counter is gone.
  int token = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++rewards; });
  a.w.RunFrames(3);
  a.seq->ShowRewardedAds(3);
  EXPECT_TRUE(a.seq->runRewarded);
  a.w.RunSeconds(2);
  EXPECT_EQ(rewards, 1);
  AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(token);
}

}  // namespace
}  // namespace recess
