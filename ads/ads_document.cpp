/*
 * Turns the parsed ad configuration into calls on a sink. For each IDs element the six lists go
 * out one by one as they are read, while the thirteen identifiers go out together and only when
 * all are present. An element that fails midway may therefore already have delivered lists.
 */
#include "ads/ads_document.h"

#include <optional>

namespace recess {
namespace {

// The order is a contract: position n fills adids[n], and AdsSequence::AdsIdsInit reads entries 0
// to 6 by number and stores each as ID_n. Moving a name would give a network another's identifier.
constexpr const char* kIdAttributes[13] = {
    "AdmobInterstitialAdUnitID", "AdmobRewardedVideoAdUnitID", "AdmobBannerAdUnitID", "AdmobNativeAdUnitID",
    "ApplovinID",                "UnityadsAppID",              "StartappApplicationId", "FacebookInterstitialUnitId",
    "FacebookRewardedUnitId",    "FacebookNativeId",           "FacebookBannerId",      "ChartboostAppID",
    "ChartboostAppSignature"};

enum class Kind { Interstitial, Rewarded, Native };
struct ListAttr {
  const char* name;
  Kind kind;
  int slot;
};
constexpr ListAttr kLists[] = {{"MainMenu", Kind::Interstitial, 0},      {"OnSuccess", Kind::Interstitial, 1},
                               {"OnFailure", Kind::Interstitial, 2},     {"LoadingScene1", Kind::Interstitial, 4},
                               {"onReward", Kind::Rewarded, 3},          {"onNative", Kind::Native, 3}};

bool ApplyIds(const net::XmlElement& ids, std::vector<std::string>& adids, AdsDocumentSink& sink) {
  auto attribute = [&](const char* name) -> std::optional<std::string_view> {
    auto v = ids.Attribute(name);
    if (!v) sink.Problem(std::string("Reader: the IDs element lacks the attribute \"") + name + "\"; stopped");
    return v;
  };
  for (const ListAttr& l : kLists) {
    auto v = attribute(l.name);
    if (!v) return false;
    auto pieces = SplitAtCommas(*v);
    switch (l.kind) {
      case Kind::Interstitial: sink.InterstitialList(pieces, l.slot); break;
      case Kind::Rewarded: sink.RewardedList(pieces, l.slot); break;
      case Kind::Native: sink.NativeList(pieces, l.slot); break;
    }
  }
  for (size_t n = 0; n < 13; ++n) {
    auto v = attribute(kIdAttributes[n]);
    if (!v) return false;
    adids[n] = std::string(*v);  // used as written: no trimming
  }
  sink.Ids(adids);
  return true;
}

}  // namespace

std::vector<std::string> SplitAtCommas(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    // For "a,,b," start takes the values 0, 2, 3 and 5; the last equals the length, which substr
    // allows, and gives the closing empty piece. An empty text gives one empty piece.
    out.emplace_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

bool ApplyAdsDocument(const net::XmlElement& root, std::vector<std::string>& adids, AdsDocumentSink& sink) {
  if (adids.size() != 15) adids.assign(15, std::string());
  auto all = root.Children("IDs");
  if (all.empty()) {
    sink.Problem("Reader: the ad configuration has no IDs element under its root; nothing applied");
    return false;
  }
  // A later complete element replaces the identifiers of an earlier one, and the first incomplete
  // one ends the whole reading.
  for (const net::XmlElement& ids : all)
    if (!ApplyIds(ids, adids, sink)) return false;
  return true;
}

}  // namespace recess
