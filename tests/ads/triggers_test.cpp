// The scene components through which screens ask for ads, pressed through the UI model as a
// player's touch is, over the sequencer and the stand-in networks.

#include "ads/triggers.h"
#include "platform/input/input.h"
#include "platform/ui/layout.h"
#include "tests/ads/ads_world.h"

namespace recess {
namespace {

using namespace testing;

std::vector<std::string> Ids() {
  return {"admob-inter", "admob-rewarded", "admob-banner", "admob-native", "lovin-key", "unity-game", "startapp-app",
          "", "", "", "", "", "", "", ""};
}

// A started, configured sequencer under a screen of buttons.
struct AdScreen {
  AdsWorld a;
  UiModel& ui = a.w.Get<UiModel>();
  SceneObject* canvas = nullptr;

  /// `setup` sets the networks' behaviour before the adapters make their ads.
  explicit AdScreen(const std::function<void(AdsWorld&)>& setup = {}) {
    if (setup) setup(a);
    a.Sequencer();
    a.seq->AdsIdsInit(Ids());
    a.w.RunFrames(2);
    canvas = &a.w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>()->referenceResolution = {1280, 720, 0};
  }
  /// A button of the screen, with its image, at `x` from the centre.
  SceneObject& MakeButton(const std::string& name, float x = 0) {
    SceneObject& o = a.w.CreateObject(name, canvas);
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchoredPosition = {x, 0, 0};
    rt->sizeDelta = {200, 80, 0};
    o.AddComponent<Image>();
    o.AddComponent<Button>();
    return o;
  }
  /// A touch on the button's centre, seen by the next frame as a player's would be.
  void Tap(SceneObject& button) {
    auto rect = ui.RectOf(button);
    ASSERT_TRUE(rect) << button.name() << " is not on the screen";
    a.w.Get<Input>().Tap(rect->centre());
    a.w.Frame();
  }
  int unityAsked() { return a.w.Get<adsdk::UnityAds>().readyQueries(); }
};

// --- one listener per trigger ------------------------------------------------------------------

// Each trigger adds its own listener while enabled and takes only that one away: listeners other
// code added to the same button, before or after it, keep working.
TEST(AdTriggers, EachRemovesOnlyItsOwnListenerAndAnotherOnTheSameButtonSurvives) {
  struct Case {
    const char* name;
    std::function<Component*(SceneObject&)> add;
    std::function<int(AdScreen&)> acted;  // how often the trigger's own operation ran
  };
  const Case cases[] = {
      {"Ad", [](SceneObject& o) -> Component* { return o.AddComponent<Ad>(); },
       [](AdScreen& s) { return s.unityAsked(); }},
      {"Rewarded_ad", [](SceneObject& o) -> Component* { return o.AddComponent<Rewarded_ad>(); },
       [](AdScreen& s) { return s.unityAsked(); }},
      {"DestroyNativeBanner", [](SceneObject& o) -> Component* { return o.AddComponent<DestroyNativeBanner>(); },
       [](AdScreen& s) { return static_cast<int>(s.a.Logged("destroyed")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdScreen s;
    s.a.seq->InspectorInterstitialAdsInit({"UNITYADS"}, 0);   // Ad's slot: one UnityAds attempt a click
    s.a.seq->InspectorRewardAdsInit({"UNITYADSREWARDEDVIDEO"}, 3);  // Rewarded_ad's slot likewise
    SceneObject& o = s.MakeButton("Button");
    Button* button = o.GetComponent<Button>();
    int before = 0, after = 0;
    button->AddListener([&] { ++before; });
    Component* trigger = c.add(o);
    button->AddListener([&] { ++after; });
    const int acted0 = c.acted(s);

    s.Tap(o);
    EXPECT_EQ(c.acted(s) - acted0, 1) << "the trigger acts on a click";
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    trigger->SetEnabled(false);
    s.Tap(o);
    EXPECT_EQ(c.acted(s) - acted0, 1) << "a disabled trigger no longer acts";
    EXPECT_EQ(before, 2) << "a listener added before it survives its disable";
    EXPECT_EQ(after, 2) << "a listener added after it survives its disable";

    trigger->SetEnabled(true);
    o.SetActive(false);  // the screen hides the button: the trigger is disabled with it
    o.SetActive(true);
    s.Tap(o);
    EXPECT_EQ(c.acted(s) - acted0, 2) << "enabled again, once per click";
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    EXPECT_EQ(button->listenerCount(), 3u);
  }
}

// --- Ad ----------------------------------------------------------------------------------------

// Ads are off for the run when the device had no connection as the reader started: the click
// shows nothing and the slot's rotation does not move. With a connection the same click walks.
TEST(AdTriggers, AnAdButtonWithNoInternetShowsNothingAndLeavesTheRotation) {
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "no internet");
    AdsWorld a;
    a.Online(online);
    a.StartReader("");  // no server configured: online, the request fails at once
    SceneObject& canvas = a.w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>()->referenceResolution = {1280, 720, 0};
    SceneObject& o = a.w.CreateObject("Play", &canvas);
    o.AddComponent<RectTransform>()->sizeDelta = {200, 80, 0};
    o.AddComponent<Image>();
    o.AddComponent<Button>();
    o.AddComponent<Ad>()->argu = 1;
    a.w.RunFrames(3);
    ASSERT_EQ(a.seq->NoInternet, !online);
    EXPECT_EQ(a.Logged("Internet Not Available..."), online ? 0u : 1u);
    // The same list either way, so only NoInternet can keep the click from walking it.
    a.seq->InspectorInterstitialAdsInit({"UNITYADS", "APPLOVININTERSTITIAL"}, 1);
    const int unity = a.w.Get<adsdk::UnityAds>().readyQueries();
    const int lovin = a.w.Get<adsdk::AppLovin>().preloadQueries();

    auto rect = a.w.Get<UiModel>().RectOf(o);
    ASSERT_TRUE(rect);
    a.w.Get<Input>().Tap(rect->centre());
    a.w.Frame();
    ASSERT_EQ(o.GetComponent<Button>()->clickCount(), 1) << "the touch reached the button";
    EXPECT_EQ(a.seq->sceneNumb[1], online ? 1 : -1);
    EXPECT_EQ(a.seq->Sub_scene[1], online ? 1 : -1);
    EXPECT_EQ(a.w.Get<adsdk::UnityAds>().readyQueries() - unity, online ? 1 : 0);
    EXPECT_EQ(a.w.Get<adsdk::AppLovin>().preloadQueries() - lovin, online ? 1 : 0);
  }
}

// The menu's Play button hides the menu as it is clicked, which disables its Ad trigger: the
// interstitial is shown all the same, once, and the menu shown again listens again.
TEST(AdTriggers, AnAdButtonWhoseClickHidesItsScreenStillShowsTheAd) {
  AdScreen s([](AdsWorld& a) {
    a.Net(NetworkId::AdMob, "interstitial").readyAfter = 0;
    a.Net(NetworkId::AdMob, "interstitial").showSeconds = 1;
  });
  s.a.seq->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, 0);
  ASSERT_TRUE(s.a.seq->admob->interstitial->IsLoaded());
  SceneObject& menu = s.a.w.CreateObject("MainMenu", s.canvas);
  SceneObject& play = s.MakeButton("Play");
  play.SetParent(&menu);
  play.GetComponent<Button>()->onClick = {UiAction::Show(menu, false)};
  play.AddComponent<Ad>()->argu = 0;
  auto panels = [&] {
    int n = 0;
    for (SceneObject* r : s.a.w.Roots()) n += r->name().rfind("Ad panel", 0) == 0;
    return n;
  };

  s.Tap(play);
  EXPECT_FALSE(menu.activeSelf());
  EXPECT_TRUE(s.a.seq->run) << "the click asked for the interstitial and AdMob showed it";
  s.a.w.Frame();
  EXPECT_EQ(panels(), 1);
  s.a.w.RunSeconds(1.5);
  EXPECT_EQ(panels(), 0);
  EXPECT_EQ(s.a.Logged("HandleInterstitialOpened event received"), 1u);

  menu.SetActive(true);
  s.a.w.RunSeconds(0.2);  // the next interstitial loads
  s.Tap(play);
  s.a.w.Frame();
  EXPECT_EQ(s.a.Logged("HandleInterstitialOpened event received"), 2u) << "once per click";
}

// The slot is the button's own: two buttons of different slots move only their slot.
TEST(AdTriggers, AnAdButtonShowsFromItsOwnSlot) {
  AdScreen s;
  s.a.seq->InspectorInterstitialAdsInit({"UNITYADS", "ADMOBINTERSTITIAL"}, 0);
  s.a.seq->InspectorInterstitialAdsInit({"UNITYADS", "ADMOBINTERSTITIAL"}, 2);
  SceneObject& menu = s.MakeButton("Play", -300);
  menu.AddComponent<Ad>()->argu = 0;
  SceneObject& retry = s.MakeButton("TryAgain", 300);
  retry.AddComponent<Ad>()->argu = 2;
  s.Tap(retry);
  EXPECT_EQ(s.a.seq->sceneNumb[2], 2);
  EXPECT_EQ(s.a.seq->sceneNumb[0], -1);
  s.Tap(retry);
  EXPECT_EQ(s.a.seq->Sub_scene[2], 1) << "the second request of slot 2 starts after the first";
  s.Tap(menu);
  EXPECT_EQ(s.a.seq->sceneNumb[0], 0);
  EXPECT_EQ(s.a.seq->Sub_scene[0], 1) << "nothing ready: the first request of slot 0 walked it whole";
}

// --- Rewarded_ad -------------------------------------------------------------------------------

// A button hidden and shown, its trigger disabled and enabled, three times each: one click asks
// for one video, and the finished video pays one reward.
TEST(AdTriggers, ARewardedButtonEnabledAndDisabledRepeatedlyAsksOnceAndPaysOnce) {
  AdScreen s([](AdsWorld& a) {
    a.Net(NetworkId::AdMob, "rewarded").readyAfter = 0;
    a.Net(NetworkId::AdMob, "rewarded").showSeconds = 1;
  });
  // UnityAds first and never ready: every request asks it once before AdMob shows.
  s.a.seq->InspectorRewardAdsInit({"UNITYADSREWARDEDVIDEO", "ADMOBREWARDEDVIDEO"}, 3);
  auto& admob = s.a.w.Get<adsdk::RewardBasedVideoAd>();
  ASSERT_TRUE(admob.IsLoaded());

  SceneObject& o = s.MakeButton("WatchVideo");
  auto* trigger = o.AddComponent<Rewarded_ad>();
  for (int i = 0; i < 3; ++i) {
    o.SetActive(false);
    s.a.w.Frame();
    o.SetActive(true);
    s.a.w.Frame();
    trigger->SetEnabled(false);
    s.a.w.Frame();
    trigger->SetEnabled(true);
    s.a.w.Frame();
  }

  int rewards = 0;
  int token = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++rewards; });
  const int asked = s.unityAsked();
  s.Tap(o);
  EXPECT_EQ(s.unityAsked() - asked, 1) << "one click, one request";
  EXPECT_TRUE(s.a.seq->runRewarded);
  s.a.w.RunSeconds(1.5);
  EXPECT_EQ(s.a.Logged("HandlerewardedOpened event received"), 1u) << "one video";
  EXPECT_EQ(rewards, 1) << "one reward";

