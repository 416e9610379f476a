/*
 * Builds configuration documents and a self-contained world for the ad tests. FullIds supplies the
 * attributes, a test alters or removes some, and Document wraps them in XML to be served. AdsWorld
 * forces the network state and keeps the listed ad kinds from loading; a test adjusts that, calls
 * Sequencer or StartReader, and runs frames. The slot accessors dereference seq, so one of those
 * two calls has to come first.
 */
#pragma once
// A world with the ad sequencer and the configuration reader on one object, a data folder,
// a forced network report and the stand-in networks' behaviour set by the test.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "ads/adapters.h"
#include "ads/ads_sequence.h"
#include "ads/reader.h"
#include "platform/adsdk/admob.h"
#include "platform/adsdk/networks.h"
#include "platform/net/reachability.h"
#include "platform/storage/stores.h"
#include "tests/support/temp_dir.h"
#include "platform/settings/game_settings.h"

namespace recess::testing {

using adsdk::NetworkId;
using IL = std::vector<MyInterstitialAdsMediation>;
using RL = std::vector<MyRewardedVideoAdsMediation>;
using NL = std::vector<MyNativeAdsMediation>;

/// The nineteen attributes of a complete "IDs" element, with identifiers named after their attribute.
inline std::map<std::string, std::string> FullIds() {
  return {{"MainMenu", "ADMOBINTERSTITIAL,UNITYADS"},
          {"OnSuccess", "UNITYADS"},
          {"OnFailure", "APPLOVININTERSTITIAL,STARTAPPINTERSTITIAL"},
          {"LoadingScene1", "CHARTBOOST"},
          {"onReward", "ADMOBREWARDEDVIDEO,UNITYADSREWARDEDVIDEO"},
          {"onNative", "AdmobNative"},
          {"AdmobInterstitialAdUnitID", "ca-app-pub-1/inter"},
          {"AdmobRewardedVideoAdUnitID", "ca-app-pub-1/rewarded"},
          {"AdmobBannerAdUnitID", "ca-app-pub-1/banner"},
          {"AdmobNativeAdUnitID", "ca-app-pub-1/native"},
          {"ApplovinID", "applovin-key"},
          {"UnityadsAppID", "1234567"},
          {"StartappApplicationId", "startapp-app"},
          {"FacebookInterstitialUnitId", "fb-inter"},
          {"FacebookRewardedUnitId", "fb-rewarded"},
          {"FacebookNativeId", "fb-native"},
          {"FacebookBannerId", "fb-banner"},
          {"ChartboostAppID", "cb-app"},
          {"ChartboostAppSignature", "cb-sig"}};
}

// Values go in unescaped, so a quote, ampersand or less-than sign in one would break the document.
// The map sorts its keys, so attributes appear in name order.
inline std::string IdsElement(const std::map<std::string, std::string>& attrs) {
  std::string s = "<IDs";
  for (auto& [k, v] : attrs) s += " " + k + "=\"" + v + "\"";
  return s + "/>";
}

inline std::string Document(const std::map<std::string, std::string>& attrs = FullIds()) {
  return "<?xml version=\"1.0\"?>\n<AdsConfig>" + IdsElement(attrs) + "</AdsConfig>";
}

struct AdsWorld {
  // Declared before the world because its path goes into the world's options; it is also destroyed
  // after the world, so the folder outlives its user.
  TempDir dir;
  World w;
  AdsSequence* seq = nullptr;
  Reader* reader = nullptr;

  explicit AdsWorld(uint64_t seed = 1) : w(Options(dir, seed)) {
    w.log().SetEcho(false);
    Online(true);
    // Nothing loads by itself unless a test says so.
    for (const char* kind : {"interstitial", "rewarded", "banner", "native"}) Net(NetworkId::AdMob, kind).readyAfter = -1;
    for (const char* kind : {"video", "rewardedVideo"}) Net(NetworkId::UnityAds, kind).readyAfter = -1;
    Net(NetworkId::AppLovin, "interstitial").readyAfter = -1;
    Net(NetworkId::StartApp, "interstitial").readyAfter = -1;
  }
  static WorldOptions Options(const TempDir& d, uint64_t seed) {
    WorldOptions o;
    o.dataDir = d.path();
    o.seed = seed;
    return o;
  }

  // Returns a reference into the live configuration, so assigning to a field of the result changes
  // how that ad kind behaves.
  adsdk::AdBehaviour& Net(NetworkId n, const std::string& kind) { return w.Get<adsdk::AdNetworks>().config().Of(n, kind); }
  void Online(bool on) {
    w.Get<net::Network>().Force(on ? net::NetworkReachability::ReachableViaLocalAreaNetwork
                                   : net::NetworkReachability::NotReachable);
  }
  // Call this before the request starts; a server that never answers then costs a test about 400
  // ms.
  void QuickTimeouts() {
    auto& d = w.Get<net::HttpClient>().defaults;
    d.connectTimeout = std::chrono::milliseconds(300);
    d.totalTimeout = std::chrono::milliseconds(400);
  }

  /// The sequencer alone, started (one frame).
  AdsSequence* Sequencer() {
    SceneObject& o = w.CreateObject("AdsManager");
    seq = o.AddComponent<AdsSequence>();
    w.Frame();
    return seq;
  }
  /// The sequencer and the reader on one object, fetching `url` ("" for no server).
  void StartReader(const std::string& url) {
    // An empty address leaves the configured one alone, so a test can set a server base first. No
    // frame runs here, which lets a test observe the first one itself.
    if (!url.empty()) w.Get<GameConfig>().SetAdsConfigUrl(url);
    SceneObject& o = w.CreateObject("AdsManager");
    seq = o.AddComponent<AdsSequence>();
    reader = o.AddComponent<Reader>();
  }
  /// Runs frames until the reader's request has been handled (bounded).
  void RunUntilHandled() {
    // The request takes real time, so a short sleep follows each frame: 20000 times 500
    // microseconds allows at least 10 seconds. FAIL leaves only this helper; the calling test
    // continues.
    for (int i = 0; i < 20000; ++i) {
      w.Frame();
      if (Handled()) return;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    FAIL() << "the configuration request was never handled";
  }
  bool Handled() const { return reader && reader->handled(); }

  // An empty optional means nothing configured the slot, which is different from a configured but
  // empty list.
  const std::optional<IL>& Inter(int slot) { return seq->scenesArray.at(slot).interstialScene->interstitialAndVideoDetails; }
  const std::optional<RL>& Rewarded(int slot) { return seq->scenesArray.at(slot).rewardedScene->RewardedVideoDetails; }
  const std::optional<NL>& Native(int slot) { return seq->scenesArray.at(slot).nativeAdScene->NativeDetails; }
  std::string Pref(const std::string& key) { return Prefs(w).GetText(key); }
  size_t Logged(std::string_view text) { return w.log().Count(text); }
};

}  // namespace recess::testing
