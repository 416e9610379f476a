#pragma once
// One adapter per ad network: start with an identifier, show and report whether an ad was
// shown, keep the rewarded-availability flags, place and remove banners. Plain objects owned by
// the sequencer; the networks' events reach them on the frame loop.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/failure_line.h"
#include "platform/adsdk/admob.h"
#include "platform/adsdk/networks.h"
#include "platform/core/world.h"

namespace recess {

/// The request of the AdMob interstitial and rewarded adapters: not child-directed, one extra.
adsdk::AdRequest CreateAdRequest();

class AdmobInit {
 public:
  explicit AdmobInit(World& world) : world_(world) {}
  void initialize(const std::string& id) { RequestInterstitial(id); }
  void RequestInterstitial(const std::string& adUnitId);
  bool ShowAdmob();

  std::unique_ptr<adsdk::InterstitialAd> interstitial;

 private:
  World& world_;
  FailureLine failed_;
};

class AdmobBanner {
 public:
  explicit AdmobBanner(World& world) : world_(world) {}
  /// The fixed-size banner, 250 by 50 at (50, 280). An earlier one goes first.
  void RequestBanner(const std::string& adUnitId);
  /// The smart banner at the top of the screen. An earlier one goes first.
  void RequestBannerLoding(const std::string& adUnitId);
  /// Hides and destroys both banners and forgets them.
  void DestroyBanner();

  std::unique_ptr<adsdk::BannerView> bannerView;
  std::unique_ptr<adsdk::BannerView> bannerViewloading;
  adsdk::AdSize adSize{250, 50};

 private:
  static void Remove(std::unique_ptr<adsdk::BannerView>& banner);
  World& world_;
};

class AdmobrewardedInit {
 public:
  explicit AdmobrewardedInit(World& world) : world_(world) {}
  ~AdmobrewardedInit();
  AdmobrewardedInit(const AdmobrewardedInit&) = delete;
  AdmobrewardedInit& operator=(const AdmobrewardedInit&) = delete;

  /// Starts loading and subscribes the six handlers, once however often it is called.
  void initialize(const std::string& id);
  void Requestrewarded(const std::string& adUnitId);
  void Loadreward();
  bool ShowAdmob();

  adsdk::RewardBasedVideoAd* rewarded = nullptr;
  std::string adID;

 private:
  World& world_;
  std::vector<std::pair<adsdk::SdkEvent<>*, int>> subscriptions_;
  int failedToken_ = 0;
  FailureLine failed_;
};

class UnityInit {
 public:
  static constexpr const char* kRewardedZone = "rewardedVideo";
  explicit UnityInit(World& world) : world_(world) {}
  void initialize(const std::string& id);
  bool Show();
  bool ShowRewardedAd(const std::string& zone);
  void HandleShowResult(adsdk::UnityAds::ShowResult result);
  void Loadreward();

  std::optional<std::string> Zone;

 private:
  World& world_;
};

class ApplovinInit {
 public:
  ApplovinInit(World& world, std::string receiverName) : world_(world), receiver_(std::move(receiverName)) {}
  void initialize(const std::string& id);
  bool ShowInterstitial();

 private:
  World& world_;
  std::string receiver_;
};

class StartAppint {
 public:
  explicit StartAppint(World& world) : world_(world) {}
  /// Creates and wires an interstitial that shows itself once loaded; does not load it.
  std::shared_ptr<adsdk::StartAppInterstitial> LoadInterstitial();
  /// Creates one and starts loading it: true means "requested", not "shown".
  bool AddShowFullscreenButton();

  size_t liveInterstitials() const { return ads_.size(); }

 private:
  struct Held {
    std::shared_ptr<adsdk::StartAppInterstitial> ad;
    std::shared_ptr<bool> finished;
  };
  World& world_;
  std::vector<Held> ads_;
  FailureLine failed_;  ///< shared by its interstitials: each retry is a new one  ///< kept alive while they load and show, like the SDK would
};

}  // namespace recess
