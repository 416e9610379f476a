// The mediation sequencer's walks over the stand-in networks, its reward event and its life.

#include <climits>

#include "ads/admob_native_ad.h"
#include "tests/ads/ads_world.h"

namespace recess {
namespace {

using namespace testing;
using MI = MyInterstitialAdsMediation;
using MR = MyRewardedVideoAdsMediation;

// Callers depend on position: index 1 is the AdMob rewarded identifier and index 5 the Unity game,
// and the test that sets the adapters up again overwrites exactly those two. Reordering this list
// breaks that test.
std::vector<std::string> Ids() {
  return {"admob-inter", "admob-rewarded", "admob-banner", "admob-native", "lovin-key", "unity-game", "startapp-app",
          "", "", "", "", "", "", "", ""};
}

// What each network has been asked so far: every interstitial attempt leaves one trace.
struct Asked {
  int admob = 0, unity = 0, applovin = 0, startapp = 0;
  // Reads running totals, so one reading means little by itself; Request subtracts two of them.
  // Before the adapters are started AdMob has no interstitial object, and its count is then taken
  // as 0 instead of dereferencing null.
  static Asked Of(AdsWorld& a) {
    Asked n;
    n.admob = a.seq->admob->interstitial ? a.seq->admob->interstitial->loadCount() : 0;
    n.unity = a.w.Get<adsdk::UnityAds>().readyQueries();
    n.applovin = a.w.Get<adsdk::AppLovin>().preloadQueries();
    n.startapp = a.w.Get<adsdk::StartApp>().createdCount();
    return n;
  }
  Asked operator-(const Asked& o) const { return {admob - o.admob, unity - o.unity, applovin - o.applovin, startapp - o.startapp}; }
  bool operator==(const Asked&) const = default;
};
// Lets a failed EXPECT_EQ on Asked print the counts by network name.
std::ostream& operator<<(std::ostream& os, const Asked& a) {
  return os << "{admob " << a.admob << ", unity " << a.unity << ", applovin " << a.applovin << ", startapp " << a.startapp
            << "}";
}

// A started sequencer whose adapters run with identifiers; the networks behave as set before.
void Start(AdsWorld& a) {
  // The sequencer has to exist before it can take identifiers, and any a.Net(...) behaviour has to
  // be set before this call, because AdsIdsInit already makes the first load requests. The two
  // frames deliver the answers, so an ad with readyAfter 0 counts as loaded when Start returns.
  a.Sequencer();
  a.seq->AdsIdsInit(Ids());
  a.w.RunFrames(2);
}

// One request; returns what it asked of the networks.
Asked Request(AdsWorld& a, int slot) {
  // No frame runs between the two readings, so the difference holds just what the walk itself
  // asked. Loads made later by a closed handler fall outside it.
  Asked before = Asked::Of(a);
  a.seq->ShowInterstitialAds(slot);
  return Asked::Of(a) - before;
}

// A slot's rotation rests on Sub_scene, the position of its last attempt. Here the first walk
// tries 0, 1 and 2 and leaves 2; the next would start at 3, past the end of a three-entry list, so
// it begins at 0 again. sceneNumb goes from -1 to the slot's own number once the slot is used.
TEST(Sequencer, NothingReadyEveryRequestWalksTheWholeList) {
  AdsWorld a;
  Start(a);
  a.seq->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL", "UNITYADS", "APPLOVININTERSTITIAL"}, 1);
  EXPECT_EQ(Request(a, 1), (Asked{1, 1, 1, 0}));
  EXPECT_EQ(a.seq->Sub_scene[1], 2);
  EXPECT_EQ(a.seq->sceneNumb[1], 1);
  EXPECT_FALSE(a.seq->run);
  EXPECT_EQ(Request(a, 1), (Asked{1, 1, 1, 0})) << "starts again at 0, after the end of the list";
  EXPECT_EQ(a.seq->Sub_scene[1], 2);
  EXPECT_EQ(a.seq->sceneNumb[0], -1) << "other slots untouched";
}

// Trace of Sub_scene over three requests on three entries: AdMob shows at 0 and the walk stops
// there; the second request tries 1 and 2, finds nothing and ends at 2; the third wraps to 0.
// Wrapping happens between requests, not inside one.
TEST(Sequencer, TheRotationStartsAfterTheLastAttemptAndNeverWrapsWithinARequest) {
  AdsWorld a;
  a.Net(NetworkId::AdMob, "interstitial").readyAfter = 0;
  a.Net(NetworkId::AdMob, "interstitial").showSeconds = 1;
  Start(a);
  a.seq->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL", "UNITYADS", "APPLOVININTERSTITIAL"}, 1);
  ASSERT_TRUE(a.seq->admob->interstitial->IsLoaded());

  // AdMob leaves a trace only when it has nothing loaded and asks for a load. All zeros together
  // with run being true therefore means that a ready ad was shown, not that nothing was tried.
  EXPECT_EQ(Request(a, 1), (Asked{0, 0, 0, 0})) << "AdMob shows at position 0";
  EXPECT_TRUE(a.seq->run);
  EXPECT_EQ(a.seq->Sub_scene[1], 0);
  a.w.RunSeconds(1.5);  // the ad closes; the closed handler loads the next, which is ready at once
  ASSERT_TRUE(a.seq->admob->interstitial->IsLoaded());

  EXPECT_EQ(Request(a, 1), (Asked{0, 1, 1, 0})) << "positions 1 and 2, never back to AdMob at 0";
  EXPECT_FALSE(a.seq->run);
  EXPECT_EQ(a.seq->Sub_scene[1], 2);
  EXPECT_TRUE(a.seq->admob->interstitial->IsLoaded()) << "the ready AdMob ad was not shown";

  EXPECT_EQ(Request(a, 1), (Asked{0, 0, 0, 0})) << "the third request starts at 0 and AdMob shows";
  EXPECT_TRUE(a.seq->run);
  EXPECT_EQ(a.seq->Sub_scene[1], 0);
}

// With two entries and position 0 used by the first request, the second starts at 1, the end of
// the list. It asks UnityAds once and gives up, even though AdMob has had time to load its next
// ad.
TEST(Sequencer, ARequestStartingAtTheLastPositionMakesOneAttempt) {
  AdsWorld a;
  a.Net(NetworkId::AdMob, "interstitial").readyAfter = 0;
  a.Net(NetworkId::AdMob, "interstitial").showSeconds = 1;
  Start(a);
  a.seq->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL", "UNITYADS"}, 0);
  EXPECT_EQ(Request(a, 0), (Asked{0, 0, 0, 0}));
  ASSERT_TRUE(a.seq->run);
  a.w.RunSeconds(1.5);
  EXPECT_EQ(Request(a, 0), (Asked{0, 1, 0, 0}));
  EXPECT_FALSE(a.seq->run);
  EXPECT_EQ(a.seq->Sub_scene[0], 1);
}

// The StartApp adapter answers true as soon as it has requested an ad, so the walk stops there
// whether or not one appears. Over the three entries the requests cover positions 0 and 1, then 2,
// then 0 and 1 again.
TEST(Sequencer, StartAppEndsEveryRequestThatReachesIt) {
  AdsWorld a;
  Start(a);
  a.seq->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL", "STARTAPPINTERSTITIAL", "UNITYADS"}, 2);
  EXPECT_EQ(Request(a, 2), (Asked{1, 0, 0, 1})) << "UnityAds after it is never asked";
  EXPECT_TRUE(a.seq->run) << "requested counts as shown";
  EXPECT_EQ(Request(a, 2), (Asked{0, 1, 0, 0})) << "the next request starts after StartApp";
  EXPECT_FALSE(a.seq->run);
  EXPECT_EQ(Request(a, 2), (Asked{1, 0, 0, 1}));
  EXPECT_TRUE(a.seq->run);
}

TEST(Sequencer, FacebookChartboostAndEmptyEntriesAreAttemptedThroughAdMob) {
  AdsWorld a;
  Start(a);
  // The enum values are written straight into the slot, bypassing the name strings that the
  // configuration call takes. With no AdMob ad loaded, each of the three entries costs one AdMob
  // load request, hence the count of 3.
  a.seq->scenesArray[2].interstialScene->interstitialAndVideoDetails = IL{MI::CHARTBOOST, MI::FACEBOOKINTERSTITIAL, MI::EMPTY};
  EXPECT_EQ(Request(a, 2), (Asked{3, 0, 0, 0}));
  EXPECT_EQ(a.seq->k, static_cast<int>(MI::EMPTY));
}

TEST(Sequencer, UnsetEmptyAndOutOfRangeSlotsShowNothingAndChangeNothing) {
  AdsWorld a;
  Start(a);
  a.seq->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, 0);
  a.seq->scenesArray[1].interstialScene->interstitialAndVideoDetails = IL{};  // empty, not unset
  // Set to true beforehand so that a refused request which cleared the flag would be noticed;
  // starting from false would hide that.
  a.seq->run = true;
  const auto numb = a.seq->sceneNumb, sub = a.seq->Sub_scene;
  // There are five slots, 0 to 4. The first six values lie outside that range, including both int
  // extremes; slot 1 has an empty list, and 3 and 4 were never configured. Slot 0, the only one
  // with entries, is left out.
  for (int slot : {-1, 5, 9, 10, INT_MAX, INT_MIN, 1, 3, 4}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(Request(a, slot), (Asked{0, 0, 0, 0}));
    a.seq->ShowRewardedAds(slot);
  }
  EXPECT_EQ(a.seq->sceneNumb, numb);
  EXPECT_EQ(a.seq->Sub_scene, sub);
  EXPECT_TRUE(a.seq->run);
  // The configuration operations refuse such slots too.
  a.seq->InspectorInterstitialAdsInit({"UNITYADS"}, 5);
  a.seq->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, -1);
  a.seq->InspectorNativeAdsInit({"AdmobNative"}, 100);
  // An out-of-range slot must be dropped, not make the array grow to fit it.
  EXPECT_EQ(a.seq->scenesArray.size(), 5u);
}

