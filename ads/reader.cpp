/*
 * Turns an XML answer, or a failed request, into calls on the live sequencer. Start leads through
 * seturl and SendRequest to WaitForRequest, a routine that resumes once the call is answered. A
 * parsed document then passes through the class-wide xmlObj to getIDs, which hands it to
 * ApplyAdsDocument with a SequencerSink as destination. A failed call, including the one made up
 * for an empty address, applies the sequencer's offline lists instead.
 */
#include "ads/reader.h"

#include "ads/ads_document.h"
#include "ads/ads_sequence.h"
#include "platform/net/reachability.h"
#include "platform/settings/game_settings.h"

namespace recess {
namespace {

// The sequencer as the document's destination.
class SequencerSink : public AdsDocumentSink {
 public:
  SequencerSink(AdsSequence& seq, Log& log) : seq_(seq), log_(log) {}
  void InterstitialList(const std::vector<std::string>& n, int slot) override { seq_.InspectorInterstitialAdsInit(n, slot); }
  void RewardedList(const std::vector<std::string>& n, int slot) override { seq_.InspectorRewardAdsInit(n, slot); }
  void NativeList(const std::vector<std::string>& n, int slot) override { seq_.InspectorNativeAdsInit(n, slot); }
  void Ids(const std::vector<std::string>& ids) override { seq_.AdsIdsInit(ids); }
  void Problem(const std::string& line) override { log_.Write(line); }

 private:
  AdsSequence& seq_;
  Log& log_;
};

}  // namespace

std::string Reader::ConfiguredUrl(World& world, std::string* whyNone) {
  auto& p = world.Get<GameConfig>().platform();
  auto none = [whyNone](std::string why) {
    if (whyNone) *whyNone = std::move(why);
    return std::string();
  };
  // A full address wins outright: neither the server nor the package name is checked, and whyNone
  // is left untouched.
  if (!p.adsConfigUrl.empty()) return p.adsConfigUrl;
  if (p.adsConfigServer.empty()) return none("no ad configuration server is set");
  if (!IsPackageName(p.applicationId))
    return none("a server is set, but the application identifier \"" + p.applicationId +
                "\" is not a package name; no ad configuration request");
  // With server S and identifier com.example.game this gives S/AdsXML/com.example.game.xml; a
  // slash at the end of S would be doubled.
  return p.adsConfigServer + "/AdsXML/" + p.applicationId + ".xml";
}

void Reader::Start() {
  seturl();
  Adids.assign(kIds, std::string());
}

void Reader::seturl() {
  url = ConfiguredUrl(world(), &whyNoUrl_);
  AdsSequence* seq = AdsSequence::instance.ptr();
  const auto reach = world().Get<net::Network>().reachability();
  if (reach == net::NetworkReachability::ReachableViaLocalAreaNetwork ||
      reach == net::NetworkReachability::ReachableViaCarrierDataNetwork) {
    SendRequest();
    if (seq) seq->NoInternet = false;
  } else {
    // No routine starts on this path, so handled() stays false and not even the offline lists are
    // applied.
    world().log().Write(kTypeName, "Internet Not Available...");
    if (seq) seq->NoInternet = true;
  }
}

void Reader::SendRequest() {
  std::shared_ptr<const net::HttpCall> request;
  if (url.empty()) {
    // No address: the failure path, without any traffic, and one line that says why.
    world().log().Write("Reader: " + whyNoUrl_);
    request = net::HttpCall::Failed("", whyNoUrl_);
  } else {
    request = world().Get<net::HttpClient>().Ask(url);
  }
  StartRoutine(WaitForRequest(std::move(request)));
}

Routine Reader::WaitForRequest(std::shared_ptr<const net::HttpCall> request) {
  // The parameter keeps the request alive for the whole routine; the predicate only looks.
  const net::HttpCall* pending = request.get();
  co_await Until([pending] { return pending->answered(); });
  handled_ = true;
  // Looked up after the wait, since the sequencer may have changed while the routine was
  // suspended.
  AdsSequence* seq = AdsSequence::instance.ptr();
  const net::HttpAnswer& answer = request->answer();
  if (answer.failed()) {
    world().log().Write(kTypeName, "Error");
    // A call made without an address has an empty one here, and SendRequest has already logged its
    // reason.
    if (!answer.url.empty()) world().log().Write("Reader: " + answer.url + ": " + answer.error);
    if (!seq) co_return;
    seq->InspectorInterstitialAdsInit_Withoutnet();
    seq->InspectorRewardAdsInit_Withoutnet();
    seq->InspectorNativeAdsInit_Withoutnet();
    seq->AdsIdsInit_withoutNet();
    co_return;
  }
  net::XmlResult doc = net::ParseXml(answer.body);
  if (!doc.error.empty()) {
    world().log().Write("Reader: the ad configuration from " + answer.url + " is not usable: " + doc.error);
    // An answer that does not parse changes nothing: xmlObj keeps its earlier root and the offline
    // lists are not applied, though handled() is already true.
    co_return;
  }
  xmlObj = doc.root;
  getIDs();
}

void Reader::getIDs() {
  AdsSequence* seq = AdsSequence::instance.ptr();
  const net::XmlElement root = xmlObj.get();
  if (!seq || !root) return;
  // The sink only borrows the sequencer and the log, so it must not outlive this call.
  SequencerSink sink(*seq, world().log());
  ApplyAdsDocument(root, Adids, sink);
}

}  // namespace recess
