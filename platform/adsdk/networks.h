#pragma once
// Stand-ins for the UnityAds, AppLovin and StartApp SDKs. Each is one object per world
// (`world.Get<UnityAds>()` ...); events and result callbacks are raised on the frame loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/adsdk/host.h"

namespace recess::adsdk {

/// UnityAds: placements "video" (the default) and "rewardedVideo", loaded after Initialize
/// and loaded again after each show. Initialising again replaces the placements; an ad on
/// screen then plays to its end and reports its result to the options it was shown with.
class UnityAds : public Subsystem {
 public:
  static constexpr const char* kDefaultPlacement = "video";
  enum class ShowResult { Finished, Skipped, Failed };
  struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
  };

  explicit UnityAds(World& world);
  ~UnityAds() override;

  void Initialize(const std::string& gameId);
  bool isInitialized() const { return initialized_; }
  const std::string& gameId() const { return gameId_; }
  int readyQueries() const { return readyQueries_; }
  /// Whether the placement ("" for the default) has an ad ready.
  bool IsReady(const std::string& placement = "") const;
  void Show(const std::string& placement = "", ShowOptions options = {});

 private:
  struct Placement;
  Placement* Find(const std::string& placement) const;
  World& world_;
  bool initialized_ = false;
  std::string gameId_;
  mutable int readyQueries_ = 0;
  std::unique_ptr<Placement> video_, rewarded_;
  /// Placements replaced while their ad was on screen, kept until it closes.
  std::vector<std::unique_ptr<Placement>> retired_;
};

/// AppLovin: one interstitial for the default zone, preloaded on request.
class AppLovin : public Subsystem {
 public:
  explicit AppLovin(World& world) : world_(world) {}
  ~AppLovin() override;

  void SetSdkKey(const std::string& key) { sdkKey_ = key; }
  void InitializeSdk() { initialized_ = true; }
  /// The object that would receive the SDK's event messages (by object name).
  void SetUnityAdListener(const std::string& objectName) { listener_ = objectName; }
  void PreloadInterstitial();
  bool HasPreloadedInterstitial() const;
  void ShowInterstitial();

  const std::string& sdkKey() const { return sdkKey_; }
  const std::string& listener() const { return listener_; }
  bool initialized() const { return initialized_; }
  int preloadCount() const { return preloads_; }
  int preloadQueries() const { return preloadQueries_; }

 private:
  World& world_;
  std::string sdkKey_, listener_;
  bool initialized_ = false;
  int preloads_ = 0;
  mutable int preloadQueries_ = 0;
  std::shared_ptr<AdUnit> unit_;
};

/// A StartApp interstitial object.
class StartAppInterstitial {
 public:
  explicit StartAppInterstitial(World& world, const std::string& appId);
  ~StartAppInterstitial();
  StartAppInterstitial(const StartAppInterstitial&) = delete;
  StartAppInterstitial& operator=(const StartAppInterstitial&) = delete;

  enum class AdType { FullScreen, Automatic };
  SdkEvent<> OnLoaded;
  SdkEvent<const std::string&> OnLoadFailed;
  SdkEvent<> OnShown;
  SdkEvent<> OnClosed;
  SdkEvent<> OnClicked;

  void LoadAd(AdType type = AdType::Automatic);
  bool IsReady() const;
  void ShowAd(const std::string& tag = "");
  int loadCount() const { return loads_; }

 private:
  AdNetworks& host_;
  std::shared_ptr<AdUnit> unit_;
  int loads_ = 0;
};

/// StartApp: the application identifier and the interstitials made under it.
class StartApp : public Subsystem {
 public:
  explicit StartApp(World& world) : world_(world) {}
  void SetApplicationId(const std::string& id) { appId_ = id; }
  const std::string& applicationId() const { return appId_; }
  std::shared_ptr<StartAppInterstitial> CreateInterstitial() {
    ++created_;
    return std::make_shared<StartAppInterstitial>(world_, appId_);
  }
  int createdCount() const { return created_; }

 private:
  World& world_;
  std::string appId_;
  int created_ = 0;
};

}  // namespace recess::adsdk