// The rewarded walk differs from the interstitial one: it keeps no rotation and passes over
// Facebook and empty entries instead of sending them to AdMob. Of the four entries here only the
// last two reach a network.
TEST(Sequencer, RewardedWalkSkipsFacebookAndEmptyAndStartsAtZero) {
  AdsWorld a;
  a.Net(NetworkId::AdMob, "rewarded").readyAfter = 0;
  Start(a);
  a.seq->scenesArray[3].rewardedScene->RewardedVideoDetails =
      RL{MR::FACEBOOKREWARDED, MR::EMPTY, MR::UNITYADSREWARDEDVIDEO, MR::ADMOBREWARDEDVIDEO};
  // Taken after Start and compared as a difference, so queries made during set-up do not matter.
  const int unityBefore = a.w.Get<adsdk::UnityAds>().readyQueries();
  a.seq->ShowRewardedAds(3);
  EXPECT_TRUE(a.seq->runRewarded) << "AdMob showed after UnityAds had none";
  EXPECT_EQ(a.w.Get<adsdk::UnityAds>().readyQueries() - unityBefore, 1);
  // The placement name stays on the adapter after the attempt, and LoadRewarded later asks about
  // whichever placement is stored there.
  EXPECT_EQ(a.seq->unity->Zone, "rewardedVideo");

  a.seq->ShowRewardedAds(0);  // slot 0 has no rewarded list
  // runRewarded is still true from the earlier show, so it cannot tell whether these calls did
  // anything. The unchanged UnityAds query count is the evidence used instead.
  a.seq->scenesArray[3].rewardedScene->RewardedVideoDetails = RL{MR::FACEBOOKREWARDED};
  a.seq->ShowRewardedAds(3);
  EXPECT_EQ(a.w.Get<adsdk::UnityAds>().readyQueries() - unityBefore, 1) << "nothing more was asked";
  EXPECT_FALSE(a.seq->IsRewardedVideoAvailable(3));
}