  trigger->SetEnabled(false);
  s.a.seq->admobrewarded->Loadreward();
  s.a.w.Frame();
  ASSERT_TRUE(admob.IsLoaded()) << "a video is ready again";
  s.Tap(o);
  s.a.w.RunSeconds(1.5);
  EXPECT_EQ(s.unityAsked() - asked, 1) << "a disabled trigger asks for nothing";
  EXPECT_EQ(rewards, 1);
  AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(token);
}

// A player who watched a video expects the offer to work again soon after: the next video
// loads as the shown one closes, with no preload timer in the scene.
TEST(AdTriggers, AfterARewardedVideoTheNextIsReadyWithoutAnotherRequest) {
  AdScreen s([](AdsWorld& a) {
    a.Net(NetworkId::AdMob, "rewarded").readyAfter = 2;
    a.Net(NetworkId::AdMob, "rewarded").showSeconds = 3;
  });
  s.a.seq->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, 3);
  SceneObject& o = s.MakeButton("WatchVideo");
  o.AddComponent<Rewarded_ad>();
  int rewards = 0;
  int token = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++rewards; });
  s.a.w.RunSeconds(2.1);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    s.Tap(o);
    ASSERT_TRUE(s.a.seq->runRewarded);
    s.a.w.RunSeconds(3.1);  // watched to the end
    EXPECT_EQ(rewards, round);
    EXPECT_FALSE(s.a.w.Get<adsdk::RewardBasedVideoAd>().IsLoaded());
    s.a.w.RunSeconds(2.1);
    EXPECT_TRUE(s.a.w.Get<adsdk::RewardBasedVideoAd>().IsLoaded()) << "the next is ready 2 s after closing";
  }
  AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(token);
}

