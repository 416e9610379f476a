/*
 * Decides which ad network gets to show an ad, and tells subscribers when a rewarded video has
 * finished. Awake registers one sequencer and prepares empty slots, Start creates the adapters,
 * and the configuration, remote or offline, then fills the slots' lists and starts the adapters
 * with their identifiers. Show calls walk a slot's list until an adapter reports success. The
 * reward event keeps its handlers in immutable lists swapped atomically, so it can be raised while
 * another thread subscribes; replaced lists are freed only once no reader is left.
 */
#include "ads/ads_sequence.h"

#include "ads/adapters.h"
#include "platform/core/class_state.h"
#include "platform/storage/stores.h"

namespace recess {

std::string_view NameOf(MyInterstitialAdsMediation v) {
  const int i = static_cast<int>(v);
  // A number outside the six names, such as one cast from a bad value, gives "EMPTY" and does not
  // read past the table.
  return i >= 0 && i < 6 ? kInterstitialNames[i] : std::string_view("EMPTY");
}

// --- reward event ----------------------------------------------------------------------------

RewardedVideoEvent::RewardedVideoEvent() {
  // Handlers belong to one world, so the reset for a new world clears them.
  detail::ResetHooks().push_back([this] { Clear(); });
}

RewardedVideoEvent::~RewardedVideoEvent() { Clear(); }

// Single-threaded (a new world, the end of the program).
void RewardedVideoEvent::Clear() {
  delete head_.exchange(nullptr);
  // Retired lists are no longer reachable from head_ and have to be freed through their own chain.
  for (List* r = retired_.exchange(nullptr); r;) {
    List* next = r->nextRetired;
    delete r;
    r = next;
  }
}

// Copies the current list, lets `change` edit the copy and publishes it if nobody swapped the head
// meanwhile; otherwise it starts over from the new head. `change` may therefore run several times
// and must edit only the entries it is given. Returning false from it abandons the copy and leaves
// the head as it was.
template <class F>
void RewardedVideoEvent::Update(F&& change) {
  reading_.fetch_add(1);  // `old` may not be freed while we copy it
  for (;;) {
    List* old = head_.load();
    auto next = std::make_unique<List>();
    if (old) next->entries = old->entries;
    if (!change(next->entries)) break;
    // No handlers is stored as a null head, so readers check for null and never meet an empty
    // list.
    if (next->entries.empty()) next.reset();
    // While reading_ is raised `old` cannot be freed, so its address cannot come back as a
    // different list and fool this comparison. The weak form may also fail without cause, which
    // the loop absorbs.
    if (head_.compare_exchange_weak(old, next.get())) {
      next.release();
      // Our own count has to drop before Reclaim, which would otherwise see a reader and free
      // nothing.
      reading_.fetch_sub(1);
      Retire(old);
      Reclaim();
      return;
    }
  }
  reading_.fetch_sub(1);
}

// Puts a replaced list on the chain instead of deleting it, because another thread may still be
// copying from it.
void RewardedVideoEvent::Retire(List* l) {
  if (!l) return;
  l->nextRetired = retired_.load();
  // On failure the exchange writes the current chain head into nextRetired, so the retry already
  // links to the right list.
  while (!retired_.compare_exchange_weak(l->nextRetired, l)) {
  }
}

void RewardedVideoEvent::Reclaim() {
  // With a reader active the lists simply stay on the chain until a later Update or Raise.
  if (reading_.load() != 0) return;
  List* r = retired_.exchange(nullptr);
  if (!r) return;
  // Anyone who read a list now retired started reading before it was retired, so before this
  // exchange: if nobody is reading now, nobody holds one of these.
  if (reading_.load() != 0) {
    // Someone began reading in between, so the whole taken chain goes back: its tail is linked to
    // whatever was retired meanwhile.
    List* tail = r;
    while (tail->nextRetired) tail = tail->nextRetired;
    tail->nextRetired = retired_.load();
    while (!retired_.compare_exchange_weak(tail->nextRetired, r)) {
    }
    return;
  }
  while (r) {
    List* next = r->nextRetired;
    delete r;
    r = next;
  }
}

int RewardedVideoEvent::Subscribe(Handler h) {
  // Drawn once outside Update, so a repeated attempt still registers the token that is returned.
  const int token = next_.fetch_add(1) + 1;
  Update([&](std::vector<Entry>& e) {
    e.push_back({token, h});
    return true;
  });
  return token;
}

void RewardedVideoEvent::Unsubscribe(int token) {
  // An unknown or already removed token erases nothing, so no new list is published.
  Update([&](std::vector<Entry>& e) { return std::erase_if(e, [token](const Entry& x) { return x.token == token; }) > 0; });
}

void RewardedVideoEvent::Raise() {
  std::vector<Handler> snapshot;
  reading_.fetch_add(1);
  if (List* l = head_.load())
    for (const Entry& e : l->entries) snapshot.push_back(e.handler);
  reading_.fetch_sub(1);
  Reclaim();
  // The handlers run from a copy with the count already dropped, so they may subscribe or
  // unsubscribe themselves. Such changes count from the next Raise: a handler removed by an
  // earlier one still runs this time.
  for (const Handler& h : snapshot) h();
}

size_t RewardedVideoEvent::count() {
  reading_.fetch_add(1);
  List* l = head_.load();
  size_t n = l ? l->entries.size() : 0;
  reading_.fetch_sub(1);
  return n;
}

// --- sequencer -------------------------------------------------------------------------------

void AdsSequence::DescribeOps(OpTable<AdsSequence>& t) {
  t.Op("ShowInterstitialAds", &AdsSequence::ShowInterstitialAds)
      .Op("ShowRewardedAds", &AdsSequence::ShowRewardedAds)
      .Op("ShowBannerAds", &AdsSequence::ShowBannerAds)
      .Op("DestroyBannerAds", &AdsSequence::DestroyBannerAds)
      .Op("ShowNativeAds", &AdsSequence::ShowNativeAds)
      .Op("NativeDestroy", &AdsSequence::NativeDestroy)
      .Op("LoadRewarded", &AdsSequence::LoadRewarded);
}

AdsSequence::AdsSequence() = default;
AdsSequence::~AdsSequence() = default;

void AdsSequence::Awake() {
  AdsSequence* registered = instance.ptr();
  if (!registered) {
    // The registered sequencer is marked persistent so that it survives scene changes with its
    // lists and adapters.
    instance = Ref<AdsSequence>(this);
    world().MarkPersistent(gameObject());
  } else if (registered != this) {
    world().Destroy(&gameObject());  // a later scene's copy; the registered one stays
  }
  // Its own stream, so drawing the offline lists never moves the game's rewards or spawns.
  random_.Seed(world().options().seed ^ 0xAD5AD5AD5ull);
  // The list setters refuse to work until the array has kSlots entries, so lists arriving before
  // this are dropped.
  scenesArray.assign(kSlots, AdScene{});
  for (AdScene& s : scenesArray) {
    s.interstialScene.emplace();
    s.rewardedScene.emplace();
    s.nativeAdScene.emplace();
  }
  sceneNumb.assign(10, 0);
  Sub_scene.assign(10, 0);
  if (AdmobNativepnl) AdmobNativepnl->SetActive(false);
}

void AdsSequence::Start() {
  admobBanner = std::make_unique<AdmobBanner>(world());
  admob = std::make_unique<AdmobInit>(world());
  unity = std::make_unique<UnityInit>(world());
  applovin = std::make_unique<ApplovinInit>(world(), gameObject().name());
  startapp = std::make_unique<StartAppint>(world());
  admobrewarded = std::make_unique<AdmobrewardedInit>(world());
  // -1 marks a slot as not yet used. The zeros from Awake would match slot 0 and make its first
  // call skip the first entry.
  std::fill(sceneNumb.begin(), sceneNumb.end(), -1);
  std::fill(Sub_scene.begin(), Sub_scene.end(), -1);
  world().log().Write(kTypeName, "Start");
}

// Resumes after the entry this slot tried last, then goes on to the end of the list without
// wrapping within the call. With four entries and index 1 tried last, it tries 2 and then 3; if
// both fail, the next call starts at 0.
void AdsSequence::ShowInterstitialAds(int S_no) {
  if (!ValidSlot(S_no)) return;  // outside 0-4 would read past the slots
  const auto& scene = scenesArray[static_cast<size_t>(S_no)].interstialScene;
  if (!scene || !scene->interstitialAndVideoDetails || scene->interstitialAndVideoDetails->empty()) return;
  // A copy, so a list replaced while an adapter runs cannot disturb the walk.
  const std::vector<MyInterstitialAdsMediation> L = *scene->interstitialAndVideoDetails;
  const int n = static_cast<int>(L.size());
  SneAssign = true;
  int i = 0;
  while (i < n) {
    run = false;
    // SneAssign allows this jump once per call. On a slot's first use it is taken only after entry
    // 0 has failed, where it leads to index 1, the same place the loop was going.
    if (sceneNumb[S_no] == S_no && SneAssign) {
      Sub_scene[S_no] += 1;
      // Also covers a list that has become shorter: index 3 remembered from four entries becomes
      // 4, which is past a new list of two, so it restarts at 0.
      if (Sub_scene[S_no] >= n) Sub_scene[S_no] = 0;
      i = Sub_scene[S_no];
      SneAssign = false;
    }
    k = static_cast<int>(L[static_cast<size_t>(i)]);
    sceneNumb[S_no] = S_no;
    Sub_scene[S_no] = i;
    bool shown = false;
    switch (static_cast<MyInterstitialAdsMediation>(k)) {
      case MyInterstitialAdsMediation::UNITYADS: shown = unity && unity->Show(); break;
      case MyInterstitialAdsMediation::APPLOVININTERSTITIAL: shown = applovin && applovin->ShowInterstitial(); break;
      // Success here means an ad was requested, so the walk ends even if that ad later fails to
      // load.
      case MyInterstitialAdsMediation::STARTAPPINTERSTITIAL: shown = startapp && startapp->AddShowFullscreenButton(); break;
      default: shown = admob && admob->ShowAdmob(); break;  // Facebook, Chartboost and EMPTY go to AdMob
    }
    run = shown;
    if (run) return;
    ++i;
  }
}

// Unlike the interstitials, this keeps no position: every call starts at the first entry, so the
// order of the list is the order of preference.
void AdsSequence::ShowRewardedAds(int i) {
  if (!ValidSlot(i)) return;
  const auto& scene = scenesArray[static_cast<size_t>(i)].rewardedScene;
  if (!scene || !scene->RewardedVideoDetails || scene->RewardedVideoDetails->empty()) return;
  const std::vector<MyRewardedVideoAdsMediation> R = *scene->RewardedVideoDetails;
  for (MyRewardedVideoAdsMediation v : R) {
    runRewarded = false;
    bool shown = false;
    if (v == MyRewardedVideoAdsMediation::ADMOBREWARDEDVIDEO) shown = admobrewarded && admobrewarded->ShowAdmob();
    else if (v == MyRewardedVideoAdsMediation::UNITYADSREWARDEDVIDEO)
      shown = unity && unity->ShowRewardedAd(UnityInit::kRewardedZone);
    else continue;  // Facebook and EMPTY have no adapter
    runRewarded = shown;
    if (runRewarded) return;
  }
}

void AdsSequence::ShowBannerAds(int i) {
  if (!admobBanner || (i != 0 && i != 1)) return;
  // Read from the stored identifiers and not from AdIdList; AdsIdsInit saves the banner's under
  // this key.
  const std::string id = Prefs(world()).GetText("ID_2");
  if (i == 1) admobBanner->RequestBannerLoding(id);
  else admobBanner->RequestBanner(id);
}

void AdsSequence::DestroyBannerAds() {
  if (admobBanner) admobBanner->DestroyBanner();
}

void AdsSequence::ShowNativeAds(int i) {
  // Only 1 opens the panel, and the slot's native list plays no part in it.
  if (i == 1 && AdmobNativepnl) AdmobNativepnl->SetActive(true);
}

void AdsSequence::NativeDestroy() {
  // Only deactivates the panel; no ad object is destroyed here.
  if (AdmobNativepnl && AdmobNativepnl->activeSelf()) AdmobNativepnl->SetActive(false);
}

void AdsSequence::LoadRewarded() {
  // Only networks whose flag is still false are asked.
  if (!adAvailable::UnityRewardLoaded.get() && unity) unity->Loadreward();
  if (!adAvailable::AdmobRewardLoaded.get() && admobrewarded) admobrewarded->Loadreward();
}

bool AdsSequence::IsRewardedVideoAvailable(int) const { return false; }

void AdsSequence::onRewardedVideoAdCompleted() { onRewardedVideoAdCompletedEvent.Raise(); }

// --- configuration ---------------------------------------------------------------------------

namespace {

// Exact, case-sensitive match against values 0, 1, ...; anything else stays value 0.
template <class E, size_t N>
std::vector<E> ToList(const std::vector<std::string>& names, const std::string_view (&table)[N]) {
  // The result keeps the length and order of `names`, so an unknown name still takes up a place.
  // The tables must list names in the order of the enum's values, since the index becomes the
  // value.
  std::vector<E> out(names.size(), static_cast<E>(0));
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t v = 0; v < N; ++v)
      if (names[i] == table[v]) out[i] = static_cast<E>(v);
  return out;
}

}  // namespace

