/*
 * Puts three differently shaped ad interfaces on top of the one AdNetworks host, which does the
 * loading, showing and timing. Each front holds shared ad units, passes load and show requests to
 * the host, and learns of results through the functions it sets on a unit. UnityAds refills its
 * placements by itself after each show, while the other two load only when asked. A show request
 * for an ad that is not loaded has no effect.
 */
#include "platform/adsdk/networks.h"

namespace recess::adsdk {

// --- UnityAds --------------------------------------------------------------------------------

struct UnityAds::Placement {
  std::shared_ptr<AdUnit> unit;
  // Set when a show starts and taken out by the close callback, so one set of options serves one
  // show.
  ShowOptions pending;
  bool retired = false;  ///< replaced by a later Initialize; ends with its ad
  bool over = false;     ///< retired and closed (and dropped): nothing more to report
};

UnityAds::UnityAds(World& world) : world_(world) {}

// The SDK objects go with their world, after every scene object: their ads need no drop then.
UnityAds::~UnityAds() = default;

void UnityAds::Initialize(const std::string& gameId) {
  auto& host = world_.Get<AdNetworks>();
  initialized_ = true;
  gameId_ = gameId;
  // Frees replaced placements whose ad has closed since. Those still on screen must stay, as their
  // close callback holds a raw pointer to them.
  std::erase_if(retired_, [](const std::unique_ptr<Placement>& p) { return p->over; });
  for (auto* slot : {&video_, &rewarded_}) {
    if (*slot) {
      // A video on screen is the player's: it plays on and its result still reaches the game.
      if (host.IsShowing(*(*slot)->unit)) {
        (*slot)->retired = true;
        // Moving the owner leaves the Placement at its address, so the pointer captured by its
        // callback stays valid even when the vector grows.
        retired_.push_back(std::move(*slot));
      } else {
        host.Drop(*(*slot)->unit);
      }
    }
    *slot = std::make_unique<Placement>();
    Placement* p = slot->get();
    const char* kind = slot == &video_ ? kDefaultPlacement : "rewardedVideo";
    p->unit = host.NewUnit(NetworkId::UnityAds, kind, gameId);  // the game id stands for every placement
    p->unit->onClosed = [this, p](ShowOutcome o) {
      // The options leave the placement before anything else happens, and the game's callback runs
      // last, when the placement is already retired or loading again.
      auto options = std::move(p->pending);
      p->pending = {};
      if (p->retired) {
        p->over = true;
        world_.Get<AdNetworks>().Drop(*p->unit);
      } else {
        world_.Get<AdNetworks>().Load(*p->unit);  // the SDK fills the placement again by itself
      }
      if (options.resultCallback)
        options.resultCallback(o == ShowOutcome::Finished  ? ShowResult::Finished
                               : o == ShowOutcome::Skipped ? ShowResult::Skipped
                                                           : ShowResult::Failed);
    };
    host.Load(*p->unit);
  }
}

// Unknown names give null, and so do known ones before the first Initialize; IsReady then answers
// false and Show does nothing.
UnityAds::Placement* UnityAds::Find(const std::string& placement) const {
  if (placement.empty() || placement == kDefaultPlacement) return video_.get();
  if (placement == "rewardedVideo") return rewarded_.get();
  return nullptr;
}

bool UnityAds::IsReady(const std::string& placement) const {
  ++readyQueries_;
  Placement* p = Find(placement);
  return p && world_.Get<AdNetworks>().IsLoaded(*p->unit);
}

void UnityAds::Show(const std::string& placement, ShowOptions options) {
  Placement* p = Find(placement);
  if (!p) return;
  // Options are kept only if the show starts. A refused show discards them without a result, and
  // cannot overwrite those of an ad already on screen.
  if (world_.Get<AdNetworks>().Show(*p->unit)) p->pending = std::move(options);
}

// --- AppLovin --------------------------------------------------------------------------------

AppLovin::~AppLovin() = default;

void AppLovin::PreloadInterstitial() {
  if (!initialized_) return;
  auto& host = world_.Get<AdNetworks>();
  ++preloads_;
  // A unit keeps the key it was made with, so a changed key needs a new unit; with the same key
  // the existing one is reused.
  if (!unit_ || unit_->adUnitId != sdkKey_) {
    if (unit_) host.Drop(*unit_);
    unit_ = host.NewUnit(NetworkId::AppLovin, "interstitial", sdkKey_);
  }
  host.Load(*unit_);
}

bool AppLovin::HasPreloadedInterstitial() const {
  ++preloadQueries_;
  return unit_ && world_.Get<AdNetworks>().IsLoaded(*unit_);
}

void AppLovin::ShowInterstitial() {
  if (unit_) world_.Get<AdNetworks>().Show(*unit_);
}

// --- StartApp --------------------------------------------------------------------------------

StartAppInterstitial::StartAppInterstitial(World& world, const std::string& appId)
    : host_(world.Get<AdNetworks>()), unit_(host_.NewUnit(NetworkId::StartApp, "interstitial", appId)) {
  unit_->onLoaded = [this] { OnLoaded.Raise(); };
  unit_->onFailed = [this](const std::string& m) { OnLoadFailed.Raise(m); };
  unit_->onOpened = [this] { OnShown.Raise(); };
  unit_->onClosed = [this](ShowOutcome) { OnClosed.Raise(); };
}

// The unit's functions capture this object, so the host must stop calling them before the events
// are destroyed.
StartAppInterstitial::~StartAppInterstitial() { host_.Drop(*unit_); }

void StartAppInterstitial::LoadAd(AdType) {
  ++loads_;
  host_.Load(*unit_);
}

bool StartAppInterstitial::IsReady() const { return host_.IsLoaded(*unit_); }
void StartAppInterstitial::ShowAd(const std::string&) { host_.Show(*unit_); }

}  // namespace recess::adsdk
