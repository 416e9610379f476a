#pragma once
// Stand-in for the AdMob SDK: interstitials, the shared rewarded-video object, banners and
// unified native ads. Events are raised on the frame loop (see host.h).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adsdk/host.h"

namespace recess::adsdk {

/// What a load asks for: the child-directed tag (unset: not sent) and extra key/value pairs.
struct AdRequest {
  std::optional<bool> tagForChildDirectedTreatment;
  std::map<std::string, std::string> extras;
};

class InterstitialAd {
 public:
  InterstitialAd(World& world, std::string adUnitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  SdkEvent<> OnAdLoaded;
  SdkEvent<const std::string&> OnAdFailedToLoad;
  SdkEvent<> OnAdOpening;
  SdkEvent<> OnAdClosed;
  SdkEvent<> OnAdLeavingApplication;

  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  void Show();
  void Destroy();

  const std::string& adUnitId() const { return unit_->adUnitId; }
  const AdRequest& lastRequest() const { return lastRequest_; }
  int loadCount() const { return loads_; }

 private:
  AdNetworks& host_;
  std::shared_ptr<AdUnit> unit_;
  AdRequest lastRequest_;
  int loads_ = 0;
};

/// The SDK's one rewarded-video object per world: `world.Get<RewardBasedVideoAd>()`. A load
/// for another ad-unit identifier replaces the video, unless it is loaded (it stays until
/// shown) or on screen (it plays to its end, rewards and closes, and the new one loads).
class RewardBasedVideoAd : public Subsystem {
 public:
  explicit RewardBasedVideoAd(World& world);
  ~RewardBasedVideoAd() override;

  SdkEvent<> OnAdLoaded;
  SdkEvent<const std::string&> OnAdFailedToLoad;
  SdkEvent<> OnAdOpening;
  SdkEvent<> OnAdRewarded;
  SdkEvent<> OnAdClosed;
  SdkEvent<> OnAdLeavingApplication;

  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  bool IsLoaded() const;
  void Show();

  const AdRequest& lastRequest() const { return lastRequest_; }
  int loadCount() const { return loads_; }

 private:
  void Wire(AdUnit& u);
  World& world_;
  std::shared_ptr<AdUnit> unit_;
  /// Videos of an earlier ad-unit identifier still on screen: they play to their end and
  /// report as the object's videos do, then go.
  std::vector<std::shared_ptr<AdUnit>> retired_;
  AdRequest lastRequest_;
  int loads_ = 0;
};

struct AdSize {
  int width = 0, height = 0;
  bool smart = false;
  static AdSize SmartBanner() { return {0, 0, true}; }
};
enum class AdPosition { Top, Bottom };

class BannerView {
 public:
  /// A banner anchored at a screen edge.
  BannerView(World& world, std::string adUnitId, AdSize size, AdPosition position);
  /// A banner placed at (x, y), measured from the top-left corner.
  BannerView(World& world, std::string adUnitId, AdSize size, int x, int y);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  SdkEvent<> OnAdLoaded;
  SdkEvent<const std::string&> OnAdFailedToLoad;

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();

  bool visible() const { return visible_; }
  bool destroyed() const { return destroyed_; }
  int destroyCount() const { return destroys_; }
  AdSize size() const { return size_; }
  bool atTop() const { return top_; }
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  void Place();
  AdNetworks& host_;
  std::shared_ptr<AdUnit> unit_;
  AdSize size_;
  bool top_ = false;
  int x_ = 0, y_ = 0;
  bool loaded_ = false, visible_ = true, destroyed_ = false;
  int destroys_ = 0;
  ObjectId panel_{};
};

/// A loaded native ad: its texts and textures, and the registration of its clickable parts.
class UnifiedNativeAd {
 public:
  UnifiedNativeAd(std::string headline, std::string body, std::string callToAction, std::string icon,
                  std::vector<std::string> images)
      : headline_(std::move(headline)), body_(std::move(body)), callToAction_(std::move(callToAction)),
        icon_(std::move(icon)), images_(std::move(images)) {}
  std::string GetHeadlineText() const { return headline_; }
  std::string GetBodyText() const { return body_; }
  std::string GetCallToActionText() const { return callToAction_; }
  std::string GetIconTexture() const { return icon_; }
  std::vector<std::string> GetImageTextures() const { return images_; }
  /// Registers the object as the ad's call to action; false for a missing object or after
  /// the ad was destroyed.
  bool RegisterCallToActionGameObject(SceneObject* obj);
  void Destroy() { destroyed_ = true; }
  bool destroyed() const { return destroyed_; }
  std::string ToString() const { return "UnifiedNativeAd \"" + headline_ + "\""; }

 private:
  std::string headline_, body_, callToAction_, icon_;
  std::vector<std::string> images_;
  bool destroyed_ = false;
};

class AdLoader {
 public:
  AdLoader(World& world, std::string adUnitId);
  ~AdLoader();
  AdLoader(const AdLoader&) = delete;
  AdLoader& operator=(const AdLoader&) = delete;

  SdkEvent<std::shared_ptr<UnifiedNativeAd>> OnUnifiedNativeAdLoaded;
  SdkEvent<const std::string&> OnAdFailedToLoad;

  AdLoader& ForUnifiedNativeAd() { return *this; }
  void LoadAd(const AdRequest& request);

 private:
  AdNetworks& host_;
  std::shared_ptr<AdUnit> unit_;
};

}  // namespace recess::adsdk
