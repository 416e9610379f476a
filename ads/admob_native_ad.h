#pragma once
// The native-ad panel: requests an AdMob native ad while active and fills its parts with it.
// Until an ad has filled it the panel shows nothing: its card (the backdrop and the close key)
// is a part too, so an ad that never loads leaves no empty box over the screen's buttons.

#include <memory>

#include "ads/failure_line.h"
#include "platform/adsdk/admob.h"
#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace recess {

class AdmobNativeAd : public ComponentOf<AdmobNativeAd> {
 public:
  static constexpr std::string_view kTypeName = "AdmobNativeAd";
  static inline ClassWide<Ref<AdmobNativeAd>> Instance{};

  Ref<Text> Heading;
  Ref<RawImage> image;
  Ref<Text> Body;
  Ref<RawImage> Logo;
  Ref<Button> CallToAction;
  Ref<SceneObject> Backing;  ///< the card behind the parts, with the close key on it; shown with the ad
  std::shared_ptr<adsdk::UnifiedNativeAd> contentAd;
  bool AdmobNativeLoaded = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void RequestNativeAd();
  void HandleNativeContentAdLoaded(std::shared_ptr<adsdk::UnifiedNativeAd> ad);
  void HandleNativeAdFailedToLoad(const std::string& message);
  /// Destroys the loaded ad and forgets it.
  void destroy();

  void VisitFields(FieldVisitor& v) override {
    Field(v, "Heading", Heading);
    Field(v, "image", image);
    Field(v, "Body", Body);
    Field(v, "Logo", Logo);
    Field(v, "CallToAction", CallToAction);
    Field(v, "Backing", Backing);
  }
  static void DescribeOps(OpTable<AdmobNativeAd>& t) {
    t.Op("destroy", &AdmobNativeAd::destroy).Op("RequestNativeAd", &AdmobNativeAd::RequestNativeAd);
  }

 private:
  void SetPartsActive(bool on, bool withTexts);
  std::unique_ptr<adsdk::AdLoader> loader_;
  FailureLine failed_;
};

}  // namespace recess
