// The remote ad configuration: bytes in, through the XML reader and the document applier,
// mediation lists and identifiers out. Nothing may crash, hang or grow without bound.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ads/ads_document.h"
#include "ads/ads_sequence.h"

namespace {

class Recorder : public recess::AdsDocumentSink {
 public:
  void InterstitialList(const std::vector<std::string>& n, int) override { total += recess::InterstitialListOf(n).size(); }
  void RewardedList(const std::vector<std::string>& n, int) override { total += recess::RewardedListOf(n).size(); }
  void NativeList(const std::vector<std::string>& n, int) override { total += recess::NativeListOf(n).size(); }
  void Ids(const std::vector<std::string>& ids) override {
    for (const auto& id : ids) total += id.size();
  }
  void Problem(const std::string& line) override { total += line.size(); }
  size_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;  // the HTTP client never hands on more
  auto doc = recess::net::ParseXml(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc.root) return 0;
  std::vector<std::string> adids(15);
  Recorder r;
  recess::ApplyAdsDocument(doc.root, adids, r);
  return 0;
}
