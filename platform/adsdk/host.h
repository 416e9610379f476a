#pragma once
// What the four stand-in ad network SDKs share: their behaviour (read from
// content/ads/networks.json or set by a test), one worker thread per network, and the hand-over
// of every callback to the frame loop.
//
// Like real SDKs, a network works and calls back on its own thread. A frame starts by looking
// which networks have an ad with something due (a load that ends, a show that opens or ends);
// only those threads are told the time and waited for, so a network with nothing to do is
// never woken (waking four threads every frame costs a phone's battery, and is slow under an
// emulator). The callbacks they produced are then run on the frame loop, network by network
// in a fixed order, in the order each network produced them. Game code therefore only ever
// sees callbacks at frame start, and a run without a real server is the same from run to run.
//
// The networks count the frame clock's unscaled seconds: an ad loads and plays while the game
// is paused or the shop slows game time down, as on a phone.
//
// A shown ad is a full-screen panel naming its network, with a close button (UI widgets the
// window draws); it closes by itself after its configured time. Shown, closed and rewarded ads
// are engine events, so they appear in --trace.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/world.h"

namespace recess::adsdk {

enum class NetworkId { AdMob, UnityAds, AppLovin, StartApp };
inline constexpr int kNetworkCount = 4;
const char* NetworkName(NetworkId n);

/// How one kind of ad of one network behaves.
struct AdBehaviour {
  double readyAfter = 1;       ///< seconds from a load request until loaded; negative: never
  std::string failMessage;     ///< not empty: every load fails with this message
  double showSeconds = 5;      ///< a shown ad closes by itself after this long
  std::string outcome = "finished";  ///< rewarded videos: "finished", "skipped" or "failed"
  bool images = true;          ///< native ads: whether the ad carries image textures
};

/// Behaviour per network and ad kind ("interstitial", "rewarded", "banner", "native",
/// "video", "rewardedVideo"). Kinds not listed behave as the defaults of AdBehaviour.
struct SdkConfig {
  std::map<std::string, AdBehaviour> kinds[kNetworkCount];
  AdBehaviour& Of(NetworkId n, const std::string& kind) { return kinds[static_cast<int>(n)][kind]; }
  AdBehaviour Get(NetworkId n, const std::string& kind) const;
};

/// Reads networks.json: {"AdMob": {"interstitial": {"readyAfter": 2, ...}, ...}, ...};
/// "readyAfter": null means never ready. A missing or broken file leaves `out` unchanged and
/// returns the reason ("" on success).
std::string LoadSdkConfig(const std::filesystem::path& file, SdkConfig& out);

/// An SDK's event: handlers subscribed and removed by token, raised in subscription order.
/// Raised on the frame loop only.
template <class... A>
class SdkEvent {
 public:
  using Handler = std::function<void(A...)>;
  int Subscribe(Handler h) {
    handlers_.emplace_back(++next_, std::move(h));
    return next_;
  }
  void Unsubscribe(int token) {
    std::erase_if(handlers_, [token](const auto& p) { return p.first == token; });
  }
  size_t count() const { return handlers_.size(); }
  void Raise(A... a) const {
    auto copy = handlers_;  // a handler may subscribe or unsubscribe
    for (auto& [token, h] : copy) h(a...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 0;
};

enum class AdState { Idle, Loading, Loaded, Showing };
enum class ShowOutcome { Finished, Skipped, Failed };

/// One ad of a network: its loading and showing state. State changes by the game happen on
/// the frame loop under the network's lock; timed changes happen on the network's thread.
/// Event functions are called on the frame loop only.
struct AdUnit {
  NetworkId network = NetworkId::AdMob;
  std::string kind;
  std::string adUnitId;
  AdBehaviour behaviour;

  // Guarded by the network's lock.
  AdState state = AdState::Idle;
  double since = 0;
  bool closeRequested = false;
  bool openReported = false;
  bool loadAfterClose = false;  ///< a load asked for while shown, started once it closes

  // Frame loop only.
  bool dropped = false;  ///< forgotten by its owner: no more callbacks
  std::function<void()> onLoaded;
  std::function<void(const std::string&)> onFailed;
  std::function<void()> onOpened;
  std::function<void(ShowOutcome)> onClosed;
  ObjectId panel{};
};

class AdNetworks : public Subsystem {
 public:
  explicit AdNetworks(World& world);
  ~AdNetworks() override;

  SdkConfig& config() { return config_; }
  World& world() { return world_; }

  /// Starts every network's thread ahead of its first ad, so that no frame pays for making
  /// them (the game does at start-up; otherwise a network's thread starts with its first ad).
  void Start();
  /// A new ad of `network` and `kind`, with the behaviour configured now.
  std::shared_ptr<AdUnit> NewUnit(NetworkId network, std::string kind, std::string adUnitId);
  /// Starts loading; an ad already loading keeps its wait, a loaded one stays loaded, and a
  /// shown one loads the next once it closes. An empty ad-unit identifier fails, as with real
  /// networks.
  void Load(AdUnit& u);
  bool IsLoaded(const AdUnit& u) const;
  /// On screen now: shown and not yet closed.
  bool IsShowing(const AdUnit& u) const;
  /// Shows a loaded ad; false when it is not loaded.
  bool Show(AdUnit& u);
  /// Closes a shown ad early (its close button): a rewarded video closed early is skipped.
  void Close(AdUnit& u);
  /// Forgets the ad: no more callbacks, its panel goes.
  void Drop(AdUnit& u);

  /// A banner strip naming the network: at the top of the screen, or at (x, y) from the
  /// top-left corner with the given size (the SDK's position units are the game's UI units, of
  /// a 1280 by 720 reference screen). Returns the panel to remove later.
  ObjectId ShowBannerPanel(const AdUnit& u, bool top, float x, float y, float w, float h);
  void RemovePanel(ObjectId panel);

  /// Number of callbacks run on the frame loop so far (tests).
  uint64_t deliveredCount() const { return delivered_; }
  /// Number of times a network thread was handed the time so far (tests).
  uint64_t wakeCount() const { return wakes_; }
  /// The thread each network runs on; null for a network not used yet (tests).
  std::thread::id ThreadOf(NetworkId n) const;

  void FrameStart() override;

 private:
  struct Net;
  Net& NetOf(NetworkId n) { return *nets_[static_cast<int>(n)]; }
  static void StartThread(Net& net);
  void Tick(Net& net, double now);
  void Opened(const std::shared_ptr<AdUnit>& u);
  void Closed(AdUnit& u, ShowOutcome outcome);
  void RemovePanel(AdUnit& u);

  World& world_;
  SdkConfig config_;
  std::unique_ptr<Net> nets_[kNetworkCount];
  uint64_t delivered_ = 0;
  uint64_t wakes_ = 0;
};

}  // namespace recess::adsdk
