// The stand-in ad networks: their behaviour file, their threads, the hand-over of callbacks to
// the frame loop, and the panel a shown ad puts on screen.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/adsdk/admob.h"
#include "platform/adsdk/networks.h"
#include "platform/ui/widgets.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using adsdk::AdNetworks;
using adsdk::NetworkId;

// LoadSdkConfig returns an empty string on success and a message on failure. It lays the file's
// entries over those already in the config, so the bundled file is loaded first to give the later
// loads something to keep.
TEST(AdSdkConfig, TheBundledFileAndBrokenOnes) {
  adsdk::SdkConfig c;
  ASSERT_EQ(adsdk::LoadSdkConfig(std::string(RECESS_CONTENT_DIR) + "/ads/networks.json", c), "");
  EXPECT_GT(c.Get(NetworkId::AdMob, "interstitial").readyAfter, 0);
  EXPECT_EQ(c.Get(NetworkId::UnityAds, "rewardedVideo").outcome, "finished");

  testing::TempDir dir;
  dir.Write("never.json", R"({"UnityAds": {"video": {"readyAfter": null, "failMessage": "No fill"}}})");
  ASSERT_EQ(adsdk::LoadSdkConfig(dir.path() / "never.json", c), "");
  EXPECT_LT(c.Get(NetworkId::UnityAds, "video").readyAfter, 0) << "null: never ready";
  EXPECT_EQ(c.Get(NetworkId::UnityAds, "video").failMessage, "No fill");
  EXPECT_GT(c.Get(NetworkId::AdMob, "interstitial").readyAfter, 0) << "other entries kept";

  // The texts break at different depths: the root, a network, an ad entry, the type of a field, a
  // value outside the accepted outcomes, and the JSON syntax itself.
  const char* broken[] = {"[1, 2]", "{\"AdMob\": 3}", "{\"AdMob\": {\"banner\": 1}}",
                          "{\"AdMob\": {\"banner\": {\"readyAfter\": \"soon\"}}}",
                          "{\"AdMob\": {\"rewarded\": {\"outcome\": \"paid\"}}}", "{not json"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    dir.Write("b.json", text);
    // The copy is taken before each attempt, so the check compares with the state just before the
    // failed load. A rejected file must not leave its outcome behind.
    adsdk::SdkConfig before = c;
    EXPECT_NE(adsdk::LoadSdkConfig(dir.path() / "b.json", c), "");
    EXPECT_EQ(c.Get(NetworkId::AdMob, "rewarded").outcome, before.Get(NetworkId::AdMob, "rewarded").outcome);
  }
  EXPECT_NE(adsdk::LoadSdkConfig(dir.path() / "missing.json", c), "");
}

// A World whose AdMob interstitial and rewarded ads become ready 0.5 s after a load. The waits in
// the tests below are chosen around that time: 0.4 s is too early and 0.6 s is enough.
struct Net {
  World w;
  Net() {
    w.log().SetEcho(false);
    for (auto* k : {"interstitial", "rewarded"}) w.Get<AdNetworks>().config().Of(NetworkId::AdMob, k).readyAfter = 0.5;
  }
  // Finds the ad on screen by the start of its name, or gives null when none is shown. The panel
  // exists from the opening callback until shortly after the closing one, so callers run a frame
  // after Show before they use it.
  SceneObject* Panel() {
    for (SceneObject* o : w.Roots())
      if (o->name().rfind("Ad panel", 0) == 0) return o;
    return nullptr;
  }
};

