#pragma once
// XML documents through pugixml: elements, their direct children by name and their attribute
// values. An element keeps its document alive. Parsing refuses documents nested deeper than a
// limit, so nothing that walks a tree ever goes deep.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace recess::net {

class XmlElement {
 public:
  XmlElement() = default;
  explicit operator bool() const { return node_ != nullptr; }
  std::string_view name() const;
  /// The value of the attribute with exactly this name, as written (entities decoded).
  std::optional<std::string_view> Attribute(std::string_view name) const;
  /// The direct child elements named exactly `name`, in document order.
  std::vector<XmlElement> Children(std::string_view name) const;

 private:
  friend struct XmlParser;
  std::shared_ptr<pugi::xml_document> doc_;
  pugi::xml_node_struct* node_ = nullptr;
};

struct XmlResult {
  XmlElement root;    ///< the document's root element; empty on failure
  std::string error;  ///< what is wrong and where ("line L, column C"); empty on success
};

inline constexpr int kMaxXmlDepth = 256;

/// Parses `text`. A document that is not well formed (an attribute given twice in one element
/// included), has no root element, or nests elements deeper than `maxDepth` yields an error
/// and no root.
XmlResult ParseXml(std::string_view text, int maxDepth = kMaxXmlDepth);

}  // namespace recess::net