std::vector<MyInterstitialAdsMediation> InterstitialListOf(const std::vector<std::string>& names) {
  return ToList<MyInterstitialAdsMediation>(names, kInterstitialNames);
}
std::vector<MyRewardedVideoAdsMediation> RewardedListOf(const std::vector<std::string>& names) {
  return ToList<MyRewardedVideoAdsMediation>(names, kRewardedNames);
}
std::vector<MyNativeAdsMediation> NativeListOf(const std::vector<std::string>& names) {
  return ToList<MyNativeAdsMediation>(names, kNativeNames);
}

void AdsSequence::InspectorInterstitialAdsInit(const std::vector<std::string>& names, int slot) {
  if (!ValidSlot(slot) || scenesArray.size() != kSlots) return;
  auto& s = scenesArray[static_cast<size_t>(slot)];
  if (!s.interstialScene) s.interstialScene.emplace();
  // The remembered position of the slot is left alone; ShowInterstitialAds wraps it if it no
  // longer fits.
  s.interstialScene->interstitialAndVideoDetails = InterstitialListOf(names);
}

void AdsSequence::InspectorRewardAdsInit(const std::vector<std::string>& names, int slot) {
  if (!ValidSlot(slot) || scenesArray.size() != kSlots) return;
  auto& s = scenesArray[static_cast<size_t>(slot)];
  if (!s.rewardedScene) s.rewardedScene.emplace();
  s.rewardedScene->RewardedVideoDetails = RewardedListOf(names);
}