TEST(Sequencer, AfterTheOfflineConfigurationSlotThreeShowsInterstitials) {
  AdsWorld a;
  Start(a);
  a.seq->InspectorInterstitialAdsInit_Withoutnet();
  Asked asked = Request(a, 3);
  // The offline lists are drawn at random, so which network comes first is not fixed. The sum over
  // all four is checked because any of them may be the one asked.
  EXPECT_GE(asked.admob + asked.unity + asked.applovin + asked.startapp, 1);
  EXPECT_EQ(a.seq->sceneNumb[3], 3);
}

TEST(Sequencer, TheOfflineListsDrawFromTheAdLayersOwnStream) {
  auto draw = [](uint64_t seed) {
    AdsWorld a(seed);
    a.Sequencer();
    // A separate generator with the same seed tells what the game's stream would yield first. If
    // the world's own generator still gives that value after the offline lists are drawn, nothing
    // in the ad layer has consumed from it, and game randomness does not depend on ads.
    uint32_t gameBefore = Random(seed).Next();
    a.seq->InspectorInterstitialAdsInit_Withoutnet();
    std::vector<IL> lists;
    for (int s = 0; s < 5; ++s) lists.push_back(*a.Inter(s));
    EXPECT_EQ(a.w.random().Next(), gameBefore) << "the game's own stream did not move";
    return lists;
  };
  // The same seed must reproduce all five slots' lists, and a different seed must give others; the
  // second check would also catch lists that ignore the seed.
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(Sequencer, BannersReadTheStoredIdentifierAndANewOneReplacesTheOld) {
  AdsWorld a;
  a.Net(NetworkId::AdMob, "banner").readyAfter = 0;
  Start(a);
  // rfind with position 0 matches only at the start of the name, so this counts root objects whose
  // name begins with the prefix. It sees what is on screen, whereas bannerView and
  // bannerViewloading only show what the adapter holds.
  auto banners = [&] {
    int n = 0;
    for (SceneObject* o : a.w.Roots()) n += o->name().rfind("Ad banner", 0) == 0;
    return n;
  };
  // Styles 0 and 1 exist; any other number, such as 2 here, must create neither view.
  a.seq->ShowBannerAds(2);
  a.w.RunFrames(2);
  EXPECT_FALSE(a.seq->admobBanner->bannerView);
  EXPECT_FALSE(a.seq->admobBanner->bannerViewloading);
  EXPECT_EQ(banners(), 0);

  a.seq->ShowBannerAds(0);
  a.w.RunFrames(2);
  ASSERT_TRUE(a.seq->admobBanner->bannerView);
  EXPECT_EQ(a.seq->admobBanner->bannerView->size().width, 250);
  EXPECT_EQ(a.seq->admobBanner->bannerView->x(), 50);
  EXPECT_EQ(a.seq->admobBanner->bannerView->y(), 280);
  EXPECT_EQ(banners(), 1);
  a.seq->ShowBannerAds(0);
  a.w.RunFrames(2);
  EXPECT_EQ(banners(), 1) << "the earlier banner went first";
  // Style 1 lives in its own field, so it does not replace the style 0 banner: the count rises to
  // 2. Only a second request for the same style removes the earlier strip.
  a.seq->ShowBannerAds(1);
  a.w.RunFrames(2);
  ASSERT_TRUE(a.seq->admobBanner->bannerViewloading);
  EXPECT_TRUE(a.seq->admobBanner->bannerViewloading->atTop());
  EXPECT_TRUE(a.seq->admobBanner->bannerViewloading->size().smart);
  EXPECT_EQ(banners(), 2);

  a.seq->DestroyBannerAds();
  a.w.Frame();
  // One line is logged for each call, not for each banner: two strips go down here for a single
  // line, and the repeated call below adds another with nothing to remove.
  EXPECT_EQ(a.Logged("destroyed"), 1u);
  EXPECT_FALSE(a.seq->admobBanner->bannerView) << "the reference is cleared with the banner";
  EXPECT_FALSE(a.seq->admobBanner->bannerViewloading);
  EXPECT_EQ(banners(), 0);
  a.seq->DestroyBannerAds();  // twice: nothing left to destroy
  EXPECT_EQ(a.Logged("destroyed"), 2u);
}

TEST(Sequencer, ABannerWithoutAStoredIdentifierFailsToLoad) {
  AdsWorld a;
  a.Net(NetworkId::AdMob, "banner").readyAfter = 0;
  a.Sequencer();
  // The view object is created even though its load will fail, so holding a view is no proof that
  // a strip is on screen. The root objects have to be searched for that.
  a.seq->ShowBannerAds(1);
  a.w.RunFrames(2);
  ASSERT_TRUE(a.seq->admobBanner->bannerViewloading);
  for (SceneObject* o : a.w.Roots()) EXPECT_NE(o->name().rfind("Ad banner", 0), 0u) << o->name();
}

// The native panel as a scene authors it: five parts under the panel, and the card (its
// backdrop, with the close key on it) that shows with them.
struct NativePanel {
  SceneObject* panel;
  AdmobNativeAd* ad;
  Text *heading, *body, *ctaLabel;
  RawImage *image, *logo;
  Button* cta;
  SceneObject* card;
  // Must be built after Sequencer() or Start(), since the panel hangs under the sequencer's
  // object. The pointers belong to the world, so a NativePanel must not be used once its AdsWorld
  // is gone.
  explicit NativePanel(AdsWorld& a) {
    panel = &a.w.CreateObject("NativePanel", &a.seq->gameObject());
    auto part = [&](const char* name) -> SceneObject& { return a.w.CreateObject(name, panel); };
    card = &part("Backing");
    card->AddComponent<Image>();
    a.w.CreateObject("CloseButton", card).AddComponent<Button>();
    heading = part("Heading").AddComponent<Text>();
    body = part("Body").AddComponent<Text>();
    image = part("Image").AddComponent<RawImage>();
    // A known starting texture lets the test tell an image that was left alone from one that was
    // filled.
    image->texture = "placeholder";
    logo = part("Logo").AddComponent<RawImage>();
    SceneObject& c = part("CallToAction");
    cta = c.AddComponent<Button>();
    ctaLabel = a.w.CreateObject("Label", &c).AddComponent<Text>();
    // The panel is switched off before the ad component is added and wired, so the component has
    // all its parts by the time ShowNativeAds first activates it.
    panel->SetActive(false);
    ad = panel->AddComponent<AdmobNativeAd>();
    ad->Heading = heading;
    ad->Body = body;
    ad->image = image;
    ad->Logo = logo;
    ad->CallToAction = cta;
    ad->Backing = card;
    a.seq->AdmobNativepnl = panel;
  }
  bool cardShown() const { return card->activeSelf(); }
  // Reads each part's own active flag, not whether its parent is visible. A result of 0 after
  // NativeDestroy therefore shows that the parts themselves were switched off, not merely hidden
  // with the panel. The card is not counted.
  int partsShown() const {
    int n = 0;
    for (Component* c : std::initializer_list<Component*>{heading, body, image, logo, cta}) n += c->gameObject().activeSelf();
    return n;
  }
};

TEST(Sequencer, TheNativePanelRequestsAnAdAndFillsItOnTheFrameAfter) {
  for (bool images : {true, false}) {
    SCOPED_TRACE(images ? "with images" : "without images");
    AdsWorld a;
    a.Net(NetworkId::AdMob, "native").readyAfter = 0;
    a.Net(NetworkId::AdMob, "native").images = images;
    Start(a);
    NativePanel p(a);
    // Only style 1 opens the panel; 0 must leave it closed.
    a.seq->ShowNativeAds(0);
    EXPECT_FALSE(p.panel->activeSelf());
    a.seq->ShowNativeAds(1);
    ASSERT_TRUE(p.panel->activeSelf());
    EXPECT_EQ(AdmobNativeAd::Instance.ptr(), p.ad);
    EXPECT_EQ(p.partsShown(), 2) << "at creation the logo, image and call to action are hidden";
    EXPECT_FALSE(p.cardShown()) << "no card before there is an ad on it";
    a.w.Frame();  // loaded at this frame's start
    EXPECT_EQ(a.Logged("Admob Native ad loaded."), 1u);
    a.w.Frame();  // filled by the panel's frame
    EXPECT_TRUE(p.cardShown()) << "the card comes with the ad";
    EXPECT_EQ(p.heading->text, "Recess Racer");
    EXPECT_EQ(p.logo->texture, "native_ad_icon");
    EXPECT_EQ(p.image->texture, images ? "native_ad_image" : "placeholder");
    EXPECT_EQ(p.ctaLabel->text, "INSTALL");
    EXPECT_EQ(p.partsShown(), 5) << "the image is shown even without an image";
    // The flag means that an ad is waiting to be filled in. Filling clears it, and the load that
    // follows hiding the panel sets it again, which is why the second show below needs just one
    // frame.
    EXPECT_FALSE(p.ad->AdmobNativeLoaded);

    a.seq->NativeDestroy();
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_EQ(p.partsShown(), 0);
    EXPECT_FALSE(p.cardShown());
    a.w.Frame();  // the deactivation asked for the next ad at once
    EXPECT_TRUE(p.ad->AdmobNativeLoaded);
    a.seq->ShowNativeAds(1);
    a.w.Frame();
    EXPECT_EQ(p.partsShown(), 5) << "shown in the first frame, without a new request";
    EXPECT_TRUE(p.cardShown());

    p.ad->destroy();
    EXPECT_TRUE(a.w.log().Contains("content ad UnifiedNativeAd"));
    EXPECT_FALSE(p.ad->contentAd) << "forgotten once destroyed";
    EXPECT_FALSE(p.ad->AdmobNativeLoaded);
    a.w.Frame();  // nothing to fill from
  }
}

TEST(Sequencer, ANativeLoadFailureIsLogged) {
  AdsWorld a;
  a.Net(NetworkId::AdMob, "native").failMessage = "No fill";
  Start(a);
  NativePanel p(a);
  a.seq->ShowNativeAds(1);
  a.w.RunFrames(2);
  EXPECT_EQ(a.Logged("Admob Native ad failed to load: No fill"), 1u);
  EXPECT_EQ(p.partsShown(), 2);
  EXPECT_FALSE(p.cardShown()) << "an ad that never came leaves no empty card";
  // The panel stays open during this wait, so a card that appeared late, without an ad, would be
  // caught.
  a.w.RunSeconds(5);
  EXPECT_FALSE(p.cardShown());
}

// The networks are asked again and again (every show attempt, every 5 s for the rewarded
// preload, every time the native panel hides), and one that has no ad for us answers each time
// the same way: the failure is written once, and again only when it changes or once a load has
// succeeded in between. The asking itself goes on.
TEST(Sequencer, ALoadFailureRepeatedOnEveryRetryIsLoggedOncePerKind) {
  struct Case {
    const char* name;
    NetworkId net;
    const char* kind;
    const char* failed;  ///< the failure line, before the network's message
    const char* loaded;
    // setId changes the identifier that later requests use, and for some networks already sends
    // one; retry provokes one more request the way the game does.
    std::function<void(AdsWorld&, const std::string&)> setId;
    std::function<void(AdsWorld&)> retry;
  };
  const Case cases[] = {
      {"AdMob interstitial", NetworkId::AdMob, "interstitial", "HandleInterstitialFailedToLoad event received with message: ",
       "HandleInterstitialLoaded event received",
       [](AdsWorld& a, const std::string& id) { a.seq->admob->RequestInterstitial(id); },
       [](AdsWorld& a) { a.seq->admob->ShowAdmob(); }},
      {"AdMob rewarded", NetworkId::AdMob, "rewarded", "HandlerewardedFailedToLoad event received with message: ",
       "HandlerewardedLoaded event received",
       [](AdsWorld& a, const std::string& id) {
         // A loaded video stays until it is shown: show it, so the next request is a new one.
         if (a.seq->admobrewarded->rewarded && a.seq->admobrewarded->rewarded->IsLoaded()) {
           a.seq->admobrewarded->ShowAdmob();
           a.w.Frame();
         }
         a.seq->admobrewarded->initialize(id);
       },
       [](AdsWorld& a) { a.seq->admobrewarded->Loadreward(); }},
      {"StartApp", NetworkId::StartApp, "interstitial", "Error ", "Ad loaded",
       [](AdsWorld& a, const std::string& id) { a.w.Get<adsdk::StartApp>().SetApplicationId(id); },
       [](AdsWorld& a) { a.seq->startapp->AddShowFullscreenButton(); }},
      {"AdMob native", NetworkId::AdMob, "native", "Admob Native ad failed to load: ", "Admob Native ad loaded.",
       [](AdsWorld& a, const std::string& id) { a.seq->AdIdList.AdmobNativeAdUnitID = id; },
       [](AdsWorld& a) {
         // A full show and hide, because hiding the panel is what asks for the next native ad.
         a.seq->ShowNativeAds(1);
         a.w.Frame();
         a.seq->NativeDestroy();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld a;
    a.Net(c.net, c.kind).readyAfter = 0;
    a.Sequencer();
    NativePanel panel(a);
    a.seq->AdsIdsInit_withoutNet();  // as the bundled game starts: nothing fetched, no identifiers
    auto& host = a.w.Get<adsdk::AdNetworks>();
    auto retry = [&](int times) {
      // Guards the test's own meaning: a failure logged once proves nothing if the requests had
      // stopped. The comparison is at least, not equal, since one retry may lead to several
      // answers.
      const uint64_t delivered = host.deliveredCount();
      for (int i = 0; i < times; ++i) {
        c.retry(a);
        a.w.RunFrames(2);
      }
      EXPECT_GE(host.deliveredCount() - delivered, uint64_t(times)) << "each retry reached the network";
    };
    const std::string empty = std::string(c.failed) + "ad unit id is empty";
    const std::string noFill = std::string(c.failed) + "No fill";

    // The count of the first failure line goes 1 after six retries, 2 after a success and three
    // more, and stays 2 when the message changes; the new message then gets a single line of its
    // own.
    retry(6);
    EXPECT_EQ(a.Logged(empty), 1u);

    c.setId(a, "an-id");
    retry(1);
    EXPECT_GE(a.Logged(c.loaded), 1u);

    c.setId(a, "");  // after a load, the same failure as before is news again
    retry(3);
    EXPECT_EQ(a.Logged(empty), 2u);

    // Set before the identifier changes, because setId may itself send a request, which has to
    // meet the new failure and not succeed.
    a.Net(c.net, c.kind).failMessage = "No fill";  // and so is another failure
    c.setId(a, "another-id");
    retry(3);
    EXPECT_EQ(a.Logged(noFill), 1u);
    EXPECT_EQ(a.Logged(empty), 2u);
  }
}

TEST(Sequencer, LoadRewardedRefreshesTheFlagsAndRequestsAMissingVideo) {
  AdsWorld a;
  a.Net(NetworkId::UnityAds, "rewardedVideo").readyAfter = 1;
  Start(a);
  auto& admob = a.w.Get<adsdk::RewardBasedVideoAd>();
  // Start has already requested a video, so the count is compared against this reading.
  const int loads = admob.loadCount();
  a.seq->LoadRewarded();
  EXPECT_FALSE(adAvailable::UnityRewardLoaded.get()) << "before any show the default placement is asked";
  EXPECT_FALSE(adAvailable::AdmobRewardLoaded.get());
  EXPECT_EQ(admob.loadCount(), loads + 1) << "AdMob had nothing loaded: a new request";
  a.seq->unity->Zone = "rewardedVideo";
  a.w.RunSeconds(1.1);
  a.seq->LoadRewarded();
  EXPECT_TRUE(adAvailable::UnityRewardLoaded.get());
  // Each of the three LoadRewarded calls finds AdMob without a video and asks once, giving loads +
  // 3. UnityAds takes 1 second to be ready, which the 1.1 seconds above cover.
  a.seq->LoadRewarded();  // the Unity flag is set: only AdMob is asked again
  EXPECT_EQ(admob.loadCount(), loads + 3);
}

TEST(Sequencer, RewardsArriveOnTheFrameLoopOnlyForFinishedVideos) {
  struct Case {
    const char* name;
    std::string network;
    std::string outcome;
    bool closeEarly;
    int rewards;
  };
  const Case cases[] = {
      {"UnityAds finished", "unity", "finished", false, 1},
      {"UnityAds skipped", "unity", "skipped", false, 0},
      {"UnityAds failed", "unity", "failed", false, 0},
      {"AdMob finished", "admob", "finished", false, 1},
      {"AdMob closed early", "admob", "finished", true, 0},
      {"UnityAds closed early", "unity", "finished", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld a;
    const bool unity = c.network == "unity";
    auto& b = unity ? a.Net(NetworkId::UnityAds, "rewardedVideo") : a.Net(NetworkId::AdMob, "rewarded");
    b.readyAfter = 0;
    b.outcome = c.outcome;
    b.showSeconds = 2;
    Start(a);
    a.seq->InspectorRewardAdsInit({unity ? "UNITYADSREWARDEDVIDEO" : "ADMOBREWARDEDVIDEO"}, 3);
    const auto main = std::this_thread::get_id();
    int rewards = 0;
    bool onMain = true;
    // The handler only records; onMain stays false once any reward has arrived on another thread.
    // The check matters because the networks work on threads of their own while game code expects
    // the frame loop's.
    int token = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] {
      ++rewards;
      onMain = onMain && std::this_thread::get_id() == main;
    });
    a.seq->ShowRewardedAds(3);
    ASSERT_TRUE(a.seq->runRewarded);
    EXPECT_EQ(rewards, 0) << "showing grants nothing by itself";
    a.w.Frame();
    SceneObject* panel = nullptr;
    for (SceneObject* o : a.w.Roots())
      if (o->name().rfind("Ad panel", 0) == 0) panel = o;
    ASSERT_NE(panel, nullptr) << "a full-screen panel is shown";
    // The panel is closed before the 2 seconds are over, so the configured outcome is never
    // reached and nothing may be paid, even where it says finished.
    if (c.closeEarly) panel->Find("Close")->GetComponent<Button>()->Click();
    a.w.RunSeconds(3);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_TRUE(onMain);
    EXPECT_NE(a.w.Get<adsdk::AdNetworks>().ThreadOf(unity ? NetworkId::UnityAds : NetworkId::AdMob), main)
        << "the network works on its own thread";
    if (!unity) {
      EXPECT_EQ(a.Logged("HandlerewardedClosed event received"), 1u);
    }
    // The event is static and outlives this pass, while the handler refers to local variables by
    // reference. Left subscribed, it would write to dead variables in the next case.
    AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(token);
  }
}

// Setting the adapters up again while a rewarded video plays (a second configuration, the
// offline one after a failure) neither loses that video's reward nor pays it twice, and the new
// set-up takes effect: the next video comes from it.
TEST(Sequencer, AVideoThatFinishesPaysOnceWhateverIsStartedAgainMeanwhile) {
  struct Case {
    const char* name;
    bool unity;
    std::string again;  // "same": the same identifiers; "other": others; "offline": the stored ones
    int times;          // set-ups while the video plays
    std::string outcome;
    int rewards;
  };
  const Case cases[] = {
      {"UnityAds, same identifiers", true, "same", 1, "finished", 1},
      {"UnityAds, other identifiers", true, "other", 1, "finished", 1},
      {"UnityAds, other identifiers twice", true, "other", 2, "finished", 1},
      {"UnityAds, offline configuration", true, "offline", 1, "finished", 1},
      {"UnityAds skipped, other identifiers", true, "other", 1, "skipped", 0},
      {"AdMob, same identifiers", false, "same", 1, "finished", 1},
      {"AdMob, other identifiers", false, "other", 1, "finished", 1},
      {"AdMob, other identifiers twice", false, "other", 2, "finished", 1},
      {"AdMob, offline configuration", false, "offline", 1, "finished", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld a;
    auto& b = c.unity ? a.Net(NetworkId::UnityAds, "rewardedVideo") : a.Net(NetworkId::AdMob, "rewarded");
    b.readyAfter = 0;
    b.outcome = c.outcome;
    b.showSeconds = 2;
    Start(a);
    a.seq->InspectorRewardAdsInit({c.unity ? "UNITYADSREWARDEDVIDEO" : "ADMOBREWARDEDVIDEO"}, 3);
    int rewards = 0;
    int token = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++rewards; });
    a.seq->ShowRewardedAds(3);
    ASSERT_TRUE(a.seq->runRewarded);
    a.w.RunSeconds(1);  // on screen
    std::string expected;
    for (int n = 1; n <= c.times; ++n) {
      auto ids = Ids();
      if (c.again == "other") {
        // The first set-up gives identifiers ending in -2 and the second in -3, so every set-up
        // differs from the one before and from the plain ones used by Start.
        ids[1] = "admob-rewarded-" + std::to_string(n + 1);
        ids[5] = "unity-game-" + std::to_string(n + 1);
      }
      if (c.again == "offline") {
        // The stored keys carry the same positions as Ids(), 1 and 5, and must be written before
        // the offline set-up reads them.
        Prefs(a.w).SetText("ID_1", "admob-rewarded-stored");
        Prefs(a.w).SetText("ID_5", "unity-game-stored");
        a.seq->AdsIdsInit_withoutNet();
        expected = c.unity ? "unity-game-stored" : "admob-rewarded-stored";
      } else {
        a.seq->AdsIdsInit(ids);
        expected = c.unity ? ids[5] : ids[1];
      }
      // Keeps every set-up within the 2-second video: it has played 1 second, and two rounds of
      // 0.3 bring it to about 1.6 before the longer run below lets it finish.
      a.w.RunSeconds(0.3);
    }
    a.w.RunSeconds(3);
    EXPECT_EQ(rewards, c.rewards) << "the video on screen when the adapters started again";
    // After several set-ups the last one must be in force, so expected holds the identifier of the
    // final round.
    EXPECT_EQ(c.unity ? a.w.Get<adsdk::UnityAds>().gameId() : a.seq->admobrewarded->adID, expected);
    if (!c.unity) {
      EXPECT_EQ(a.Logged("HandlerewardedClosed event received"), 1u) << "the replaced video closes as any other";
      if (c.again == "other" && c.times == 1) {
        EXPECT_EQ(a.Logged("HandlerewardedLoaded event received"), 2u)
            << "the first video and the new identifier's; the replaced one, once closed, loads nothing more";
      }
    }
    for (int shown = 2; shown <= 3; ++shown) {
      SCOPED_TRACE("video " + std::to_string(shown) + ", from the new set-up");
      a.seq->ShowRewardedAds(3);
      EXPECT_TRUE(a.seq->runRewarded) << "a video is ready again after each show";
      a.w.RunSeconds(3);
      // The video interrupted by the set-up counts as the first, so the totals reach 2 and 3 where
      // videos pay, and stay at 0 in the skipped case.
      EXPECT_EQ(rewards, shown * c.rewards) << "and it pays once too";
    }
    int panels = 0;
    for (SceneObject* o : a.w.Roots()) panels += o->name().rfind("Ad panel", 0) == 0;
    EXPECT_EQ(panels, 0) << "no panel is left on screen";
    AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(token);
  }
}

TEST(Sequencer, AnAdmobInterstitialLogsItsLife) {
  AdsWorld a;
  a.Net(NetworkId::AdMob, "interstitial").readyAfter = 0.5;
  a.Net(NetworkId::AdMob, "interstitial").showSeconds = 1;
  Start(a);
  EXPECT_FALSE(a.seq->admob->ShowAdmob()) << "not loaded yet: asks for a load and reports false";
  a.w.RunSeconds(0.6);
  EXPECT_EQ(a.Logged("HandleInterstitialLoaded event received"), 1u);
  EXPECT_TRUE(a.seq->admob->ShowAdmob());
  a.w.RunSeconds(1.2);
  EXPECT_EQ(a.Logged("HandleInterstitialOpened event received"), 1u);
  EXPECT_EQ(a.Logged("HandleInterstitialClosed event received"), 1u);
  // The next load begins when the ad closes, about 1 second into the previous 1.2, and needs 0.5
  // seconds; this wait takes it well past that.
  a.w.RunSeconds(0.6);
  EXPECT_EQ(a.Logged("HandleInterstitialLoaded event received"), 2u) << "the closed handler loaded the next";

  AdsWorld f;
  f.Net(NetworkId::AdMob, "interstitial").failMessage = "No fill";
  Start(f);
  // No show is attempted here: the request made while starting up is enough to produce the failure
  // line.
  EXPECT_EQ(f.Logged("HandleInterstitialFailedToLoad event received with message: No fill"), 1u);
}

TEST(Sequencer, StartAppLogsItsInterstitialsLife) {
  AdsWorld a;
  a.Net(NetworkId::StartApp, "interstitial").readyAfter = 0;
  a.Net(NetworkId::StartApp, "interstitial").showSeconds = 1;
  Start(a);
  EXPECT_TRUE(a.seq->startapp->AddShowFullscreenButton());
  a.w.RunSeconds(1.5);
  for (const char* line : {"Ad loaded", "Ad shown", "Ad closed"}) EXPECT_EQ(a.Logged(line), 1u) << line;

  AdsWorld b;  // never configured: no application identifier
  b.Net(NetworkId::StartApp, "interstitial").readyAfter = 0;
  b.Sequencer();
  EXPECT_TRUE(b.seq->startapp->AddShowFullscreenButton()) << "true means requested, not shown";
  b.w.RunFrames(2);
  EXPECT_EQ(b.Logged("Error ad unit id is empty"), 1u);
}

TEST(Sequencer, AdaptersThatWereNeverStartedShowNothing) {
  AdsWorld a;
  // AdsIdsInit is deliberately not called, so the adapters have no ad objects yet. Every show must
  // answer false, and loading or destroying must cope with having nothing to work on.
  a.Sequencer();
  EXPECT_FALSE(a.seq->admob->ShowAdmob());
  EXPECT_FALSE(a.seq->admobrewarded->ShowAdmob());
  EXPECT_FALSE(a.seq->unity->Show());
  EXPECT_FALSE(a.seq->unity->ShowRewardedAd("rewardedVideo"));
  EXPECT_FALSE(a.seq->applovin->ShowInterstitial());
  a.seq->admobrewarded->Loadreward();
  EXPECT_FALSE(a.seq->admobrewarded->rewarded);
  a.seq->DestroyBannerAds();
}

TEST(Sequencer, ADuplicateRemovesItselfAndTheFirstSurvivesSceneLoads) {
  AdsWorld a;
  // Both scenes bring their own AdsManager, so every load creates a second sequencer beside the
  // surviving one.
  auto scene = [](World& w) {
    w.CreateObject("AdsManager").AddComponent<AdsSequence>();
    return true;
  };
  a.w.RegisterScene("Menu", scene);
  a.w.RegisterScene("Other", scene);
  a.w.LoadScene("Menu");
  a.w.Frame();
  a.w.Frame();
  AdsSequence* first = AdsSequence::instance.ptr();
  ASSERT_NE(first, nullptr);
  first->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, 0);
  // Moves sceneNumb[0] from its initial -1 to 0. Finding 0 after the scene loads then proves that
  // the used sequencer survived; a fresh one would show -1.
  first->ShowInterstitialAds(0);
  for (const char* next : {"Other", "Menu"}) {
    a.w.LoadScene(next);
    a.w.RunFrames(2);
    EXPECT_EQ(AdsSequence::instance.ptr(), first) << next;
    EXPECT_EQ(a.w.FindComponents<AdsSequence>().size(), 1u) << "the scene's copy went";
    EXPECT_EQ(first->sceneNumb[0], 0) << "rotation state kept";
    EXPECT_EQ(a.Logged("Start"), 1u) << "the copy never started";
  }
}

}  // namespace
}  // namespace recess
