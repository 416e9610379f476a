#pragma once
// Where the UI and the level controller meet the ad sequencer. The sequencer is not part of
// the game yet, so every entry point is empty and each call through it is skipped: no ad is
// requested, none is shown and no reward event is raised. The sequencer fills these slots
// when it is created and empties them when it goes.

#include <functional>
#include <vector>

#include "platform/core/class_state.h"

namespace recess {

struct AdsSeam {
  /// Show a rewarded video of a placement slot (0 to 4).
  static inline ClassWide<std::function<void(int)>> showRewardedAds{};
  /// Remove a shown banner ad, and a shown native ad.
  static inline ClassWide<std::function<void()>> destroyBannerAds{};
  static inline ClassWide<std::function<void()>> nativeDestroy{};

  /// Subscribers of the completed-rewarded-video event; the sequencer calls them on the main
  /// thread, once per completed video. A subscription is a token for removing it again.
  using Handler = std::function<void()>;
  static int Subscribe(Handler h) {
    int token = ++nextToken.get();
    rewardedVideoCompleted.get().push_back({token, std::move(h)});
    return token;
  }
  static void Unsubscribe(int token) {
    auto& subs = rewardedVideoCompleted.get();
    std::erase_if(subs, [token](const auto& s) { return s.first == token; });
  }
  static size_t subscriberCount() { return rewardedVideoCompleted.get().size(); }

  static inline ClassWide<std::vector<std::pair<int, Handler>>> rewardedVideoCompleted{};
  static inline ClassWide<int> nextToken{0};
};

}  // namespace recess
