#pragma once
// The remote ad configuration reader: once, at its first frame, fetches the XML document that
// names the networks to try per placement slot and the game's identifiers with each network,
// and applies it to the sequencer. Without a connection at start, ads stay off for the run;
// when the request fails, an offline configuration is applied instead.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/net/http.h"
#include "platform/net/xml.h"

namespace recess {

class AdsSequence;

class Reader : public ComponentOf<Reader> {
 public:
  static constexpr std::string_view kTypeName = "Reader";
  static constexpr size_t kIds = 15;
  /// The root element of the last document parsed.
  static inline ClassWide<net::XmlElement> xmlObj{};

  std::string url;
  std::vector<std::string> Adids;

  void Start() override;
  void seturl();
  void SendRequest();
  Routine WaitForRequest(std::shared_ptr<const net::HttpCall> request);
  /// Applies the document in `xmlObj`.
  void getIDs();

  /// The configured address of the document: --ads-config-url, else the server setting with
  /// "/AdsXML/" + package name + ".xml". Empty when no server is set or the package name is
  /// not one; `whyNone` then says which.
  static std::string ConfiguredUrl(World& world, std::string* whyNone = nullptr);

  /// The response (or the failure) has been dealt with.
  bool handled() const { return handled_; }

 private:
  bool handled_ = false;
  std::string whyNoUrl_;  ///< why `url` is empty, for the one line that says so
};

}  // namespace recess
