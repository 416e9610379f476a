/*
 * Checks which documents the XML parser accepts, what it gives back for them, and how it words a
 * refusal. Each test hands text to net::ParseXml and looks at the two parts of the result: an
 * accepted document has a root and an empty error, a refused one has no root. Elements are then
 * read from the root down. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/net/xml.h"

namespace recess {
namespace {

std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

TEST(Xml, DirectChildrenByExactNameAndAttributesAsWritten) {
  // Four elements look alike, but only two count: the lower-case one and the one inside Other must
  // be left out.
  auto r = net::ParseXml(R"(<Root><IDs A=" x, y " b="&amp;"/><ids A="no"/><Other><IDs A="deep"/></Other><IDs A="2"/></Root>)");
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.root.name(), "Root");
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
  EXPECT_NE(r.error.find("line 3"), std::string::npos) << r.error;
}

// An attribute name given twice in one element is not well-formed XML, wherever the element sits.
TEST(Xml, AnAttributeGivenTwiceInOneElementRefusesTheDocument) {
  struct Case {
    std::string doc;
    std::string error;  // "" when the document is accepted
  };
  // With 20000 distinct names, comparing every pair would take about 200 million comparisons. The
  // text is left open so that rows below can end it with or without a repeat.
  std::string many = "<r><e";
  for (int i = 0; i < 20000; ++i) many += " a" + std::to_string(i) + "=\"\"";
  // The column is that of the element's name, not of the repeated attribute: in the first row "<"
  // is column 4 and IDs starts at column 5.
  const Case cases[] = {
      {R"(<r><IDs MainMenu="UNITYADS" MainMenu="ADMOBINTERSTITIAL"/></r>)",
       "attribute \"MainMenu\" given twice in element \"IDs\" at line 1, column 5"},
      {R"(<IDs x="1" y="2" x="3"/>)", "attribute \"x\" given twice in element \"IDs\""},
      {"<r>\n <a>\n  <b k='1' k='1'/></a></r>", "attribute \"k\" given twice in element \"b\" at line 3, column 4"},
      {R"(<r><a k="1"/><b k="1"/><a k="2"/></r>)", ""},  // one per element is fine
      {R"(<r><a><b><c/></b></a><d k="1" k="2"/></r>)", "attribute \"k\" given twice in element \"d\""},
      {R"(<r><a k="1" K="2" k:x="3" x:k="4"/></r>)", ""},  // names differ by case or prefix
      {many + "/></r>", ""},
      {many + " a7=\"again\"/></r>", "attribute \"a7\" given twice in element \"e\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc.substr(0, 80));
    auto r = net::ParseXml(c.doc);
    if (c.error.empty()) {
      EXPECT_TRUE(r.error.empty()) << r.error;
      EXPECT_TRUE(r.root);
    } else {
      EXPECT_FALSE(r.root);
      // A prefix match, so a row may leave out the position.
      EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
  }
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
    // The result, root included, is gone after this block, so the copied element alone must keep
    // the document.
    ids = r.root.Children("IDs").at(0);
  }
  EXPECT_EQ(ids.Attribute("k"), "v");
}

}  // namespace
}  // namespace recess
