// Parsed pages written back: the writers over trees of the HTML parser, the round
// trip through text, XPath over parsed documents, and the htcli commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/html/html_node.h"
#include "core/nodes/node_list.h"
#include "test_util.h"

namespace ht {
namespace {

// Runs markup through the parser and the writers and compares the result with exact expected
// strings. The table cases and the corpus pages are parsed, written and parsed again, so the
// written form must be stable as well as correct. The later tests take other routes from a parsed
// tree: plain text, XPath queries on nodes, and the htcli commands, whose printed bytes are
// compared.
String Parsed(StringView html) {
  THtmlNode n;
  n.Parse(String(html));
  // The inner form leaves out the root, which Parse may have renamed to body for a bare fragment
  // such as "a < b".
  return n.InnerHTML();
}

std::vector<std::string> Corpus() {
  return httest::DataFiles("html", ".html");
}

TEST(HtmlRoundTrip, WritesWhatWasParsed) {
  struct Case {
    String in, out;
  };
  const Case cases[] = {
      {u"&lt;&amp;&nbsp;", u"&lt;&amp;&nbsp;"},
      {u"a < b", u"a &lt; b"},
      {u"<input checked>", u"<input checked/>"},
      {u"<input checked=checked>", u"<input checked/>"},
      {u"<INPUT Type=\"text\" VALUE='say \"hi\"\t'>",
       u"<input type=\"text\" value=\"say &quot;hi&quot;&#9;\"/>"},
      {u"<div></div><br><img src=x>", u"<div></div><br/><img src=\"x\"/>"},
      {u"<p>&rarr; &#x1F600; &mdash; &#1046;</p>", u"<p>&rarr; &#x01F600; \u2014 \u0416</p>"},
      {u"<script>if (a<b && c) x();</script>", u"<script>if (a<b && c) x();</script>"},
      {u"<!-- c < d --><p>x", u"<!-- c < d --><p>x</p>"},
      // A bare name ending in "/" keeps its value: written last and bare it would
      // close the element and lose the slash when read back.
      {u"<p z a/ b>x", u"<p a/=\"a/\" b z>x</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.in));
    EXPECT_EQ(Parsed(c.in), c.out);
    // The expected output must also reproduce itself: "<input checked/>" comes from two spellings
    // and has to stay as it is when read again.
    EXPECT_EQ(Parsed(c.out), c.out);
  }
}

TEST(HtmlRoundTrip, CorpusIsAFixedPoint) {
  const auto files = Corpus();
  // Without a minimum, an empty file listing would let the loop pass with nothing checked.
  ASSERT_GE(files.size(), 5u);
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    THtmlNode t1;
    t1.Parse(DecodeTextBytes(httest::ReadFile(f)));
    const String h1 = t1.OuterHTML();
    THtmlNode t2;
    t2.Parse(h1);
    const String h2 = t2.OuterHTML();
    // The tokenizer skips blanks at the very start of a text, so a blank text node
    // at the start of the first tree does not come back.
    EXPECT_EQ(h2, TrimLeft(h1));
    THtmlNode t3;
    t3.Parse(h2);
    EXPECT_EQ(t3.OuterHTML(), h2);
    // The text is compared with the second tree, since the first may still hold the leading blank
    // that h2 lost.
    EXPECT_EQ(t3.InnerText(), t2.InnerText());
  }
}

TEST(HtmlRoundTrip, TextOfParsedPages) {
  THtmlNode n;
  n.Parse(u"<body><p>a</p><p>b</p></body>");
  EXPECT_EQ(n.InnerText(), u"a\r\nb");
  EXPECT_EQ(THtmlNode::HTMLtoText(u"<p>a</p><p>b</p>"), u"a\r\nb");
  // Script, style and comment contents add nothing to the text, while br breaks the line just as a
  // new paragraph does.
  EXPECT_EQ(THtmlNode::HTMLtoText(
                u"<p>a<script>var s='x';</script><style>p{}</style><!-- c --></p><p>b<br>c</p>"),
            u"a\r\nb\r\nc");
  // Cells are joined by a tab, and the line break comes before a row, so even the first row starts
  // with one. The omitted end tags make this rely on the parser's implied closes.
  EXPECT_EQ(THtmlNode::HTMLtoText(u"<table><tr><td>1<td>2<tr><td>3<td>4</table>"),
            u"\r\n1\t2\r\n3\t4");
  EXPECT_EQ(THtmlNode::HTMLtoText(u""), u"");
}

TEST(HtmlRoundTrip, XPathOverParsedDocuments) {
  THtmlNode doc;
  doc.Parse(
      u"<html><body><div id=\"goods\"><label barcode=\"123\">A</label>"
      u"<label barcode=\"456\">B</label><p><label barcode=\"123\">C</label></p></div>"
      u"<div id=\"x\"><span a=\"1\">t</span> tail</div></body></html>");
  THtNode* goods = doc.XPath(u"//div[@id='goods']", true)->GetNode(0);
  ASSERT_NE(goods, nullptr);
  // A bare name looks at direct children only: B fails the barcode test and C sits inside a p,
  // which leaves A. The .// form below also reaches C, after A in document order.
  auto direct = goods->XPath(u"label[@barcode='123']");
  ASSERT_EQ(direct->GetCount(), 1);
  EXPECT_EQ(direct->GetNode(0)->TextContent(), u"A");
  auto deep = goods->XPath(u".//label[@barcode='123']");
  ASSERT_EQ(deep->GetCount(), 2);
  EXPECT_EQ(deep->GetNode(1)->TextContent(), u"C");
  // Positions count from 0 here, so div[1] is the second div, the one with the span; standard
  // XPath would pick the first.
  EXPECT_EQ(doc.XPathValue(u"html/body/div[1]/span/@a"), u"1");
  // The "t" belongs to the span, so the div's only own text is " tail", with its leading blank
  // kept.
  auto texts = doc.XPath(u"html/body/div[@id='x']/text()");
  ASSERT_EQ(texts->GetCount(), 1);
  EXPECT_EQ(texts->GetNode(0)->Content(), u" tail");
}

TEST(HtmlRoundTrip, HtcliCommands) {
  const std::string page =
      httest::TempFile("page.html",
                       "<html><body><p id=\"a\">One &amp; <b>two</b></p><p>\xD0\x96</p>"
                       "<script>x<y</script></body></html>");
  int status = 0;
  EXPECT_EQ(httest::RunCommand(httest::Htcli("html " + page), &status),
            "<html><body><p id=\"a\">One &amp; <b>two</b></p><p>\xD0\x96</p>"
            "<script>x<y</script></body></html>");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(httest::RunCommand(httest::Htcli("html-text " + page)), "One & two\r\n\xD0\x96");
  // Each level indents by two spaces. The paragraph with mixed content is opened onto lines of its
  // own, the text-only one stays on one line, and the script body is written without indentation.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("html-formatted " + page)),
            "\r\n  <html>\r\n    <body>\r\n      <p id=\"a\">\r\n        One &amp; "
            "<b>two</b>\r\n      </p>\r\n      <p>\xD0\x96</p>\r\n      <script>\r\nx<y\r\n"
            "      </script>\r\n    </body>\r\n  </html>");
  EXPECT_EQ(httest::RunCommand(httest::Htcli("xpath " + page + " '//p'")),
            "<p id=\"a\">One &amp; <b>two</b></p>\n<p>\xD0\x96</p>\n");
  // Matches print as markup, one per line, so the ampersand stays escaped; xpath-value prints the
  // plain value instead. "two" is missing because it is a child of b, not of p.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("xpath " + page + " '//p/text()'")),
            "One &amp; \n\xD0\x96\n");
  EXPECT_EQ(httest::RunCommand(httest::Htcli("xpath-value " + page + " '//p[@id=\"a\"]/@id'")),
            "a\n");
  // Only the first paragraph has a b child, and its value joins the text of all its descendants.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("xpath-value " + page + " '//p[b]'")), "One & two\n");
}

}  // namespace
}  // namespace ht
