#pragma once
// The ad mediation sequencer: the one place through which the game shows ads. One instance
// survives scene loads; for each of five placement slots it holds the order in which ad
// networks are tried, per kind of ad, and walks that order when a screen asks for an ad.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_network_ids.h"
#include "platform/ui/widgets.h"
#include "platform/core/random.h"
#include "platform/core/world.h"

namespace recess {

class AdmobInit;
class AdmobBanner;
class AdmobrewardedInit;
class UnityInit;
class ApplovinInit;
class StartAppint;

enum class MyInterstitialAdsMediation {
  EMPTY = -1,
  FACEBOOKINTERSTITIAL = 0,
  UNITYADS = 1,
  ADMOBINTERSTITIAL = 2,
  APPLOVININTERSTITIAL = 3,
  STARTAPPINTERSTITIAL = 4,
  CHARTBOOST = 5
};
enum class MyRewardedVideoAdsMediation { EMPTY = -1, UNITYADSREWARDEDVIDEO = 0, ADMOBREWARDEDVIDEO = 1, FACEBOOKREWARDED = 2 };
enum class MyNativeAdsMediation { EMPTY = -1, FacebookNative = 0, AdmobNative = 1 };
enum class MyBannerAdsMediation { EMPTY = -1, AdmobBanner = 0, FacebookBanner = 1, ApplovinBanner = 2 };
enum class AdsPlacement {
  None = -1,
  MainMenu = 0,
  SelectionScene = 1,
  FinalScene = 2,
  OnSuccess = 3,
  OnFailure = 4,
  Gameplay = 5,
  LoadingScene1 = 6,
  onReward = 7
};

/// The names of values 0, 1, ... of each mediation enumeration, as the configuration writes them.
inline constexpr std::string_view kInterstitialNames[] = {"FACEBOOKINTERSTITIAL", "UNITYADS",
                                                          "ADMOBINTERSTITIAL",    "APPLOVININTERSTITIAL",
                                                          "STARTAPPINTERSTITIAL", "CHARTBOOST"};
inline constexpr std::string_view kRewardedNames[] = {"UNITYADSREWARDEDVIDEO", "ADMOBREWARDEDVIDEO", "FACEBOOKREWARDED"};
inline constexpr std::string_view kNativeNames[] = {"FacebookNative", "AdmobNative"};
std::string_view NameOf(MyInterstitialAdsMediation v);

/// Names to a mediation list: each exact, case-sensitive name gives its value; any other piece
/// ("EMPTY" included) gives value 0. The list has one entry per piece.
std::vector<MyInterstitialAdsMediation> InterstitialListOf(const std::vector<std::string>& names);
std::vector<MyRewardedVideoAdsMediation> RewardedListOf(const std::vector<std::string>& names);
std::vector<MyNativeAdsMediation> NativeListOf(const std::vector<std::string>& names);

// A list that was never configured is unset (nullopt), which differs from an empty list.
struct InterstitialAds {
  std::optional<std::vector<MyInterstitialAdsMediation>> interstitialAndVideoDetails;
};
struct RewardedAds {
  std::optional<std::vector<MyRewardedVideoAdsMediation>> RewardedVideoDetails;
};
struct BannerAds {
  std::optional<std::vector<MyBannerAdsMediation>> bannerDetail;
};
struct NativeAds {
  std::optional<std::vector<MyNativeAdsMediation>> NativeDetails;
};

/// One placement slot.
struct AdScene {
  AdsPlacement placeholderName = AdsPlacement::None;
  std::optional<InterstitialAds> interstialScene;
  std::optional<RewardedAds> rewardedScene;
  std::optional<BannerAds> bannerScene;  ///< never created
  std::optional<NativeAds> nativeAdScene;
};

/// The class-wide "a rewarded video was watched to the end" event. The subscriber list is an
/// immutable snapshot swapped in with compare-and-exchange, retried until it succeeds, so
/// subscribing and unsubscribing from any thread never loses a handler, and a raise calls the
/// handlers of one snapshot. A replaced snapshot is freed once no thread is between reading the
/// list and being done with it.
class RewardedVideoEvent {
 public:
  using Handler = std::function<void()>;
  RewardedVideoEvent();
  ~RewardedVideoEvent();
  RewardedVideoEvent(const RewardedVideoEvent&) = delete;
  RewardedVideoEvent& operator=(const RewardedVideoEvent&) = delete;

