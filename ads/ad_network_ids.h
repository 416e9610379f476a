#pragma once
// The game's identifiers with each ad network, authored on the sequencer and replaced by the
// remote ad configuration. Opaque texts in each network's own format; none is built in.

#include <string>

#include "platform/core/fields.h"

namespace recess {

struct AdNetworkIDs {
  std::string ChartboostAppID;
  std::string ChartboostAppSignature;
  std::string AdmobBannerAdUnitID;
  std::string AdmobInterstitialAdUnitID;
  std::string AdmobRewardedVideoAdUnitID;
  std::string AdmobNativeAdUnitID;
  std::string UnityadsAppID;
  std::string ApplovinID;
  std::string FacebookBannerId;
  std::string FacebookInterstitialUnitId;
  std::string FacebookRewardedUnitId;
  std::string FacebookNativeId;
  std::string StartappApplicationId;
  std::string KidozPubId;
  std::string KidozSecToken;

  void Fields(FieldVisitor& v) {
    Field(v, "ChartboostAppID", ChartboostAppID);
    Field(v, "ChartboostAppSignature", ChartboostAppSignature);
    Field(v, "AdmobBannerAdUnitID", AdmobBannerAdUnitID);
    Field(v, "AdmobInterstitialAdUnitID", AdmobInterstitialAdUnitID);
    Field(v, "AdmobRewardedVideoAdUnitID", AdmobRewardedVideoAdUnitID);
    Field(v, "AdmobNativeAdUnitID", AdmobNativeAdUnitID);
    Field(v, "UnityadsAppID", UnityadsAppID);
    Field(v, "ApplovinID", ApplovinID);
    Field(v, "FacebookBannerId", FacebookBannerId);
    Field(v, "FacebookInterstitialUnitId", FacebookInterstitialUnitId);
    Field(v, "FacebookRewardedUnitId", FacebookRewardedUnitId);
    Field(v, "FacebookNativeId", FacebookNativeId);
    Field(v, "StartappApplicationId", StartappApplicationId);
    Field(v, "KidozPubId", KidozPubId);
    Field(v, "KidozSecToken", KidozSecToken);
  }
};

}  // namespace recess