TEST(AdSdk, CallbacksComeFromTheNetworksThreadAndReachGameCodeAtFrameStart) {
  Net n;
  adsdk::InterstitialAd ad(n.w, "unit");
  std::vector<std::pair<std::string, uint64_t>> events;
  const auto main = std::this_thread::get_id();
  bool onMain = true;
  // Records the callback with the frame it arrived in. Once a callback has come on another thread,
  // onMain stays false, so a single check at the end covers them all.
  auto note = [&](const char* what) {
    events.emplace_back(what, n.w.time().frameCount());
    onMain = onMain && std::this_thread::get_id() == main;
  };
  ad.OnAdLoaded.Subscribe([&] { note("loaded"); });
  ad.OnAdOpening.Subscribe([&] { note("opening"); });
  ad.OnAdClosed.Subscribe([&] { note("closed"); });
  ad.LoadAd({});
  EXPECT_NE(n.w.Get<AdNetworks>().ThreadOf(NetworkId::AdMob), main);
  // A default thread id stands for a network that has no thread. AdMob got one with the load
  // above, while UnityAds has not been asked for anything.
  EXPECT_EQ(n.w.Get<AdNetworks>().ThreadOf(NetworkId::UnityAds), std::thread::id()) << "unused: no thread";
  n.w.RunSeconds(0.4);
  EXPECT_FALSE(ad.IsLoaded());
  EXPECT_TRUE(events.empty());
  n.w.RunSeconds(0.2);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(ad.IsLoaded());
  ad.Show();
  // The frame number is taken right after Show, so the opening callback can be placed exactly one
  // frame later and not merely some time after.
  const uint64_t shownAt = n.w.time().frameCount();
  EXPECT_EQ(n.Panel(), nullptr) << "the panel comes with the opening callback";
  n.w.Frame();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].second, shownAt + 1) << "at the start of the next frame";
  SceneObject* panel = n.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Find("Network")->GetComponent<Text>()->text, "Ad by AdMob (interstitial)");
  EXPECT_TRUE(n.w.IsPersistent(*panel)) << "a scene load does not take the ad away";
  n.w.RunSeconds(5.1);  // the default showing time
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].first, "closed");
  // The panel is looked for one frame after the closing callback, not in the same frame.
  n.w.Frame();
  EXPECT_EQ(n.Panel(), nullptr);
  EXPECT_TRUE(onMain);
}

// Started ahead (as the game does at start-up), every network has its thread before its first
// ad, and that ad is served on it as on a thread its first ad started.
TEST(AdSdk, StartGivesEveryNetworkItsThreadBeforeItsFirstAd) {
  Net n;
  auto& host = n.w.Get<AdNetworks>();
  const auto main = std::this_thread::get_id();
  // The ids are stored in the order of the loop below, so started[0] belongs to AdMob, the network
  // used for the ad afterwards.
  std::vector<std::thread::id> started;
  host.Start();
  for (auto id : {NetworkId::AdMob, NetworkId::UnityAds, NetworkId::AppLovin, NetworkId::StartApp}) {
    SCOPED_TRACE(adsdk::NetworkName(id));
    const auto t = host.ThreadOf(id);
    EXPECT_NE(t, std::thread::id());
    EXPECT_NE(t, main);
    started.push_back(t);
  }
  adsdk::InterstitialAd ad(n.w, "unit");
  bool loaded = false, onMain = true;
  ad.OnAdLoaded.Subscribe([&] {
    loaded = true;
    onMain = std::this_thread::get_id() == main;
  });
  ad.LoadAd({});
  EXPECT_EQ(host.ThreadOf(NetworkId::AdMob), started[0]) << "the first ad makes no thread of its own";
  n.w.RunSeconds(0.6);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(host.ThreadOf(NetworkId::AdMob), started[0]);
}

// A network's thread is handed the time only when one of its ads has something due; an idle
// or waiting network costs the frame loop no wake-up.
TEST(AdSdk, ANetworkIsWokenOnlyWhenOneOfItsAdsHasSomethingDue) {
  Net n;
  auto& host = n.w.Get<AdNetworks>();
  // A negative time means that the ad does not become ready, so this network has a load pending
  // for the whole test without anything falling due.
  host.config().Of(NetworkId::StartApp, "interstitial").readyAfter = -1;
  adsdk::InterstitialAd ad(n.w, "unit");  // ready 0.5 s after its load
  adsdk::StartAppInterstitial never(n.w, "app");
  int loaded = 0, opened = 0, closed = 0;
  ad.OnAdLoaded.Subscribe([&] { ++loaded; });
  ad.OnAdOpening.Subscribe([&] { ++opened; });
  ad.OnAdClosed.Subscribe([&] { ++closed; });

  n.w.RunSeconds(1);
  EXPECT_EQ(host.wakeCount(), 0u) << "nothing asked of any network";
  never.LoadAd();
  ad.LoadAd({});
  // At 0.45 s the load is still 0.05 s short of its end. The next 0.1 s takes it past 0.5 s and
  // causes the first wake-up.
  n.w.RunSeconds(0.45);
  EXPECT_EQ(host.wakeCount(), 0u) << "a load still under way, and one that never ends";
  n.w.RunSeconds(0.1);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(host.wakeCount(), 1u) << "once, for the load that ended";
  ad.Show();
  // Six seconds cover the default showing time of 5 s, so both the opening and the closing fall
  // within this run and bring the count from 1 to 3.
  n.w.RunSeconds(6);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(host.wakeCount(), 3u) << "once as the ad opens, once as it closes by itself";
  EXPECT_FALSE(never.IsReady());
}

