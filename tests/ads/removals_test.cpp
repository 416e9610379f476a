// A level's start and the UI's start-up take away whatever banner and native panel an earlier
// screen left up, so no ad covers the play screen or the freshly opened menu.

#include "platform/adsdk/admob.h"
#include "platform/storage/stores.h"
#include "tests/ads/ads_world.h"
#include "tests/support/play_fixture.h"

namespace recess {
namespace {

using testing::NetworkId;

struct AdsUp {
  AdsSequence* seq = nullptr;
  SceneObject* panel = nullptr;
};

// The sequencer, started with identifiers; banners and native ads load at once.
AdsUp AddAds(World& w) {
  auto& config = w.Get<adsdk::AdNetworks>().config();
  config.Of(NetworkId::AdMob, "banner").readyAfter = 0;
  config.Of(NetworkId::AdMob, "native").readyAfter = 0;
  AdsUp up;
  SceneObject& o = w.CreateObject("AdsManager");
  up.seq = o.AddComponent<AdsSequence>();
  up.panel = &w.CreateObject("NativePanel", &o);
  up.panel->SetActive(false);
  up.seq->AdmobNativepnl = up.panel;
  w.Frame();
  up.seq->AdsIdsInit({"inter", "rewarded", "banner", "native", "lovin", "unity", "startapp"});
  return up;
}

int BannerStrips(World& w) {
  int n = 0;
  for (SceneObject* r : w.Roots()) n += r->name().rfind("Ad banner", 0) == 0;
  return n;
}

// An earlier screen's banners (both styles) and native panel, on screen.
void ShowEverything(World& w, AdsUp& up) {
  up.seq->ShowBannerAds(0);
  up.seq->ShowBannerAds(1);
  up.seq->ShowNativeAds(1);
  w.RunFrames(2);
  ASSERT_EQ(BannerStrips(w), 2);
  ASSERT_TRUE(up.panel->activeSelf());
}

TEST(AdRemovals, ALevelStartAndTheUiStartUpTakeTheBannersAndTheNativePanelAway) {
  for (bool level : {true, false}) {
    SCOPED_TRACE(level ? "level start" : "UI start-up");
    test::PlayScene s;
    AdsUp up = AddAds(s.w);
    if (level) {
      s.AddGui();  // the persistent UI started long before the level
      s.w.Frame();
    }
    ShowEverything(s.w, up);
    const size_t destroyed = s.w.log().Count("destroyed");

    if (level) s.AddGamePlay({s.Level("Homework")}, 1);
    else s.AddGui();
    EXPECT_EQ(BannerStrips(s.w), 2) << "still up until its first frame";
    s.w.Frame();
    EXPECT_EQ(s.w.log().Count("destroyed") - destroyed, 1u);
    EXPECT_EQ(BannerStrips(s.w), 0);
    EXPECT_FALSE(up.seq->admobBanner->bannerView);
    EXPECT_FALSE(up.seq->admobBanner->bannerViewloading);
    EXPECT_FALSE(up.panel->activeSelf());
  }
}

}  // namespace
}  // namespace recess
