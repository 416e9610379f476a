/*
 * Adds the ad components to the component registry under their types, in a single call that has to
 * come before loading any scene file that names one of them.
 */
#include "ads/register.h"

#include "ads/admob_native_ad.h"
#include "ads/ads_sequence.h"
#include "ads/reader.h"
#include "ads/triggers.h"

namespace recess {

void RegisterAdsComponents() {
  Components().Register<AdsSequence>();
  Components().Register<Reader>();
  Components().Register<AdmobNativeAd>();
  Components().Register<Ad>();
  Components().Register<Rewarded_ad>();
  Components().Register<ShowNativeBanner>();
  Components().Register<DestroyNativeBanner>();
  Components().Register<LoadRewarded>();
  Components().Register<adAvailable>();
  Components().Register<ChartboostInit>();
}

}  // namespace recess