void AdsSequence::InspectorNativeAdsInit(const std::vector<std::string>& names, int slot) {
  if (!ValidSlot(slot) || scenesArray.size() != kSlots) return;
  auto& s = scenesArray[static_cast<size_t>(slot)];
  if (!s.nativeAdScene) s.nativeAdScene.emplace();
  s.nativeAdScene->NativeDetails = NativeListOf(names);
}

void AdsSequence::AdsIdsInit(const std::vector<std::string>& ids) {
  // A list shorter than 15 entries gives empty texts for the rest, and these overwrite what was
  // stored before.
  auto id = [&ids](size_t n) { return n < ids.size() ? ids[n] : std::string(); };
  AdIdList.AdmobInterstitialAdUnitID = id(0);
  AdIdList.AdmobRewardedVideoAdUnitID = id(1);
  AdIdList.AdmobBannerAdUnitID = id(2);
  AdIdList.AdmobNativeAdUnitID = id(3);
  AdIdList.ApplovinID = id(4);
  AdIdList.UnityadsAppID = id(5);
  AdIdList.StartappApplicationId = id(6);
  // Stored before the adapters are started, so the identifiers are kept for AdsIdsInit_withoutNet
  // even if StartAdapters turns back.
  for (size_t n = 0; n < 15; ++n) Prefs(world()).SetText("ID_" + std::to_string(n), id(n));
  StartAdapters();
}