TEST(AdSdk, TheCloseButtonEndsAVideoEarlyAndThatIsNoReward) {
  Net n;
  std::vector<std::string> trace;
  n.w.AddEventListener([&](const EngineEvent& e) {
    if (e.kind == EventKind::AdShown || e.kind == EventKind::AdClosed || e.kind == EventKind::AdRewarded)
      trace.push_back(std::string(ToString(e.kind)) + " " + e.text);
  });
  auto& video = n.w.Get<adsdk::RewardBasedVideoAd>();
  int rewarded = 0, closed = 0;
  video.OnAdRewarded.Subscribe([&] { ++rewarded; });
  video.OnAdClosed.Subscribe([&] { ++closed; });
  // The same video object serves both passes, first closed with its button and then left to run
  // out. The totals are therefore two closings but one reward.
  for (bool early : {true, false}) {
    video.LoadAd({}, "rewarded-unit");
    n.w.RunSeconds(0.6);
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    n.w.Frame();
    if (early) n.Panel()->Find("Close")->GetComponent<Button>()->Click();
    // After an early close this wait still lasts as long as the full video, so a reward that came
    // late would be counted.
    n.w.RunSeconds(5.1);
  }
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(rewarded, 1);
  // The order matters as well as the content: the reward is reported after the closing, and the
  // closing says whether the video was skipped or finished.
  EXPECT_EQ(trace, (std::vector<std::string>{"ad_shown AdMob rewarded", "ad_closed AdMob rewarded skipped",
                                             "ad_shown AdMob rewarded", "ad_closed AdMob rewarded finished",
                                             "ad_rewarded AdMob rewarded"}));
}

TEST(AdSdk, EmptyIdentifiersFailAndDroppedAdsStaySilent) {
  Net n;
  std::string failure;
  adsdk::InterstitialAd empty(n.w, "");
  empty.OnAdFailedToLoad.Subscribe([&](const std::string& m) { failure = m; });
  empty.LoadAd({});
  int loaded = 0;
  {
    adsdk::InterstitialAd gone(n.w, "unit");
    gone.OnAdLoaded.Subscribe([&] { ++loaded; });
    gone.LoadAd({});
  }
  adsdk::InterstitialAd dropped(n.w, "unit");
  dropped.OnAdLoaded.Subscribe([&] { ++loaded; });
  dropped.LoadAd({});
  // Unlike the ad above, this object stays alive, so it is Destroy alone that must silence the
  // pending load.
  dropped.Destroy();
  n.w.RunSeconds(1);
  EXPECT_EQ(failure, "ad unit id is empty");
  EXPECT_EQ(loaded, 0);
}

// The networks work on threads of their own, whose timing differs from run to run. The frames in
// which callbacks arrive must depend on the World's time alone, so two runs have to give the same
// log.
TEST(AdSdk, TwoRunsDeliverTheSameCallbacksAtTheSameFrames) {
  auto run = [] {
    Net n;
    n.w.Get<AdNetworks>().config().Of(NetworkId::UnityAds, "video").readyAfter = 0.3;
    std::vector<std::string> log;
    adsdk::InterstitialAd a(n.w, "a");
    auto& unity = n.w.Get<adsdk::UnityAds>();
    a.OnAdLoaded.Subscribe([&] { log.push_back("admob " + std::to_string(n.w.time().frameCount())); });
    unity.Initialize("game");
    a.LoadAd({});
    for (int f = 0; f < 120; ++f) {
      n.w.Frame();
      // Readiness is polled after each frame and the video is shown at once, which ties the
      // request to a definite frame. UnityAds needs 0.3 s and AdMob 0.5 s, so both loads end
      // within the 120 frames.
      if (unity.IsReady()) {
        log.push_back("unity ready " + std::to_string(f));
        unity.Show("", {[&](adsdk::UnityAds::ShowResult r) { log.push_back("unity result " + std::to_string(int(r))); }});
      }
    }
    // A video shown late in the loop still gets time to finish, so its result is in the log before
    // the log is returned.
    n.w.RunSeconds(6);
    return log;
  };
  auto first = run();
  EXPECT_EQ(first, run());
  // Two empty logs would also be equal. At least three entries are needed: the AdMob load, the
  // UnityAds readiness and its result.
  EXPECT_GE(first.size(), 3u);
}

}  // namespace
}  // namespace recess
