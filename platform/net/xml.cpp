/*
 * Parses text with pugixml into XmlElement handles, which pair a raw node pointer with shared
 * ownership of the document. ParseXml loads the text, then checks nesting, repeated attributes and
 * the number of roots, and returns at the first failure with a message and an empty root. The
 * lookups afterwards read the shared tree and return nothing for an empty handle.
 */
#include "platform/net/xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace recess::net {

struct XmlParser {
  static XmlElement Wrap(const std::shared_ptr<pugi::xml_document>& doc, pugi::xml_node n) {
    XmlElement e;
    e.doc_ = doc;
    // The raw pointer is valid only while the document lives, so both fields are set together.
    e.node_ = n.internal_object();
    return e;
  }
};

namespace {

std::string Where(std::string_view text, ptrdiff_t offset) {
  offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
  int line = 1, column = 1;
  for (ptrdiff_t i = 0; i < offset; ++i) {
    if (text[static_cast<size_t>(i)] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Deepest element nesting, walked through parent links: no recursion, whatever the input.
int Depth(pugi::xml_node root) {
  int depth = 0, deepest = 0;
  pugi::xml_node n = root.first_child();
  while (n && n != root) {
    // Text nodes share the walk but don't count. In <a><b>x</b></a>, a gives 1, b gives 2 and x
    // leaves it at 2.
    if (n.type() == pugi::node_element) deepest = std::max(deepest, depth + 1);
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    // Climbs until some ancestor has a next sibling; reaching root ends the outer loop.
    while (n && n != root && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n && n != root) n = n.next_sibling();
  }
  return deepest;
}

// The first element, in document order, that carries an attribute name twice (not well-formed
// XML, which the parser does not check), and that name. Walked like Depth; each element's
// names sorted, so an element with thousands of attributes costs no more than reading them.
struct Duplicate {
  pugi::xml_node element;
  std::string_view name;
};
std::optional<Duplicate> FirstDuplicateAttribute(pugi::xml_node root) {
  std::vector<std::string_view> names;
  pugi::xml_node n = root.first_child();
  while (n && n != root) {
    if (n.type() == pugi::node_element && n.first_attribute() && n.first_attribute().next_attribute()) {
      names.clear();
      for (pugi::xml_attribute a : n.attributes()) names.emplace_back(a.name());
      std::sort(names.begin(), names.end());
      // Sorting puts equal names side by side. With several repeated names the smallest is
      // reported: b b a a yields a.
      if (auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end())
        return Duplicate{n, *twice};
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != root && !n.next_sibling()) n = n.parent();
    if (n && n != root) n = n.next_sibling();
  }
  return std::nullopt;
}

}  // namespace

std::string_view XmlElement::name() const { return node_ ? pugi::xml_node(node_).name() : ""; }

std::optional<std::string_view> XmlElement::Attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  for (pugi::xml_attribute a : pugi::xml_node(node_).attributes())
    if (name == a.name()) return std::string_view(a.value());
  return std::nullopt;
}

std::vector<XmlElement> XmlElement::Children(std::string_view name) const {
  std::vector<XmlElement> out;
  if (!node_) return out;
  for (pugi::xml_node c : pugi::xml_node(node_).children())
    if (c.type() == pugi::node_element && name == c.name()) out.push_back(XmlParser::Wrap(doc_, c));
  return out;
}

XmlResult ParseXml(std::string_view text, int maxDepth) {
  XmlResult out;
  auto doc = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    out.error = std::string(r.description()) + " at " + Where(text, r.offset);
    return out;
  }
  // Nesting of exactly maxDepth passes.
  if (Depth(*doc) > maxDepth) {
    out.error = "elements nested deeper than " + std::to_string(maxDepth);
    return out;
  }
  if (auto d = FirstDuplicateAttribute(*doc)) {
    out.error = "attribute \"" + std::string(d->name) + "\" given twice in element \"" + d->element.name() + "\" at " +
                Where(text, d->element.offset_debug());
    return out;
  }
  pugi::xml_node root = doc->document_element();
  if (!root) {
    out.error = "no root element";
    return out;
  }
  // document_element returns the first element child, so a second root can only be among its later
  // siblings.
  for (pugi::xml_node n = root.next_sibling(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element) {
      out.error = "more than one root element";
      return out;
    }
  out.root = XmlParser::Wrap(doc, root);
  return out;
}

}  // namespace recess::net
