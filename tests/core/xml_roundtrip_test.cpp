// What the XML reader builds, the writers write so that it reads back to the same
// tree: the saved UTF-8 form exactly, the compact UTF-16 form up to the layout
// blanks it leaves out. Inputs are the shapes the XML fuzz target found.
#include <gtest/gtest.h>

#include "core/base/str_utils.h"
#include "core/xml_json/xml_node.h"

namespace ht {
namespace {

// One line per node in document order: depth, kind, tag, content, attributes.
std::string Shape(const THtNode* root) {
  std::string out;
  for (const THtNode* x = root; x; x = x->NextNode()) {
    int depth = 0;
    for (const THtNode* p = x->Parent(); p; p = p->Parent()) ++depth;
    out += std::string(size_t(depth) * 2, ' ') + std::to_string(int(x->TagType)) + " <" +
           StringToUtf8(x->Tag()) + "> [" + StringToUtf8(x->Content()) + "]";
    if (const THtAttributes* a = x->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i)
        out += " " + StringToUtf8(a->GetName(i)) + "=" + StringToUtf8(a->GetValue(i));
    out += "\n";
  }
  return out;
}

TEST(XMLRoundTrip, SavedFormReadsBackToTheSameTree) {
  const char16_t* cases[] = {
      u"<b><!-x>y</b>",  // "<!-x>" is a declaration, not a comment
      u"<b><!-]></o",
      u"<b><!DOCTYPE x>y<c/></b>",  // declarations inside elements stay declarations
      u"<a><b/>x<!>y</a>",          // text split by "<!>" is one text
      u"<a> <!>x</a>",
      u"<r><i/<c>t</c></i/ ></r>",  // a tag name that ends with "/"
      u"<r><i/ /></r>",
      u"<a>&#xD800;x&#XDFFF;</a>",  // references to half a surrogate pair
      u"<a t=\"&#xDC00;\">\xD83D\xDE00</a>",
      u"<a><!--x--><?p q?><![CDATA[]]]]><![CDATA[>]]>z</a>",
      u"<a>x&#13;y&#xD;&#10;z and a longer text after it</a>",  // a reader turns a raw CR into LF
      u"<a t=\"x&#9;y&#10;z&#13;\"/>",
  };
  for (const char16_t* text : cases) {
    SCOPED_TRACE(StringToUtf8(text));
    const auto n = THtXMLNode::Create(text);
    const std::string saved = n->UTF8Code(true);
    std::unique_ptr<THtXMLNode> again;
    ASSERT_NO_THROW(
        again = THtXMLNode::Create(THtXMLNode::StreamtoText(saved, THtmlEncoding::heDefault)))
        << saved;
    EXPECT_EQ(Shape(again.get()), Shape(n.get())) << saved;
    std::unique_ptr<THtXMLNode> compact;
    ASSERT_NO_THROW(compact = THtXMLNode::Create(n->Code()));
    EXPECT_EQ(Shape(compact.get()), Shape(n.get()));
  }
}

TEST(XMLRoundTrip, ReaderShapes) {
  EXPECT_EQ(Shape(THtXMLNode::Create(u"<b><!-x>y</b>").get()),
            "1 <b> []\n  13 <> [-x]\n  3 <> [y]\n");
  EXPECT_EQ(Shape(THtXMLNode::Create(u"<a><b/>x<!>y</a>").get()),
            "1 <a> []\n  1 <b> []\n  3 <> [xy]\n");
  EXPECT_EQ(Shape(THtXMLNode::Create(u"<a>&#xD800;</a>").get()), "1 <a> [\xEF\xBF\xBD]\n");
  // Unpaired surrogates of UTF-16 input read as U+FFFD, names included.
  EXPECT_EQ(THtXMLNode::Create(String(u"<a\xD800 x=\"\xDC00\"/>"))->Tag(), u"a\uFFFD");
}

TEST(XMLRoundTrip, ControlCharacterInTagIsAnError) {
  for (const StringView text : std::initializer_list<StringView>{StringView(u"<a\0b/>", 6),
                                                                 StringView(u"<a\x0B=\"2\"/>")}) {
    EXPECT_THROW(THtXMLNode::Create(String(text)), EHtmlParserException) << StringToUtf8(text);
  }
  // In text and attribute values they stay, written as references.
  static constexpr char16_t kText[] = u"<a b=\"\x01\">\0x</a>";
  const auto n = THtXMLNode::Create(String(kText, std::size(kText) - 1));
  EXPECT_EQ(n->UTF8Code(false), "<a b=\"&#1;\">&#0;x</a>");
}

}  // namespace
}  // namespace ht
