/*
 * Presents AdMob-style ad objects on top of the AdNetworks host. Each forwards its unit's
 * callbacks to its own events and passes load and show requests to the host, which only changes
 * state at once and delivers the resulting events from a later FrameStart. The callbacks capture a
 * raw this, so interstitials, banners and loaders drop their unit when destroyed, which stops
 * further deliveries.
 */
#include "platform/adsdk/admob.h"

namespace recess::adsdk {

// --- interstitial ----------------------------------------------------------------------------

InterstitialAd::InterstitialAd(World& world, std::string adUnitId)
    : host_(world.Get<AdNetworks>()), unit_(host_.NewUnit(NetworkId::AdMob, "interstitial", std::move(adUnitId))) {
  unit_->onLoaded = [this] { OnAdLoaded.Raise(); };
  unit_->onFailed = [this](const std::string& m) { OnAdFailedToLoad.Raise(m); };
  unit_->onOpened = [this] { OnAdOpening.Raise(); };
  unit_->onClosed = [this](ShowOutcome) { OnAdClosed.Raise(); };
}

InterstitialAd::~InterstitialAd() { host_.Drop(*unit_); }

void InterstitialAd::LoadAd(const AdRequest& request) {
  lastRequest_ = request;
  ++loads_;
  host_.Load(*unit_);
}

bool InterstitialAd::IsLoaded() const { return host_.IsLoaded(*unit_); }
void InterstitialAd::Show() { host_.Show(*unit_); }
void InterstitialAd::Destroy() { host_.Drop(*unit_); }

// --- rewarded video --------------------------------------------------------------------------

RewardBasedVideoAd::RewardBasedVideoAd(World& world) : world_(world) {}

// Goes with its world, after every scene object; other subsystems may be gone already.
RewardBasedVideoAd::~RewardBasedVideoAd() = default;

void RewardBasedVideoAd::Wire(AdUnit& u) {
  u.onLoaded = [this] { OnAdLoaded.Raise(); };
  u.onFailed = [this](const std::string& m) { OnAdFailedToLoad.Raise(m); };
  u.onOpened = [this] { OnAdOpening.Raise(); };
  u.onClosed = [this](ShowOutcome o) {
    // The reward is raised before the close, so an OnAdClosed handler can already rely on it. A
    // skipped or failed show raises the close alone.
    if (o == ShowOutcome::Finished) OnAdRewarded.Raise();  // the video ran to its end
    OnAdClosed.Raise();
  };
}

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
  auto& host = world_.Get<AdNetworks>();
  lastRequest_ = request;
  ++loads_;
  // Lets go of retired videos that have closed since the last load; their close handler marks them
  // dropped but leaves them in the list.
  std::erase_if(retired_, [](const std::shared_ptr<AdUnit>& u) { return u->dropped; });
  if (!unit_ || unit_->adUnitId != adUnitId) {
    if (unit_) {
      // By now the request is stored and counted, although the new identifier is not loaded.
      if (host.IsLoaded(*unit_)) return;  // a loaded video stays until it is shown
      // A video on screen is the player's: it plays on, and its reward still counts.
      if (host.IsShowing(*unit_)) {
        AdUnit* old = unit_.get();
        // The raw pointer stays valid because retired_ holds the unit. Capturing the shared
        // pointer instead would make the unit own itself through its handler.
        old->onClosed = [this, &host, old](ShowOutcome o) {
          if (o == ShowOutcome::Finished) OnAdRewarded.Raise();
          OnAdClosed.Raise();
          host.Drop(*old);  // its reload, if one was asked for, is for the identifier given up
        };
        retired_.push_back(unit_);
      } else {
        host.Drop(*unit_);
      }
    }
    unit_ = host.NewUnit(NetworkId::AdMob, "rewarded", adUnitId);
    Wire(*unit_);
  }
  // For an unchanged identifier this is the only step. The host ignores it while loading or
  // loaded, and puts it off until the close while showing.
  host.Load(*unit_);
}

bool RewardBasedVideoAd::IsLoaded() const { return unit_ && world_.Get<AdNetworks>().IsLoaded(*unit_); }

void RewardBasedVideoAd::Show() {
  if (unit_) world_.Get<AdNetworks>().Show(*unit_);
}

// --- banners ---------------------------------------------------------------------------------

BannerView::BannerView(World& world, std::string adUnitId, AdSize size, AdPosition position)
    : host_(world.Get<AdNetworks>()),
      unit_(host_.NewUnit(NetworkId::AdMob, "banner", std::move(adUnitId))),
      size_(size),
      top_(position == AdPosition::Top) {
  unit_->onLoaded = [this] {
    loaded_ = true;
    Place();
    OnAdLoaded.Raise();
  };
  unit_->onFailed = [this](const std::string& m) { OnAdFailedToLoad.Raise(m); };
}

BannerView::BannerView(World& world, std::string adUnitId, AdSize size, int x, int y)
    : BannerView(world, std::move(adUnitId), size, AdPosition::Top) {
  // The delegated constructor anchors at the top; clearing the flag makes the panel use x and y.
  top_ = false;
  x_ = x;
  y_ = y;
}

BannerView::~BannerView() {
  // The banner's panel is kept here and not in the unit, so Drop alone would leave it on screen.
  host_.RemovePanel(panel_);
  host_.Drop(*unit_);
}

void BannerView::Place() {
  host_.RemovePanel(panel_);
  panel_ = {};
  // The old panel is already gone, so repeated calls never leave two. A banner hidden while it
  // loads gets its panel at the next Show.
  if (loaded_ && visible_ && !destroyed_)
    panel_ = host_.ShowBannerPanel(*unit_, top_, static_cast<float>(x_), static_cast<float>(y_),
                                   static_cast<float>(size_.width), static_cast<float>(size_.height));
}

void BannerView::LoadAd(const AdRequest&) {
  if (destroyed_) return;
  host_.Load(*unit_);
}

void BannerView::Show() {
  visible_ = true;
  Place();
}

void BannerView::Hide() {
  visible_ = false;
  Place();
}

void BannerView::Destroy() {
  ++destroys_;
  // Set before Place, which then removes the panel without building a new one.
  destroyed_ = true;
  Place();
  host_.Drop(*unit_);
}

// --- native ads ------------------------------------------------------------------------------

bool UnifiedNativeAd::RegisterCallToActionGameObject(SceneObject* obj) { return obj && !destroyed_; }

AdLoader::AdLoader(World& world, std::string adUnitId)
    : host_(world.Get<AdNetworks>()), unit_(host_.NewUnit(NetworkId::AdMob, "native", std::move(adUnitId))) {
  unit_->onLoaded = [this] {
    // Every load produces a new ad object with fixed texts; just the image list depends on the
    // unit's behaviour.
    std::vector<std::string> images;
    if (unit_->behaviour.images) images = {"native_ad_image"};
    auto ad = std::make_shared<UnifiedNativeAd>("Recess Racer", "Race your friends around the school yard.",
                                                "INSTALL", "native_ad_icon", std::move(images));
    OnUnifiedNativeAdLoaded.Raise(ad);
  };
  unit_->onFailed = [this](const std::string& m) { OnAdFailedToLoad.Raise(m); };
}

AdLoader::~AdLoader() { host_.Drop(*unit_); }

void AdLoader::LoadAd(const AdRequest&) { host_.Load(*unit_); }

}  // namespace recess::adsdk
