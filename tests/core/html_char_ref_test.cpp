// Numeric character references in HTML text and attributes: the hex marker in
// either case, as HTML readers take it.
#include <gtest/gtest.h>

#include "core/html/html_node.h"
#include "core/html/html_parser.h"

namespace ht {
namespace {

String FirstText(StringView html) {
  THtmlParser p{String(html), false};
  while (p.NextItem())
    if (p.TagType == THTMLTokenType::htString) return p.Value;
  return u"<none>";
}

TEST(HtmlCharRef, HexMarkerInEitherCase) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"&#x41;&#X41;", u"AA"}, {u"&#X1F600;", u"\U0001F600"}, {u"&#Xe9;&#XE9;", u"\u00E9\u00E9"},
      {u"&#X41 B", u"A B"},  // unterminated, as with the small marker
      {u"&#65;", u"A"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstText(c.in), c.out) << StringToUtf8(c.in);
}

TEST(HtmlCharRef, CapitalHexMarkerInAttributesAndTrees) {
  THtmlNode root;
  root.Parse(u"<p title=\"&#X42;\">&#X43;</p>");
  ASSERT_EQ(root.Count(), 1);
  ASSERT_NE(root.GetNode(0)->Attributes(), nullptr);
  EXPECT_EQ(root.GetNode(0)->Attributes()->GetAttribute(u"title"), u"B");
  EXPECT_EQ(root.GetNode(0)->TextContent(), u"C");
}

}  // namespace
}  // namespace ht