void AdsSequence::InspectorInterstitialAdsInit_Withoutnet() {
  if (scenesArray.size() != kSlots) return;
  for (AdScene& s : scenesArray) {
    // Every slot gets four independent draws, so a network can appear more than once in a list.
    std::vector<MyInterstitialAdsMediation> list(4);
    for (auto& v : list) {
      v = static_cast<MyInterstitialAdsMediation>(random_.Range(0, 5));  // CHARTBOOST (5) is never drawn
      world().log().Write(kTypeName, std::string(NameOf(v)));
    }
    if (!s.interstialScene) s.interstialScene.emplace();
    s.interstialScene->interstitialAndVideoDetails = std::move(list);
  }
}

void AdsSequence::InspectorRewardAdsInit_Withoutnet() {
  // Only slot 3 gets an offline list; the others keep what they had.
  InspectorRewardAdsInit({"UNITYADSREWARDEDVIDEO", "ADMOBREWARDEDVIDEO", "FACEBOOKREWARDED"}, 3);
}

void AdsSequence::InspectorNativeAdsInit_Withoutnet() { InspectorNativeAdsInit({"FacebookNative", "AdmobNative"}, 3); }

// Takes the identifiers from the last configuration that was stored, reading just the seven that
// AdsIdsInit copies into AdIdList.
void AdsSequence::AdsIdsInit_withoutNet() {
  auto& prefs = Prefs(world());
  AdIdList.AdmobInterstitialAdUnitID = prefs.GetText("ID_0");
  AdIdList.AdmobRewardedVideoAdUnitID = prefs.GetText("ID_1");
  AdIdList.AdmobBannerAdUnitID = prefs.GetText("ID_2");
  AdIdList.AdmobNativeAdUnitID = prefs.GetText("ID_3");
  AdIdList.ApplovinID = prefs.GetText("ID_4");
  AdIdList.UnityadsAppID = prefs.GetText("ID_5");
  AdIdList.StartappApplicationId = prefs.GetText("ID_6");
  StartAdapters();
}

