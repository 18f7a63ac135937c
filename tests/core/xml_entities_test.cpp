// Entities a document declares in its internal subset: expanded in text and
// attribute values, nested ones too, within limits of depth and size; external
// ones are never read.
#include <gtest/gtest.h>

#include <string>

#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::U8;

std::string ErrorOf(const std::string& xml) {
  try {
    THtXMLNode n;
    n.LoadFromBytes(xml, THtmlEncoding::heUTF8);
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

std::unique_ptr<THtXMLNode> Load(const std::string& xml) {
  auto n = std::make_unique<THtXMLNode>();
  n->LoadFromBytes(xml, THtmlEncoding::heUTF8);
  return n;
}

}  // namespace

TEST(XMLEntities, ExpandedInTextAndAttributes) {
  struct Row {
    const char* subset;
    const char* use;
    const char* value;
  };
  const Row rows[] = {
      {R"(<!ENTITY e "text">)", "&e;", "text"},
      {R"(<!ENTITY e 'single "quoted"'>)", "&e;", "single \"quoted\""},
      // Nested entities, character references and the predefined ones.
      {R"(<!ENTITY a "1&b;2"><!ENTITY b "B&c;"><!ENTITY c "&#65;&#x42;">)", "[&a;]", "[1BAB2]"},
      {R"(<!ENTITY e "x &amp; y &lt; z">)", "&e;", "x & y < z"},
      // A character reference to "&" is replaced when declared, so "&#38;amp;" is
      // a reference to amp when used (as XML readers do).
      {R"(<!ENTITY e "&#38;amp;">)", "&e;", "&"},
      // A declared name wins over the HTML name; the first declaration binds.
      {R"(<!ENTITY copy "C"><!ENTITY copy "D">)", "&copy;", "C"},
      // ">" inside a literal, comments and instructions in the subset.
      {R"(<!-- ] > --><?pi x?><!ENTITY e "a > b">)", "&e;", "a > b"},
      // Parameter entities and external entities are not expanded.
      {R"(<!ENTITY % p "no"><!ENTITY x SYSTEM "file:///etc/passwd">)", "&p;&x;", "&p;&x;"},
      // Undeclared names keep their old reading.
      {R"(<!ENTITY e "E">)", "&e;&amp;&nbsp;&unknown;", "E&\xC2\xA0&unknown;"},
      // XML's own five keep their meaning (the writers escape with them).
      {R"(<!ENTITY quot "Q"><!ENTITY amp "A"><!ENTITY lt "L"><!ENTITY apos "P">)",
       "&quot;&amp;&lt;&apos;", "\"&<'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.subset);
    const std::string doc = std::string("<!DOCTYPE r [") + r.subset + "]>\n<r a=\"" + r.use +
                            "\"><c>" + r.use + "</c></r>";
    const auto n = Load(doc);
    EXPECT_EQ(U8(n->GetAttribute(u"a")), r.value);
    ASSERT_EQ(n->Count(), 1);
    EXPECT_EQ(U8(n->GetNode(0)->Content()), r.value);
    // Through the text reader too (no UTF-8 fast path).
    THtXMLNode t(Utf8ToString(doc));
    EXPECT_EQ(U8(t.GetAttribute(u"a")), r.value);
  }
}

TEST(XMLEntities, ExpansionIsBounded) {
  // Ten entities each referring ten times to the one before: 10^9 characters.
  std::string laughs = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  EXPECT_NE(ErrorOf(laughs + "]><r>&l9;</r>").find("Entity &l9; expands to too much text"),
            std::string::npos);
  EXPECT_NE(ErrorOf(laughs + "]><r a='&l9;'/>").find("expands to too much text"),
            std::string::npos);
  // Many uses of a moderate entity add up to the same limit.
  std::string many = "<!DOCTYPE r [<!ENTITY k \"" + std::string(100000, 'k') + "\">]><r>";
  for (int i = 0; i < 200; ++i) many += "&k;";
  EXPECT_NE(ErrorOf(many + "</r>").find("expands to too much text"), std::string::npos);
  // Cycles and too deep nesting.
  EXPECT_NE(ErrorOf("<!DOCTYPE r [<!ENTITY a \"x&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>")
                .find("refers to itself"),
            std::string::npos);
  std::string deep = "<!DOCTYPE r [<!ENTITY d0 \"end\">";
  for (int i = 1; i <= 40; ++i)
    deep += "<!ENTITY d" + std::to_string(i) + " \"&d" + std::to_string(i - 1) + ";\">";
  EXPECT_NE(ErrorOf(deep + "]><r>&d40;</r>").find("nests entities too deeply"), std::string::npos);
  // Within the limits all is read.
  const auto n = Load(deep + "]><r>&d20;</r>");
  EXPECT_EQ(U8(n->Content()), "end");
}

TEST(XMLEntities, OnlyTheDeclarationBeforeTheRootCounts) {
  // Inside an element a document type declaration is an ordinary declaration, read
  // to the first ">", and declares nothing.
  const auto n = Load("<r><!DOCTYPE x [<!ENTITY e \"E\">]>&e;</r>");
  ASSERT_GE(n->Count(), 1);
  EXPECT_EQ(U8(n->GetNode(0)->Content()), "DOCTYPE x [<!ENTITY e \"E\"");
  EXPECT_EQ(U8(n->GetNode(n->Count() - 1)->Content()), "]>&e;");
}

// A reference that only begins like one of the names read without their ";" takes
// that name alone: the rest stays text, and so does the markup after it.
TEST(XMLEntities, LegacyFormsTakeOnlyTheirName) {
  const struct {
    const char* Text;
    const char* Content;
  } cases[] = {
      {"&quotx;y", "\"x;y"}, {"&ampx;", "&x;"},      {"&nbspx;", "\xC2\xA0x;"},
      {"a&amp", "a&"},       {"a&quot", "a\""},      {"&quo;", "&quo;"},
      {"&am;", "&am;"},      {"&quot;&amp;", "\"&"}, {"&nbsp;|&nbsp", "\xC2\xA0|\xC2\xA0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string doc = std::string("<r a=\"") + c.Text + "\"><c>" + c.Text + "</c></r>";
    THtXMLNode t(Utf8ToString(doc));
    EXPECT_EQ(U8(t.GetAttribute(u"a")), c.Content);
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(U8(t.GetNode(0)->Content()), c.Content);
    // The byte reader reads the same.
    const auto n = Load(doc);
    EXPECT_EQ(U8(n->GetAttribute(u"a")), c.Content);
    EXPECT_EQ(U8(n->GetNode(0)->Content()), c.Content);
    // Saved, it reads back the same.
    EXPECT_EQ(U8(Load(n->UTF8Code(true))->GetNode(0)->Content()), c.Content);
  }
}
