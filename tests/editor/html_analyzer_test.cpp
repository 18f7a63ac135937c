// The fragment analysis, the edit schema and the tag equivalence.
#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "core/html/html_node.h"
#include "editor/model/editor_schema.h"
#include "editor/model/html_analyzer.h"

namespace ht {
namespace {

// Checks the decisions made before a fragment goes into a document: what shape it has, whether the
// target block must be split, which formatting is redundant and which tags a schema admits. Most
// tests walk a table of inputs, parse each into a fresh analyzer or node tree, and compare the
// answer or the resulting HTML. Calls that rewrite a fragment change the analyzer's own tree, so
// the result is read from its root afterwards. Questions about a target need a node of a second,
// separately parsed tree.
std::string U8(StringView S) {
  return StringToUtf8(S);
}

TEST(HtmlAnalyzer, ShapeOfFragments) {
  // An empty RootTag means that the root is a bare container. A sole element becomes the root
  // itself, as with p or b, but text or a comment beside it keeps the container. Leading and
  // Trailing may name the same text: a fragment without blocks, such as just text, starts and ends
  // with it.
  const struct {
    const char16_t* Html;
    const char* RootTag;
    bool Plain, Single, Blocks, Inline;
    const char* Leading;
    const char* Trailing;
  } cases[] = {
      {u"<p>one</p>", "p", false, true, true, false, "", ""},
      {u"lead <p>mid</p> tail", "", false, false, true, false, "lead ", " tail"},
      {u"just text", "", true, false, false, false, "just text", "just text"},
      {u"", "", true, false, false, false, "", ""},
      {u"<b>x</b>", "b", false, false, false, true, "x", "x"},
      {u"<b>x</b> and text", "", false, false, false, true, "", " and text"},
      {u"<body><p>a</p></body>", "", false, true, true, false, "", ""},
      // Trailing blank text after a first block goes, so one block remains the root.
      {u"<p>a</p>\r\n  ", "p", false, true, true, false, "", ""},
      {u"<p>a</p><p>b</p>", "", false, false, true, false, "", ""},
      {u"<!-- c --><i>x</i>", "", false, false, false, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Html));
    THtmlAnalyzer a(c.Html);
    EXPECT_EQ(U8(a.Root()->Tag()), c.RootTag);
    EXPECT_EQ(a.PlainText(), c.Plain);
    EXPECT_EQ(a.SingleBlock(), c.Single);
    EXPECT_EQ(a.HasBlocks(), c.Blocks);
    EXPECT_EQ(a.HasInline(), c.Inline);
    EXPECT_EQ(U8(a.LeadingText()), c.Leading);
    EXPECT_EQ(U8(a.TrailingText()), c.Trailing);
  }
}

TEST(HtmlAnalyzer, FirstNodeAndLooseText) {
  THtmlAnalyzer one(u"<p>x</p>");
  // With one element there is no container above it, so the first node is the root. In the mixed
  // fragment below it is the text a, the container's first child.
  EXPECT_EQ(one.FirstNode(), one.Root());
  THtmlAnalyzer mixed(u"a<p>b</p>c<p>d</p>e");
  EXPECT_EQ(U8(mixed.FirstNode()->Content().View()), "a");
  // Just the text at the outer ends goes, here a and e. The c between the two paragraphs stays,
  // since it is neither leading nor trailing.
  mixed.DeleteLeadingText();
  mixed.DeleteTrailingText();
  EXPECT_EQ(U8(mixed.Root()->GetInnerHTML()), "<p>b</p>c<p>d</p>");
  EXPECT_TRUE(mixed.HasRootTag(u"p"));
  EXPECT_FALSE(mixed.HasRootTag(u"b"));
  EXPECT_TRUE(THtmlAnalyzer(u"<table><tr><td>x</td></tr></table>").HasTableCells());
}

TEST(HtmlAnalyzer, ListItemsGatheredIntoLists) {
  // Neighbouring items share one list, and blank text between or after them moves into it. Other
  // content ends the list, so the item after a paragraph opens a second one, and the text x stays
  // in front.
  const struct {
    const char16_t* Html;
    const char* Expected;
  } cases[] = {
      {u"<li>a</li><li>b</li>", "<ul><li>a</li><li>b</li></ul>"},
      {u"<li>a</li> <li>b</li> <p>c</p>", "<ul><li>a</li> <li>b</li> </ul><p>c</p>"},
      {u"<li>a</li><p>b</p><li>c</li>", "<ul><li>a</li></ul><p>b</p><ul><li>c</li></ul>"},
      {u"x<li>a</li>", "x<ul><li>a</li></ul>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Html));
    THtmlAnalyzer a(c.Html);
    a.CheckListItems();
    EXPECT_EQ(U8(a.Root()->GetInnerHTML()), c.Expected);
  }
}

TEST(HtmlAnalyzer, NeedsBlockSplit) {
  // The caret's element is the first text below the element with id "c".
  const struct {
    // Split depends on both sides. A p in a p splits, the same p in a div or a table cell does
    // not; a list item takes a nested ol but not a p. The block may also sit below an inline
    // element, as in the span case.
    const char16_t* Target;
    const char16_t* Fragment;
    bool Split;
  } cases[] = {
      {u"<table><tr><td id=c>x</td></tr></table>", u"<p>a</p><h1>b</h1>", false},
      {u"<blockquote id=c>x</blockquote>", u"<p>a</p>", false},
      {u"<p id=c>x</p>", u"<p>a</p>", true},
      {u"<p id=c><b>x</b></p>", u"<h2>a</h2>", true},
      {u"<p id=c>x</p>", u"<li>a</li>", true},
      {u"<p id=c>x</p>", u"<table><tr><td>a</td></tr></table>", true},
      {u"<p id=c>x</p>", u"<ul><li>a</li></ul>", true},
      {u"<p id=c>x</p>", u"<dl><dt>a</dt></dl>", true},
      {u"<p id=c>x</p>", u"<blockquote>a</blockquote>", true},
      {u"<p id=c>x</p>", u"<b>a</b> text", false},
      {u"<ul><li id=c>x</li></ul>", u"<ol><li>a</li></ol>", false},
      {u"<ul><li id=c>x</li></ul>", u"<p>a</p>", true},
      {u"<div id=c>x</div>", u"<p>a</p>", false},
      // A paragraph takes no division, nor any block a parser closes it at.
      {u"<p id=c>x</p>", u"<div><p>a</p></div>", true},
      {u"<p id=c>x</p>", u"<details>a</details>", true},
      {u"<p id=c>x</p>", u"<pre>a</pre>", true},
      {u"<h1 id=c>x</h1>", u"<div>a</div>", false},
      {u"<ul><li id=c>x</li></ul>", u"<div>a</div>", false},
      {u"<p id=c>x</p>", u"<span><p>a</p></span>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(String(c.Target) + u" <- " + c.Fragment));
    THtmlNode doc;
    doc.Parse(c.Target);
    // The empty tag name lets the id alone decide, so the target can be any element.
    const THtNode* at = doc.FindNodebyAttr(u"", u"id", u"c");
    ASSERT_NE(at, nullptr);
    while (!at->Tag().empty()) at = at->GetNode(0);
    EXPECT_EQ(THtmlAnalyzer(c.Fragment).NeedsBlockSplit(at), c.Split);
  }
  // Without a caret node there is no block to split, and the answer is false.
  EXPECT_FALSE(THtmlAnalyzer(u"<p>a</p>").NeedsBlockSplit(nullptr));
}

TEST(HtmlAnalyzer, RedundantFormattingUnwrapped) {
  THtmlNode doc;
  doc.Parse(u"<p><b><i>x</i></b></p>");
  // The insertion point is the text x, where b and i are both in force. Wrappers of these two add
  // nothing there, while u does and stays. An attribute also keeps a wrapper, as the coloured b
  // shows.
  const THtNode* text = doc.FindNode(u"i")->GetNode(0);
  const struct {
    const char16_t* Html;
    const char* Expected;
  } cases[] = {
      {u"<b>y</b> z", "y z"},
      // Passes repeat: the i the b held is in force as well.
      {u"<b><i>y</i></b> z", "y z"},
      {u"<b><u>y</u></b> z", "<u>y</u> z"},
      {u"<b style=\"color:red\">y</b> z", "<b style=\"color:red\">y</b> z"},
      {u"<u>y</u> z", "<u>y</u> z"},
      // One element is the root: its wrapper is the fragment and stays.
      {u"<b>y</b>", "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Html));
    THtmlAnalyzer a(c.Html);
    a.RemoveRedundantFormatting(text);
    EXPECT_EQ(U8(a.Root()->GetInnerHTML()), c.Expected);
  }
  THtmlAnalyzer single(u"<b>y</b>");
  single.RemoveRedundantFormatting(text);
  // The inner HTML of the last case reads y whether or not the b is still there, so the root's tag
  // is checked on its own.
  EXPECT_EQ(U8(single.Root()->Tag()), "b");
}

// Letter case is ignored, and a tag matches its counterpart of the same rendering, such as strong
// and b. Being inline formatting alone is not enough: em and b differ.
TEST(SameTag, Equivalences) {
  EXPECT_TRUE(SameTag(u"STRONG", u"b"));
  EXPECT_TRUE(SameTag(u"del", u"strike"));
  EXPECT_TRUE(SameTag(u"cite", u"EM"));
  EXPECT_TRUE(SameTag(u"ins", u"u"));
  EXPECT_FALSE(SameTag(u"em", u"b"));
  EXPECT_FALSE(SameTag(u"span", u"div"));
}

// Covers the forms the rules below rely on: a limit on a whole choice (body, 3), a limit on one
// element (li, 2), an unbounded choice (p) and a group reference that brings in ul and h1.
constexpr char16_t kSchema[] =
    u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
    u"<xs:element name=\"body\"><xs:complexType><xs:choice maxOccurs=\"3\">"
    u"<xs:element ref=\"p\"/><xs:group ref=\"blocks\"/></xs:choice></xs:complexType></xs:element>"
    u"<xs:group name=\"blocks\"><xs:choice><xs:element ref=\"ul\"/><xs:element ref=\"h1\"/>"
    u"</xs:choice></xs:group>"
    u"<xs:element name=\"p\"><xs:complexType><xs:choice maxOccurs=\"unbounded\">"
    u"<xs:element ref=\"b\"/><xs:element ref=\"i\"/></xs:choice></xs:complexType></xs:element>"
    u"<xs:element name=\"ul\"><xs:complexType><xs:sequence>"
    u"<xs:element ref=\"li\" maxOccurs=\"2\"/></xs:sequence></xs:complexType></xs:element>"
    u"<xs:element name=\"td\"/>"
    u"</xs:schema>";

TEST(EditorSchema, RulesOfTheSubset) {
  THtEditorSchema s(kSchema);
  // Limits count element children and not text. Two paragraphs with text between them leave room
  // for a third, while two paragraphs and a list use up the body's three places. Below the limit a
  // tag still has to be listed, so an empty ul refuses p.
  const struct {
    const char16_t* Parent;
    const char16_t* Tag;
    bool Allowed;
  } cases[] = {
      {u"<body><p>a</p></body>", u"p", true},
      {u"<body><p>a</p></body>", u"ul", true},
      {u"<body><p>a</p></body>", u"h1", true},
      {u"<body><p>a</p></body>", u"img", false},
      // Three element children fill the body's choice, whatever the new tag.
      {u"<body><p>a</p><p>b</p><ul></ul></body>", u"p", false},
      {u"<body><p>a</p>text<p>b</p></body>", u"p", true},
      {u"<p>x</p>", u"b", true},
      {u"<p>x</p>", u"img", false},
      {u"<ul><li>a</li></ul>", u"li", true},
      {u"<ul><li>a</li><li>b</li></ul>", u"li", false},
      {u"<ul></ul>", u"p", false},
      // Not defined as a parent: all allowed.
      {u"<div></div>", u"img", true},
      {u"<table><tr><td></td></tr></table>", u"img", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(String(c.Parent) + u" + " + c.Tag));
    THtmlNode doc;
    doc.Parse(c.Parent);
    // The parent is the first element of the text.
    const String html(c.Parent);
    // Cuts the name out of the opening tag: for a text starting with the body tag, the closing
    // bracket is at 5, so 4 characters from 1 give body. A Parent must therefore start with a tag
    // that has no attributes.
    const THtNode* parent = doc.FindNode(StringView(html).substr(1, html.find(u'>') - 1));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(s.CanAddTag(parent, c.Tag), c.Allowed);
  }
}

TEST(EditorSchema, BadSchemasRaise) {
  EXPECT_ANY_THROW(THtEditorSchema(u"not a schema"));
  // A limit has to be a number or the word unbounded. The word many is neither, and the
  // constructor itself raises the conversion error, before a rule is asked for.
  EXPECT_THROW(THtEditorSchema(u"<xs:schema><xs:element name=\"p\"><xs:complexType>"
                               u"<xs:choice maxOccurs=\"many\"/></xs:complexType></xs:element>"
                               u"</xs:schema>"),
               EConvertError);
}

}  // namespace
}  // namespace ht