// Unlike Ad, the rewarded button does not look at NoInternet: with no configuration the walk
// has no list and shows nothing, and nothing breaks.
TEST(AdTriggers, ARewardedButtonWithoutAnyConfigurationShowsNothing) {
  AdsWorld a;
  a.Online(false);
  a.StartReader("");
  SceneObject& canvas = a.w.CreateObject("Canvas");
  canvas.AddComponent<Canvas>()->referenceResolution = {1280, 720, 0};
  SceneObject& o = a.w.CreateObject("WatchVideo", &canvas);
  o.AddComponent<RectTransform>()->sizeDelta = {200, 80, 0};
  o.AddComponent<Image>();
  o.AddComponent<Button>();
  o.AddComponent<Rewarded_ad>();
  a.w.RunFrames(2);
  ASSERT_TRUE(a.seq->NoInternet);
  a.seq->runRewarded = true;
  a.w.Get<Input>().Tap(a.w.Get<UiModel>().RectOf(o)->centre());
  a.w.Frame();
  EXPECT_EQ(o.GetComponent<Button>()->clickCount(), 1);
  EXPECT_TRUE(a.seq->runRewarded) << "no list: the walk never started";
  EXPECT_EQ(a.w.Get<adsdk::UnityAds>().readyQueries(), 0);
}