void AdsSequence::StartAdapters() {
  // Start creates all the adapters together, so this one pointer stands for the rest.
  if (!admob) {
    world().log().Write("AdsSequence: configuration arrived before the adapters exist; not started");
    return;
  }
  admob->RequestInterstitial(AdIdList.AdmobInterstitialAdUnitID);
  // May run again when another configuration arrives: the rewarded adapter subscribes only once,
  // and the AdMob interstitial is replaced.
  admobrewarded->initialize(AdIdList.AdmobRewardedVideoAdUnitID);
  unity->initialize(AdIdList.UnityadsAppID);
  applovin->initialize(AdIdList.ApplovinID);
  world().Get<adsdk::StartApp>().SetApplicationId(AdIdList.StartappApplicationId);
  startapp->LoadInterstitial();
}

// --- availability button ---------------------------------------------------------------------

void adAvailable::Update() {
  AdsSequence* seq = AdsSequence::instance.ptr();
  // Without a sequencer or a connection the button keeps its last state; it is not switched off.
  if (!seq || seq->NoInternet) return;
  auto* button = GetComponent<Button>();
  if (!button) return;
  // One ready network is enough to enable the button.
  button->SetInteractable(UnityRewardLoaded.get() || AdmobRewardLoaded.get() || FbRewardLoaded.get());
}

}  // namespace recess
