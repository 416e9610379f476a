/*
 * Checks the XML reader's exact name matching, attribute decoding, error reports, nesting limit
 * and element lifetime by parsing short literal documents and looking at the returned root and
 * error.
 */
#include <gtest/gtest.h>

#include "platform/net/xml.h"

namespace recess {
namespace {

// Nested(2) gives "<a><a></a></a>", so depth counts the root element too.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

TEST(Xml, DirectChildrenByExactNameAndAttributesAsWritten) {
  auto r = net::ParseXml(R"(<Root><IDs A=" x, y " b="&amp;"/><ids A="no"/><Other><IDs A="deep"/></Other><IDs A="2"/></Root>)");
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.root.name(), "Root");
  // Only the first and last children match: "ids" differs in case, and the one under Other is a
  // grandchild.
  auto ids = r.root.Children("IDs");
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].Attribute("A"), " x, y ");
  EXPECT_EQ(ids[0].Attribute("b"), "&");
  EXPECT_FALSE(ids[0].Attribute("a").has_value()) << "attribute names are case-sensitive";
  EXPECT_EQ(ids[1].Attribute("A"), "2");
}

TEST(Xml, BrokenDocumentsSayWhere) {
  const char* docs[] = {"", "<a>", "<a><b></a>", "plain text", "<a x=\"1></a>", "<a></a><b></b>"};
  for (const char* d : docs) {
    SCOPED_TRACE(d);
    auto r = net::ParseXml(d);
    EXPECT_FALSE(r.root);
    EXPECT_FALSE(r.error.empty());
  }
  auto r = net::ParseXml("<a>\n<b>\n</a>");
  // The mismatch shows only at the closing tag, which is on the third line.
  EXPECT_NE(r.error.find("line 3"), std::string::npos) << r.error;
}

TEST(Xml, NestingIsBounded) {
  auto ok = net::ParseXml(Nested(256));
  EXPECT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_TRUE(ok.root);
  auto deep = net::ParseXml(Nested(257));
  EXPECT_FALSE(deep.root);
  EXPECT_EQ(deep.error, "elements nested deeper than 256");
  auto veryDeep = net::ParseXml(Nested(100000));  // refused, and nothing recurses over it
  EXPECT_FALSE(veryDeep.root);
}

TEST(Xml, AnElementKeepsItsDocumentAlive) {
  net::XmlElement ids;
  {
    auto r = net::ParseXml("<r><IDs k=\"v\"/></r>");
    // The copy outlives the parse result, which is gone at the end of this block.
    ids = r.root.Children("IDs").at(0);
  }
  EXPECT_EQ(ids.Attribute("k"), "v");
}

}  // namespace
}  // namespace recess
