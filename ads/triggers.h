#pragma once
// Scene components through which screens ask the sequencer for ads: buttons for an
// interstitial, a rewarded video and removing the banner; the banner and native panel tied to
// an object's active period; the rewarded preload timer.

#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace recess {

/// A button's click listener added while enabled and removed (only this one) while disabled.
class ButtonTrigger {
 protected:
  void Listen(Component& self, std::function<void()> onClick);
  void StopListening(Component& self);

 private:
  Ref<Button> button_;
  int token_ = 0;
};

/// Shows an interstitial of slot `argu` when its button is clicked, if ads are on.
class Ad : public ComponentOf<Ad>, ButtonTrigger {
 public:
  static constexpr std::string_view kTypeName = "Ad";
  int argu = 0;
  void OnEnable() override;
  void OnDisable() override;
  void OnButtonClick();
  void VisitFields(FieldVisitor& v) override { Field(v, "argu", argu); }
  static void DescribeOps(OpTable<Ad>& t) { t.Op("OnButtonClick", &Ad::OnButtonClick); }
};

/// Shows a rewarded video of slot `argu` when its button is clicked.
class Rewarded_ad : public ComponentOf<Rewarded_ad>, ButtonTrigger {
 public:
  static constexpr std::string_view kTypeName = "Rewarded_ad";
  int argu = 3;
  void OnEnable() override;
  void OnDisable() override;
  void OnButtonClick();
  void VisitFields(FieldVisitor& v) override { Field(v, "argu", argu); }
  static void DescribeOps(OpTable<Rewarded_ad>& t) { t.Op("OnButtonClick", &Rewarded_ad::OnButtonClick); }
};

/// Shows a banner of style `BanerArgue` and the native panel while active.
class ShowNativeBanner : public ComponentOf<ShowNativeBanner> {
 public:
  static constexpr std::string_view kTypeName = "ShowNativeBanner";
  int BanerArgue = 0;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override { Field(v, "BanerArgue", BanerArgue); }
};

/// Removes the banner and the native panel when its button is clicked.
class DestroyNativeBanner : public ComponentOf<DestroyNativeBanner>, ButtonTrigger {
 public:
  static constexpr std::string_view kTypeName = "DestroyNativeBanner";
  void OnEnable() override;
  void OnDisable() override;
  void OnButtonClick();
  static void DescribeOps(OpTable<DestroyNativeBanner>& t) {
    t.Op("OnButtonClick", &DestroyNativeBanner::OnButtonClick);
  }
};

/// Asks the sequencer to preload rewarded videos every 5 seconds of game time.
class LoadRewarded : public ComponentOf<LoadRewarded> {
 public:
  static constexpr std::string_view kTypeName = "LoadRewarded";
  float interval = 10;
  void Start() override;
  void Update() override;
  /// The countdown of one frame: the last frame's game time off `interval`.
  void ConvertTimer();
  void VisitFields(FieldVisitor& v) override { Field(v, "interval", interval); }
};

/// No behaviour; kept so scenes that carry it load.
class ChartboostInit : public ComponentOf<ChartboostInit> {
 public:
  static constexpr std::string_view kTypeName = "ChartboostInit";
};

}  // namespace recess