// --- ShowNativeBanner --------------------------------------------------------------------------

// The banner of the component's style and the native panel come with its object's active period
// and go with it. Style 2 is no banner at all: only the native panel shows.
TEST(AdTriggers, ShowNativeBannerTiesTheBannerAndTheNativePanelToItsActivePeriod) {
  struct Case {
    int style;
    bool fixed, top;  // which banner shows
  };
  for (Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
    SCOPED_TRACE("BanerArgue " + std::to_string(c.style));
    AdScreen s([](AdsWorld& a) { a.Net(NetworkId::AdMob, "banner").readyAfter = 0; });
    Prefs(s.a.w).SetText("ID_2", "admob-banner");
    SceneObject& panel = s.a.w.CreateObject("NativePanel", &s.a.seq->gameObject());
    panel.SetActive(false);
    s.a.seq->AdmobNativepnl = &panel;

    SceneObject& window = s.a.w.CreateObject("LevelUp", s.canvas);
    window.SetActive(false);
    window.AddComponent<ShowNativeBanner>()->BanerArgue = c.style;
    s.a.w.Frame();
    EXPECT_FALSE(panel.activeSelf()) << "nothing while the window is hidden";
    EXPECT_FALSE(s.a.seq->admobBanner->bannerView);
    EXPECT_FALSE(s.a.seq->admobBanner->bannerViewloading);

    window.SetActive(true);
    s.a.w.RunFrames(2);
    EXPECT_TRUE(panel.activeSelf()) << "the native panel shows in every style";
    EXPECT_EQ(static_cast<bool>(s.a.seq->admobBanner->bannerView), c.fixed);
    EXPECT_EQ(static_cast<bool>(s.a.seq->admobBanner->bannerViewloading), c.top);
    int strips = 0;
    for (SceneObject* r : s.a.w.Roots()) strips += r->name().rfind("Ad banner", 0) == 0;
    EXPECT_EQ(strips, c.fixed || c.top ? 1 : 0);

    window.SetActive(false);
    s.a.w.Frame();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(s.a.Logged("destroyed"), 1u);
    EXPECT_FALSE(s.a.seq->admobBanner->bannerView);
    EXPECT_FALSE(s.a.seq->admobBanner->bannerViewloading);
    for (SceneObject* r : s.a.w.Roots()) EXPECT_NE(r->name().rfind("Ad banner", 0), 0u) << r->name();
  }
}

