/*
 * Starts and shows ads from AdMob, UnityAds, AppLovin and StartApp on behalf of the sequencer. An
 * adapter first receives its identifier and is then asked to show; a false result tells the caller
 * to try another network. Finished rewarded videos from AdMob and UnityAds both end in
 * AdsSequence::onRewardedVideoAdCompleted, while the two Loadreward methods write the availability
 * flags in adAvailable. Event handlers capture the adapter, so ownership matters: AdMob
 * interstitials and banners belong to their adapter, but the AdMob rewarded object is shared and
 * must be unsubscribed by hand.
 */
#include "ads/adapters.h"

#include "ads/ads_sequence.h"

namespace recess {
namespace {
// The sources their log lines name.
constexpr std::string_view kAdmobInit = "AdmobInit", kAdmobBanner = "AdmobBanner",
                           kAdmobrewardedInit = "AdmobrewardedInit", kStartAppint = "StartAppint";
}  // namespace

// The banners do not use this: they load with an empty request.
adsdk::AdRequest CreateAdRequest() {
  adsdk::AdRequest r;
  r.tagForChildDirectedTreatment = false;
  r.extras["color_bg"] = "9B30FF";
  return r;
}

// --- AdMob interstitial ----------------------------------------------------------------------

void AdmobInit::RequestInterstitial(const std::string& adUnitId) {
  // Assigning the new ad frees the earlier one, so a changed identifier leaves just one
  // interstitial here.
  interstitial = std::make_unique<adsdk::InterstitialAd>(world_, adUnitId);
  Log& log = world_.log();
  // The handlers are attached before the LoadAd at the end, so no result can arrive unheard.
  interstitial->OnAdLoaded.Subscribe([this, &log] {
    failed_.Succeeded();
    log.Write(kAdmobInit, "HandleInterstitialLoaded event received");
  });
  interstitial->OnAdFailedToLoad.Subscribe([this, &log](const std::string& m) {
    failed_.Failed(log, kAdmobInit, "HandleInterstitialFailedToLoad event received with message: ", m);
  });
  interstitial->OnAdOpening.Subscribe([&log] { log.Write(kAdmobInit, "HandleInterstitialOpened event received"); });
  interstitial->OnAdClosed.Subscribe([this, &log] {
    log.Write(kAdmobInit, "HandleInterstitialClosed event received");
    // Loading again on close lets a later ShowAdmob find the next ad ready.
    if (interstitial) interstitial->LoadAd(CreateAdRequest());
  });
  interstitial->OnAdLeavingApplication.Subscribe(
      [&log] { log.Write(kAdmobInit, "HandleInterstitialLeftApplication event received"); });
  interstitial->LoadAd(CreateAdRequest());
}

bool AdmobInit::ShowAdmob() {
  if (!interstitial) return false;
  if (interstitial->IsLoaded()) {
    interstitial->Show();
    return true;
  }
  // This only starts a load for a later call; the false result sends the sequencer on to its next
  // network now.
  interstitial->LoadAd(CreateAdRequest());
  return false;
}

// --- AdMob banners ---------------------------------------------------------------------------

void AdmobBanner::Remove(std::unique_ptr<adsdk::BannerView>& banner) {
  // Null means no such banner is up, so callers need not check first.
  if (!banner) return;
  banner->Hide();
  // Freeing the object alone would leave the banner on screen, so Destroy has to come before
  // reset.
  banner->Destroy();
  banner.reset();
}

void AdmobBanner::RequestBanner(const std::string& adUnitId) {
  Remove(bannerView);  // a second request would otherwise leave the first banner on screen for good
  adSize = {250, 50};
  bannerView = std::make_unique<adsdk::BannerView>(world_, adUnitId, adSize, 50, 280);
  bannerView->LoadAd({});
}

void AdmobBanner::RequestBannerLoding(const std::string& adUnitId) {
  // The fixed-size banner has its own pointer and is left alone, so both can be up together.
  Remove(bannerViewloading);
  bannerViewloading =
      std::make_unique<adsdk::BannerView>(world_, adUnitId, adsdk::AdSize::SmartBanner(), adsdk::AdPosition::Top);
  bannerViewloading->LoadAd({});
}

void AdmobBanner::DestroyBanner() {
  world_.log().Write(kAdmobBanner, "destroyed");
  Remove(bannerView);
  Remove(bannerViewloading);
}

// --- AdMob rewarded video --------------------------------------------------------------------

AdmobrewardedInit::~AdmobrewardedInit() {
  // The rewarded object belongs to the world and can outlive this adapter, while its handlers hold
  // `this`. A null pointer means nothing was ever subscribed.
  if (!rewarded) return;
  for (auto& [event, token] : subscriptions_) event->Unsubscribe(token);
  rewarded->OnAdFailedToLoad.Unsubscribe(failedToken_);
}

void AdmobrewardedInit::initialize(const std::string& id) {
  adID = id;
  // This must come first because it sets `rewarded`, which the subscriptions below need. A
  // repeated call still gets this far, so a new identifier is stored and requested even though the
  // handlers stay as they are.
  Requestrewarded(id);
  // The rewarded object is shared by the whole SDK: subscribing again on a second start would
  // pay every finished video twice.
  if (!subscriptions_.empty()) return;
  Log& log = world_.log();
  // Keeps the event next to its token so that the destructor can undo the subscription.
  auto add = [this](adsdk::SdkEvent<>& e, std::function<void()> h) { subscriptions_.push_back({&e, e.Subscribe(h)}); };
  add(rewarded->OnAdLoaded, [this, &log] {
    failed_.Succeeded();
    log.Write(kAdmobrewardedInit, "HandlerewardedLoaded event received");
  });
  // This event carries a message and so has another type than the list holds; its token is kept
  // separately.
  failedToken_ = rewarded->OnAdFailedToLoad.Subscribe([this, &log](const std::string& m) {
    failed_.Failed(log, kAdmobrewardedInit, "HandlerewardedFailedToLoad event received with message: ", m);
  });
  add(rewarded->OnAdOpening, [this, &log] {
    log.Write(kAdmobrewardedInit, "HandlerewardedOpened event received");
    // The next video is requested while this one opens, with whatever adID holds at that moment.
    rewarded->LoadAd(CreateAdRequest(), adID);
  });
  // The reward hangs on this event alone; closing the video only writes a log line.
  add(rewarded->OnAdRewarded, [] { AdsSequence::onRewardedVideoAdCompleted(); });
  add(rewarded->OnAdClosed, [&log] { log.Write(kAdmobrewardedInit, "HandlerewardedClosed event received"); });
  add(rewarded->OnAdLeavingApplication, [&log] { log.Write(kAdmobrewardedInit, "HandlerewardedLeftApplication event received"); });
}

void AdmobrewardedInit::Requestrewarded(const std::string& adUnitId) {
  // Does not touch adID, so later retries use the identifier given to initialize and not one
  // passed only here.
  rewarded = &world_.Get<adsdk::RewardBasedVideoAd>();
  rewarded->LoadAd(CreateAdRequest(), adUnitId);
}

void AdmobrewardedInit::Loadreward() {
  if (!rewarded) return;
  // An unloaded ad is requested again and the flag goes false; unless the ad is ready at once, a
  // later call finds it loaded and sets the flag.
  if (!rewarded->IsLoaded()) {
    Requestrewarded(adID);
    adAvailable::AdmobRewardLoaded = false;
  }
  if (rewarded->IsLoaded()) adAvailable::AdmobRewardLoaded = true;
}

bool AdmobrewardedInit::ShowAdmob() {
  if (!rewarded) return false;
  if (rewarded->IsLoaded()) {
    rewarded->Show();
    return true;
  }
  rewarded->LoadAd(CreateAdRequest(), adID);
  return false;
}

// --- UnityAds --------------------------------------------------------------------------------

void UnityInit::initialize(const std::string& id) { world_.Get<adsdk::UnityAds>().Initialize(id); }

bool UnityInit::Show() {
  auto& sdk = world_.Get<adsdk::UnityAds>();
  if (!sdk.IsReady()) return false;
  sdk.Show();
  return true;
}

bool UnityInit::ShowRewardedAd(const std::string& zone) {
  // Remembered even when the zone turns out not to be ready, because Loadreward asks about this
  // zone.
  Zone = zone;
  adsdk::UnityAds::ShowOptions options;
  options.resultCallback = [this](adsdk::UnityAds::ShowResult r) { HandleShowResult(r); };
  auto& sdk = world_.Get<adsdk::UnityAds>();
  if (!sdk.IsReady(zone)) return false;
  sdk.Show(zone, std::move(options));
  return true;
}

void UnityInit::HandleShowResult(adsdk::UnityAds::ShowResult result) {
  // A video that was skipped or failed pays nothing.
  if (result == adsdk::UnityAds::ShowResult::Finished) AdsSequence::onRewardedVideoAdCompleted();
}

void UnityInit::Loadreward() {
  // Copies the current answer, so a call can turn the flag off as well as on.
  adAvailable::UnityRewardLoaded = world_.Get<adsdk::UnityAds>().IsReady(Zone.value_or(""));
}

// --- AppLovin --------------------------------------------------------------------------------

void ApplovinInit::initialize(const std::string& id) {
  auto& sdk = world_.Get<adsdk::AppLovin>();
  // The key has to be set before the SDK is initialized, and the preload comes last so that
  // ShowInterstitial has an ad to find.
  sdk.SetSdkKey(id);
  sdk.InitializeSdk();
  sdk.SetUnityAdListener(receiver_);
  sdk.PreloadInterstitial();
}

bool ApplovinInit::ShowInterstitial() {
  auto& sdk = world_.Get<adsdk::AppLovin>();
  if (!sdk.HasPreloadedInterstitial()) return false;
  sdk.ShowInterstitial();
  return true;
}

// --- StartApp --------------------------------------------------------------------------------

std::shared_ptr<adsdk::StartAppInterstitial> StartAppint::LoadInterstitial() {
  // Finished ads are dropped here and not in their own handlers, where erasing one would destroy
  // it while its event is still running.
  std::erase_if(ads_, [](const Held& h) { return *h.finished; });
  auto ad = world_.Get<adsdk::StartApp>().CreateInterstitial();
  if (!ad) return nullptr;
  // Shared between the held entry and the handlers. Load failure and closing set it; being shown
  // or clicked does not.
  auto finished = std::make_shared<bool>(false);
  Log& log = world_.log();
  adsdk::StartAppInterstitial* raw = ad.get();  // owned by ads_ for as long as it can call back
  ad->OnLoaded.Subscribe([this, &log, raw] {
    failed_.Succeeded();
    log.Write(kStartAppint, "Ad loaded");
    // Shows itself as soon as it has loaded, so callers only need to start the load.
    raw->ShowAd();
  });
  ad->OnLoadFailed.Subscribe([this, &log, finished](const std::string& m) {
    failed_.Failed(log, kStartAppint, "Error ", m);
    *finished = true;
  });
  ad->OnShown.Subscribe([&log] { log.Write(kStartAppint, "Ad shown"); });
  ad->OnClosed.Subscribe([&log, finished] {
    log.Write(kStartAppint, "Ad closed");
    *finished = true;
  });
  ad->OnClicked.Subscribe([&log] { log.Write(kStartAppint, "Ad clicked"); });
  // Holding the ad here keeps it alive when the caller drops the returned pointer. With one closed
  // and one open ad held, the next call removes the closed one and ends with two again.
  ads_.push_back({ad, finished});
  return ad;
}

bool StartAppint::AddShowFullscreenButton() {
  auto ad = LoadInterstitial();
  if (!ad) return false;
  ad->LoadAd(adsdk::StartAppInterstitial::AdType::FullScreen);
  return true;
}

}  // namespace recess
