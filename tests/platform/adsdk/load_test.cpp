// When the stand-in networks load: a load asked for while an ad is shown starts as it closes, and
// asking again while one loads or is loaded does not put the ad back to the start of its wait.

#include <gtest/gtest.h>

#include "platform/adsdk/admob.h"
#include "platform/adsdk/networks.h"
#include "platform/ui/widgets.h"

namespace recess {
namespace {

using adsdk::AdNetworks;
using adsdk::NetworkId;

struct Video {
  World w;
  adsdk::RewardBasedVideoAd& video = w.Get<adsdk::RewardBasedVideoAd>();
  explicit Video(double readyAfter) {
    w.log().SetEcho(false);
    auto& b = w.Get<AdNetworks>().config().Of(NetworkId::AdMob, "rewarded");
    b.readyAfter = readyAfter;
    b.showSeconds = 2;
  }
  void Load() { video.LoadAd({}, "rewarded-unit"); }
  /// Seconds (in frames of 1/60 s) until the video is loaded; -1 after `limit` seconds.
  double SecondsUntilLoaded(double limit) {
    for (int f = 1; f <= int(limit * 60); ++f) {
      w.Frame();
      if (video.IsLoaded()) return f / 60.0;
    }
    return -1;
  }
  Button* CloseButton() {
    for (SceneObject* o : w.Roots())
      if (o->name().rfind("Ad panel", 0) == 0) return o->Find("Close")->GetComponent<Button>();
    return nullptr;
  }
};

// The next video is asked for as the shown one opens (as the rewarded adapter does): it loads
// after the shown one has closed, however that happened, and nobody has to ask again.
TEST(AdSdkLoad, ALoadAskedForWhileShownStartsWhenTheAdCloses) {
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "closed with its button" : "ran to its end");
    Video v(1);
    int opened = 0, closed = 0;
    v.video.OnAdOpening.Subscribe([&] {
      ++opened;
      v.Load();
    });
    v.video.OnAdClosed.Subscribe([&] { ++closed; });
    v.Load();
    ASSERT_GT(v.SecondsUntilLoaded(2), 0);
    v.video.Show();
    v.w.Frame();
    ASSERT_EQ(opened, 1);
    EXPECT_FALSE(v.video.IsLoaded()) << "the shown video is not loaded any more";
    if (early) {
      ASSERT_TRUE(v.CloseButton());
      v.CloseButton()->Click();
    }
    int frames = 0;
    while (closed == 0 && frames++ < 200) v.w.Frame();
    ASSERT_EQ(closed, 1);
    const double after = v.SecondsUntilLoaded(3);
    EXPECT_GT(after, 0.9) << "the wait starts as the video closes";
    EXPECT_LT(after, 1.1) << "the next video is ready without another request";
  }
}

// Asking again every frame while a video loads does not hold it back, and a loaded video stays
// loaded when asked again.
TEST(AdSdkLoad, AskingAgainWhileLoadingOrLoadedKeepsTheWait) {
  Video v(0.5);
  v.Load();
  int frames = 0;
  while (!v.video.IsLoaded() && frames < 120) {
    v.Load();
    v.w.Frame();
    ++frames;
  }
  EXPECT_LE(frames, 32) << "ready half a second after the first request";
  ASSERT_TRUE(v.video.IsLoaded());
  v.Load();
  EXPECT_TRUE(v.video.IsLoaded());
  v.w.Frame();
  EXPECT_TRUE(v.video.IsLoaded());
}

}  // namespace
}  // namespace recess