  /// Returns the token for unsubscribing.
  int Subscribe(Handler h);
  void Unsubscribe(int token);
  /// Calls every subscriber once, in subscription order. Nothing happens without subscribers.
  void Raise();
  size_t count();

 private:
  struct Entry {
    int token;
    Handler handler;
  };
  struct List {
    std::vector<Entry> entries;
    List* nextRetired = nullptr;
  };
  /// Replaces the list by `change(copy of it)`; `change` returns false to leave it as it is.
  template <class F>
  void Update(F&& change);
  void Retire(List* l);
  void Reclaim();
  void Clear();

  std::atomic<List*> head_{nullptr};
  std::atomic<List*> retired_{nullptr};
  std::atomic<int> reading_{0};  ///< threads holding a pointer read from head_
  std::atomic<int> next_{0};
};

class AdsSequence : public ComponentOf<AdsSequence> {
 public:
  static constexpr std::string_view kTypeName = "AdsSequence";
  static constexpr int kSlots = 5;
  static inline ClassWide<Ref<AdsSequence>> instance{};
  static inline RewardedVideoEvent onRewardedVideoAdCompletedEvent{};

  std::vector<AdScene> scenesArray;
  Ref<SceneObject> AdmobNativepnl;
  AdNetworkIDs AdIdList;
  bool NoInternet = false;
  bool run = false;
  bool runRewarded = false;
  std::vector<int> sceneNumb;
  std::vector<int> Sub_scene;
  std::unique_ptr<AdmobInit> admob;
  std::unique_ptr<AdmobrewardedInit> admobrewarded;
  std::unique_ptr<UnityInit> unity;
  std::unique_ptr<ApplovinInit> applovin;
  std::unique_ptr<StartAppint> startapp;
  std::unique_ptr<AdmobBanner> admobBanner;
  bool SneAssign = false;
  int k = 0;

  AdsSequence();
  ~AdsSequence() override;

  void Awake() override;
  void Start() override;

  // --- showing ------------------------------------------------------------------------
  void ShowInterstitialAds(int S_no);
  void ShowRewardedAds(int i);
  void ShowBannerAds(int i);
  void DestroyBannerAds();
  void ShowNativeAds(int i);
  void NativeDestroy();
  void LoadRewarded();
  bool IsRewardedVideoAvailable(int index) const;
  static void onRewardedVideoAdCompleted();

  // --- configuration (from Reader) ----------------------------------------------------
  void InspectorInterstitialAdsInit(const std::vector<std::string>& names, int slot);
  void InspectorRewardAdsInit(const std::vector<std::string>& names, int slot);
  void InspectorNativeAdsInit(const std::vector<std::string>& names, int slot);
  void AdsIdsInit(const std::vector<std::string>& ids);
  void InspectorInterstitialAdsInit_Withoutnet();
  void InspectorRewardAdsInit_Withoutnet();
  void InspectorNativeAdsInit_Withoutnet();
  void AdsIdsInit_withoutNet();

  /// The ad layer's own random numbers (seeded from the world's seed), so the offline lists
  /// never shift the game's own draws.
  Random& random() { return random_; }

  void VisitFields(FieldVisitor& v) override {
    Field(v, "AdmobNativepnl", AdmobNativepnl);
    Field(v, "AdIdList", AdIdList);
  }
  static void DescribeOps(OpTable<AdsSequence>& t);

 private:
  void StartAdapters();
  static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlots; }
  Random random_;
};

/// The class-wide reward-availability flags and the button state that follows them.
class adAvailable : public ComponentOf<adAvailable> {
 public:
  static constexpr std::string_view kTypeName = "adAvailable";
  static inline ClassWide<bool> UnityRewardLoaded{false};
  static inline ClassWide<bool> AdmobRewardLoaded{false};
  static inline ClassWide<bool> FbRewardLoaded{false};

  void Update() override;
};

}  // namespace recess
