#include "ads/reader.h"

#include "ads/ads_sequence.h"
#include "platform/net/reachability.h"
#include "ui/game_settings.h"

namespace recess {
namespace {

// Every piece between commas, empty ones included: "a,,b," gives "a", "", "b", "".
std::vector<std::string> SplitAtCommas(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    out.emplace_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

constexpr const char* kIdAttributes[13] = {
    "AdmobInterstitialAdUnitID", "AdmobRewardedVideoAdUnitID", "AdmobBannerAdUnitID", "AdmobNativeAdUnitID",
    "ApplovinID",                "UnityadsAppID",              "StartappApplicationId", "FacebookInterstitialUnitId",
    "FacebookRewardedUnitId",    "FacebookNativeId",           "FacebookBannerId",      "ChartboostAppID",
    "ChartboostAppSignature"};

}  // namespace

std::string Reader::ConfiguredUrl(World& world) {
  auto& p = world.Get<GameConfig>().platform();
  if (!p.adsConfigUrl.empty()) return p.adsConfigUrl;
  if (p.adsConfigServer.empty()) return "";
  if (!IsPackageName(p.applicationId)) {
    world.log().Write("Reader: application identifier \"" + p.applicationId +
                      "\" is not a package name; no ad configuration request");
    return "";
  }
  return p.adsConfigServer + "/AdsXML/" + p.applicationId + ".xml";
}

void Reader::Start() {
  seturl();
  Adids.assign(kIds, std::string());
}

void Reader::seturl() {
  url = ConfiguredUrl(world());
  AdsSequence* seq = AdsSequence::instance.get().get();
  const auto reach = world().Get<net::Network>().reachability();
  if (reach == net::NetworkReachability::ReachableViaLocalAreaNetwork ||
      reach == net::NetworkReachability::ReachableViaCarrierDataNetwork) {
    SendRequest();
    if (seq) seq->NoInternet = false;
  } else {
    world().log().Write("Internet Not Available...");
    if (seq) seq->NoInternet = true;
  }
}

void Reader::SendRequest() {
  std::shared_ptr<const net::HttpRequest> request;
  if (url.empty()) {
    // No server configured: the failure path, without any traffic.
    world().log().Write("Reader: no ad configuration server is set");
    request = net::HttpRequest::Failed("", "no ad configuration server is set");
  } else {
    request = world().Get<net::HttpClient>().Get(url);
  }
  StartRoutine(WaitForRequest(std::move(request)));
}

Routine Reader::WaitForRequest(std::shared_ptr<const net::HttpRequest> request) {
  // The parameter keeps the request alive for the whole routine; the predicate only looks.
  const net::HttpRequest* pending = request.get();
  co_await Until([pending] { return pending->done(); });
  handled_ = true;
  AdsSequence* seq = AdsSequence::instance.get().get();
  if (request->failed()) {
    world().log().Write("Error");
    if (!request->url().empty()) world().log().Write("Reader: " + request->url() + ": " + request->error());
    if (!seq) co_return;
    seq->InspectorInterstitialAdsInit_Withoutnet();
    seq->InspectorRewardAdsInit_Withoutnet();
    seq->InspectorNativeAdsInit_Withoutnet();
    seq->AdsIdsInit_withoutNet();
    co_return;
  }
  net::XmlResult doc = net::ParseXml(request->body());
  if (!doc.error.empty()) {
    world().log().Write("Reader: the ad configuration from " + request->url() + " is not usable: " + doc.error);
    co_return;
  }
  xmlObj = doc.root;
  getIDs();
}

void Reader::getIDs() {
  AdsSequence* seq = AdsSequence::instance.get().get();
  const net::XmlElement root = xmlObj.get();
  if (!seq || !root) return;
  if (Adids.size() != kIds) Adids.assign(kIds, std::string());
  auto all = root.Children("IDs");
  if (all.empty()) {
    world().log().Write("Reader: the ad configuration has no IDs element under its root; nothing applied");
    return;
  }
  for (const net::XmlElement& ids : all)
    if (!ApplyIds(ids, *seq)) return;
}

bool Reader::ApplyIds(const net::XmlElement& ids, AdsSequence& seq) {
  auto attribute = [&](const char* name) -> std::optional<std::string_view> {
    auto v = ids.Attribute(name);
    if (!v) world().log().Write(std::string("Reader: the IDs element lacks the attribute \"") + name + "\"; stopped");
    return v;
  };
  struct ListAttr {
    const char* name;
    int kind;  // 0 interstitial, 1 rewarded, 2 native
    int slot;
  };
  static constexpr ListAttr kLists[] = {{"MainMenu", 0, 0},      {"OnSuccess", 0, 1}, {"OnFailure", 0, 2},
                                        {"LoadingScene1", 0, 4}, {"onReward", 1, 3},  {"onNative", 2, 3}};
  for (const ListAttr& l : kLists) {
    auto v = attribute(l.name);
    if (!v) return false;
    auto pieces = SplitAtCommas(*v);
    if (l.kind == 0) seq.InspectorInterstitialAdsInit(pieces, l.slot);
    else if (l.kind == 1) seq.InspectorRewardAdsInit(pieces, l.slot);
    else seq.InspectorNativeAdsInit(pieces, l.slot);
  }
  for (size_t n = 0; n < 13; ++n) {
    auto v = attribute(kIdAttributes[n]);
    if (!v) return false;
    Adids[n] = std::string(*v);
  }
  seq.AdsIdsInit(Adids);
  return true;
}

}  // namespace recess