// Without a sequencer the triggers have nothing to ask and do nothing.
TEST(AdTriggers, WithoutASequencerTheTriggersDoNothing) {
  TempDir dir;
  WorldOptions wo;
  wo.dataDir = dir.path();
  World w(wo);
  w.log().SetEcho(false);
  SceneObject& canvas = w.CreateObject("Canvas");
  canvas.AddComponent<Canvas>()->referenceResolution = {1280, 720, 0};
  SceneObject& o = w.CreateObject("Button", &canvas);
  o.AddComponent<RectTransform>()->sizeDelta = {200, 80, 0};
  o.AddComponent<Image>();
  o.AddComponent<Button>();
  o.AddComponent<Ad>();
  o.AddComponent<Rewarded_ad>();
  o.AddComponent<DestroyNativeBanner>();
  o.AddComponent<ShowNativeBanner>();
  o.AddComponent<LoadRewarded>();
  o.AddComponent<adAvailable>();
  w.RunSeconds(6);
  w.Get<Input>().Tap(w.Get<UiModel>().RectOf(o)->centre());
  w.Frame();
  o.SetActive(false);
  w.Frame();
  EXPECT_EQ(o.GetComponent<Button>()->clickCount(), 1);
  EXPECT_EQ(w.log().Count("destroyed"), 0u);
  EXPECT_TRUE(o.GetComponent<Button>()->interactable);
}

// --- LoadRewarded ------------------------------------------------------------------------------

// The timer asks the sequencer to preload every 5 s of game time (plus at most a frame), whatever
// the scene set, stands still while the game is stopped, and keeps running without asking
// while ads are off.
TEST(AdTriggers, LoadRewardedAsksEveryFiveSecondsOfGameTime) {
  AdScreen s;
  auto& admob = s.a.w.Get<adsdk::RewardBasedVideoAd>();
  SceneObject& o = s.a.w.CreateObject("Preloader");
  auto* timer = o.AddComponent<LoadRewarded>();
  EXPECT_EQ(timer->interval, 10) << "as constructed";
  timer->interval = 60;  // a scene's value never takes effect
  const int loads0 = admob.loadCount();

  // Frames (of 1/60 s) until the next request.
  auto framesToRequest = [&](int limit) {
    const int loads = admob.loadCount();
    for (int f = 1; f <= limit; ++f) {
      s.a.w.Frame();
      if (admob.loadCount() != loads) return f;
    }
    return -1;
  };
  const int first = framesToRequest(400);
  EXPECT_GE(first, 300) << "not before 5 s";
  EXPECT_LE(first, 302) << "5 s and at most a frame after the component started";
  EXPECT_EQ(admob.loadCount() - loads0, 1);
  for (int i = 0; i < 3; ++i) {
    const int next = framesToRequest(400);
    EXPECT_GE(next, 300);
    EXPECT_LE(next, 302);
  }

  s.a.w.time().SetTimeScale(0);
  const float stopped = timer->interval;
  const int loads = admob.loadCount();
  s.a.w.RunFrames(700);
  EXPECT_EQ(timer->interval, stopped) << "game time stands still";
  EXPECT_EQ(admob.loadCount(), loads);
  s.a.w.time().SetTimeScale(1);

  s.a.seq->NoInternet = true;
  float highest = 0;
  const int unity = s.unityAsked();
  for (int f = 0; f < 700; ++f) {
    s.a.w.Frame();
    highest = std::max(highest, timer->interval);
  }
  EXPECT_EQ(admob.loadCount(), loads) << "ads are off: the sequencer is not asked";
  EXPECT_EQ(s.unityAsked(), unity);
  EXPECT_EQ(highest, 5) << "the timer still goes back to 5";
}

