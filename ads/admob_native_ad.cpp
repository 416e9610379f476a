/*
 * Fills a panel with an AdMob native ad, in two steps joined by contentAd and AdmobNativeLoaded. A
 * request made on enabling or disabling the panel ends in a handler that merely stores the ad and
 * raises the flag; Update then lowers the flag, fills the widgets and shows them. The unit
 * identifier comes from the registered AdsSequence, so without one no request is made.
 */
#include "ads/admob_native_ad.h"

#include "ads/ads_sequence.h"

namespace recess {

namespace {
// A part that is not set is skipped, so a panel may lack some of them.
template <class T>
void ShowPart(const Ref<T>& part, bool on) {
  if (T* p = part.get()) p->gameObject().SetActive(on);
}
}  // namespace

void AdmobNativeAd::SetPartsActive(bool on, bool withTexts) {
  if (SceneObject* card = Backing.get()) card->SetActive(on);
  ShowPart(Logo, on);
  ShowPart(image, on);
  ShowPart(CallToAction, on);
  // Awake passes false and so leaves Heading and Body as the scene has them; OnDisable hides them
  // too.
  if (withTexts) {
    ShowPart(Heading, on);
    ShowPart(Body, on);
  }
}

void AdmobNativeAd::Awake() {
  // The first panel to wake stays registered; later ones leave Instance alone.
  if (!Instance.get()) Instance = Ref<AdmobNativeAd>(this);
  SetPartsActive(false, false);
}

void AdmobNativeAd::OnEnable() { RequestNativeAd(); }

void AdmobNativeAd::OnDisable() {
  SetPartsActive(false, true);
  RequestNativeAd();  // so the next activation usually has an ad at once
}

void AdmobNativeAd::RequestNativeAd() {
  // A raised flag means an ad is waiting to be displayed, so it is kept and no other is requested.
  // Once Update has lowered the flag, requests go out again.
  if (AdmobNativeLoaded) return;
  AdsSequence* seq = AdsSequence::instance.ptr();
  if (!seq) return;
  // Replaces the earlier loader, so only the latest request is kept.
  loader_ = std::make_unique<adsdk::AdLoader>(world(), seq->AdIdList.AdmobNativeAdUnitID);
  loader_->ForUnifiedNativeAd();
  loader_->OnUnifiedNativeAdLoaded.Subscribe(
      [this](std::shared_ptr<adsdk::UnifiedNativeAd> ad) { HandleNativeContentAdLoaded(std::move(ad)); });
  loader_->OnAdFailedToLoad.Subscribe([this](const std::string& m) { HandleNativeAdFailedToLoad(m); });
  loader_->LoadAd({});
}

void AdmobNativeAd::HandleNativeContentAdLoaded(std::shared_ptr<adsdk::UnifiedNativeAd> ad) {
  failed_.Succeeded();
  world().log().Write(kTypeName, "Admob Native ad loaded.");
  // No widget is touched here: an ad that arrives while the panel is hidden waits for the next
  // Update.
  contentAd = std::move(ad);
  AdmobNativeLoaded = true;
}

void AdmobNativeAd::HandleNativeAdFailedToLoad(const std::string& message) {
  failed_.Failed(world().log(), kTypeName, "Admob Native ad failed to load: ", message);
}

void AdmobNativeAd::Update() {
  if (!AdmobNativeLoaded || !contentAd) return;
  // Lowered first so that one ad fills the panel once and not on every frame.
  AdmobNativeLoaded = false;
  if (Heading) Heading->SetText(contentAd->GetHeadlineText());
  if (Logo) Logo->texture = contentAd->GetIconTexture();
  auto images = contentAd->GetImageTextures();
  // Only the first image is used; with none, the old texture stays.
  if (!images.empty() && image) image->texture = images.front();
  if (Body) Body->SetText(contentAd->GetBodyText());
  if (SceneObject* card = Backing.get()) card->SetActive(true);
  ShowPart(Logo, true);
  ShowPart(image, true);
  ShowPart(CallToAction, true);
  ShowPart(Heading, true);
  ShowPart(Body, true);
  SceneObject* cta = CallToAction ? &CallToAction->gameObject() : nullptr;
  contentAd->RegisterCallToActionGameObject(cta);
  if (cta)
    if (Text* label = cta->GetComponentInChildren<Text>(true)) label->SetText(contentAd->GetCallToActionText());
  if (!contentAd->RegisterCallToActionGameObject(cta)) world().log().Write(kTypeName, "Handle failure to register ad asset");
}

void AdmobNativeAd::destroy() {
  // Logged before the null check, so a call without an ad leaves a line too. The parts are not
  // hidden here; OnDisable does that.
  world().log().Write(kTypeName, "content ad " + (contentAd ? contentAd->ToString() : std::string("null")));
  if (!contentAd) return;
  contentAd->Destroy();
  // Forget it: the next frame must not fill the panel from a destroyed ad.
  contentAd.reset();
  AdmobNativeLoaded = false;
}

}  // namespace recess
