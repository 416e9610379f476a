#pragma once
// Applying the remote ad configuration document: each "IDs" element directly under the root,
// in document order, gives six mediation lists and thirteen identifiers. Reading stops at the
// first missing attribute; what was handed on before it stays handed on.

#include <string>
#include <vector>

#include "platform/net/xml.h"

namespace recess {

/// Where the document's parts go (the sequencer, or a test or fuzzer that records them).
class AdsDocumentSink {
 public:
  virtual ~AdsDocumentSink() = default;
  virtual void InterstitialList(const std::vector<std::string>& names, int slot) = 0;
  virtual void RewardedList(const std::vector<std::string>& names, int slot) = 0;
  virtual void NativeList(const std::vector<std::string>& names, int slot) = 0;
  /// The 15-entry identifier list of one complete "IDs" element.
  virtual void Ids(const std::vector<std::string>& ids) = 0;
  /// One log line about what stopped the reading.
  virtual void Problem(const std::string& line) = 0;
};

/// Every piece between commas, empty ones included: "a,,b," gives "a", "", "b", "".
std::vector<std::string> SplitAtCommas(std::string_view s);

/// Applies the document under `root` into `sink`, filling entries 0 to 12 of `adids` (which
/// must have 15 entries). Returns false when an element lacked an attribute or no "IDs"
/// element sits directly under the root.
bool ApplyAdsDocument(const net::XmlElement& root, std::vector<std::string>& adids, AdsDocumentSink& sink);

}  // namespace recess
