/*
 * Forwards button clicks, enabling and disabling, and a timer to the sequencer. The sequencer is
 * looked up at every event, and without one the event does nothing. The button components share
 * Listen and StopListening, paired through OnEnable and OnDisable.
 */
#include "ads/triggers.h"

#include "ads/ads_sequence.h"

namespace recess {
namespace {
AdsSequence* Sequencer() { return AdsSequence::instance.ptr(); }
}  // namespace

void ButtonTrigger::Listen(Component& self, std::function<void()> onClick) {
  // Only one button and token are remembered, so an earlier listener is removed first; otherwise
  // it could no longer be unregistered.
  StopListening(self);
  Button* b = self.GetComponent<Button>();
  if (!b) return;
  button_ = Ref<Button>(b);
  token_ = b->AddListener(std::move(onClick));
}

void ButtonTrigger::StopListening(Component&) {
  // Only this component's own listener: the button's other run-time listeners stay.
  if (Button* b = button_.get()) b->RemoveListener(token_);
  button_.reset();
  token_ = 0;
}

// --- Ad --------------------------------------------------------------------------------------

void Ad::OnEnable() {
  // The handler holds a Ref instead of a bare this, so a click that finds the component gone is
  // ignored.
  Listen(*this, [r = Ref<Ad>(this)] {
    if (Ad* a = r.get()) a->OnButtonClick();
  });
}
void Ad::OnDisable() { StopListening(*this); }
void Ad::OnButtonClick() {
  AdsSequence* seq = Sequencer();
  if (seq && !seq->NoInternet) seq->ShowInterstitialAds(argu);
}

// --- Rewarded_ad -----------------------------------------------------------------------------

void Rewarded_ad::OnEnable() {
  Listen(*this, [r = Ref<Rewarded_ad>(this)] {
    if (Rewarded_ad* a = r.get()) a->OnButtonClick();
  });
}
void Rewarded_ad::OnDisable() { StopListening(*this); }
void Rewarded_ad::OnButtonClick() {
  if (AdsSequence* seq = Sequencer()) seq->ShowRewardedAds(argu);
}

// --- ShowNativeBanner ------------------------------------------------------------------------

void ShowNativeBanner::OnEnable() {
  if (AdsSequence* seq = Sequencer()) {
    seq->ShowBannerAds(BanerArgue);
    // The native slot is fixed at 1, whatever BanerArgue selects for the banner.
    seq->ShowNativeAds(1);
  }
}
void ShowNativeBanner::OnDisable() {
  if (AdsSequence* seq = Sequencer()) {
    seq->DestroyBannerAds();
    seq->NativeDestroy();
  }
}

// --- DestroyNativeBanner ---------------------------------------------------------------------

void DestroyNativeBanner::OnEnable() {
  Listen(*this, [r = Ref<DestroyNativeBanner>(this)] {
    if (DestroyNativeBanner* a = r.get()) a->OnButtonClick();
  });
}
void DestroyNativeBanner::OnDisable() { StopListening(*this); }
void DestroyNativeBanner::OnButtonClick() {
  if (AdsSequence* seq = Sequencer()) {
    seq->DestroyBannerAds();
    seq->NativeDestroy();
  }
}

// --- LoadRewarded ----------------------------------------------------------------------------

void LoadRewarded::Start() { interval = 5; }

void LoadRewarded::Update() {
  // Crossing zero only ends the countdown: 0.01 less a 0.03 s frame leaves -0.02, and the next
  // Update resets to 5 and asks.
  if (interval > 0) {
    ConvertTimer();
    return;
  }
  // Reset before the checks, so a missing sequencer or connection also waits another 5 s.
  interval = 5;
  AdsSequence* seq = Sequencer();
  if (seq && !seq->NoInternet) seq->LoadRewarded();
}

void LoadRewarded::ConvertTimer() { interval -= world().time().deltaTime(); }

}  // namespace recess