// --- adAvailable -------------------------------------------------------------------------------

// The video offer's button is pressable exactly while some network has a video ready, from the
// frame after the flag changes; while ads are off it is left as it is.
TEST(AdTriggers, AdAvailableFollowsTheFlagsWithinAFrame) {
  struct Case {
    const char* name;
    bool unity, admob, fb;
    bool interactable;
  };
  const Case cases[] = {
      {"none", false, false, false, false},
      {"UnityAds", true, false, false, true},
      {"AdMob", false, true, false, true},
      {"Facebook", false, false, true, true},
      {"all", true, true, true, true},
  };
  for (const Case& c : cases) {
    for (bool offline : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (offline ? ", ads off" : ""));
      AdScreen s;
      s.a.seq->NoInternet = offline;
      SceneObject& o = s.MakeButton("WatchButton");
      o.AddComponent<adAvailable>();
      Button* b = o.GetComponent<Button>();
      b->SetInteractable(!c.interactable);  // starts the other way
      adAvailable::UnityRewardLoaded = c.unity;
      adAvailable::AdmobRewardLoaded = c.admob;
      adAvailable::FbRewardLoaded = c.fb;
      s.a.w.Frame();
      EXPECT_EQ(b->interactable, offline ? !c.interactable : c.interactable);
    }
  }
}

// Through the networks: a UnityAds video that becomes ready is seen by the preload timer, and
// the button is pressable from the next frame on; a press then plays it.
TEST(AdTriggers, AdAvailableOpensTheButtonOnceTheTimerSeesAReadyVideo) {
  AdScreen s([](AdsWorld& a) { a.Net(NetworkId::UnityAds, "rewardedVideo").readyAfter = 1; });
  s.a.seq->InspectorRewardAdsInit({"UNITYADSREWARDEDVIDEO"}, 3);
  s.a.seq->unity->Zone = UnityInit::kRewardedZone;
  SceneObject& o = s.MakeButton("WatchButton");
  o.AddComponent<adAvailable>();
  o.AddComponent<Rewarded_ad>();
  s.a.w.CreateObject("Preloader").AddComponent<LoadRewarded>();
  Button* b = o.GetComponent<Button>();
  s.a.w.Frame();
  EXPECT_FALSE(b->interactable);
  int frames = 0;
  while (!adAvailable::UnityRewardLoaded.get() && frames < 400) {
    s.a.w.Frame();
    ++frames;
    if (!adAvailable::UnityRewardLoaded.get()) {
      ASSERT_FALSE(b->interactable) << "frame " << frames;
    }
  }
  ASSERT_TRUE(adAvailable::UnityRewardLoaded.get()) << "the timer saw the video";
  s.a.w.Frame();
  EXPECT_TRUE(b->interactable);
  s.Tap(o);
  EXPECT_TRUE(s.a.seq->runRewarded);
}

}  // namespace
}  // namespace recess
