/*
 * Checks the Markdown parser's output against exact strings, from single inline spans up to a
 * whole document and the command-line tool. Two helpers carry most cases: one sends a string
 * through Escape alone, the other splits a text into lines, renders it and strips the line ends.
 * Each helper call builds its own parser, so no state passes between table rows; tests that need
 * state to persist hold one parser themselves. Extension registration is the exception, as it
 * belongs to the parser class and must be undone by the test that makes it.
 */
#include "office/text/markdown_document.h"

#include <gtest/gtest.h>

#include "../test_util.h"
#include "core/base/fast_string.h"

using namespace ht;

namespace {

// Escape on a fresh parser whose text holds the definition lines Defs.
String Inline(StringView S, StringView Defs = u"") {
  // The constructor already collects the definition lines, so references resolve here without a
  // Render call.
  TMDParser p(Defs);
  return p.Escape(S);
}

// The rendered blocks with the line ends removed.
String Blocks(StringView Text) {
  TMDParser p(Text);
  p.Render();
  String h = p.HTML(), out;
  // Line ends go everywhere, also inside pre blocks, which is why the code lines "one" and "two"
  // are expected as "onetwo" in the block table.
  for (Char c : h)
    if (c != u'\r' && c != u'\n') out += c;
  return out;
}

}  // namespace

// Many rows come in pairs that fix when a character counts as markup: "_w_" is emphasis but
// "a_b_c" is not, "a > b" is escaped but "a>b" is kept, and "&nbsp;" survives while the longer
// "&longername;" has its ampersand escaped. The [ID] and [I] rows show that reference names match
// without regard to case.
TEST(MarkdownInline, Table) {
  struct Case {
    // The default for defs lets rows without link definitions give just two strings.
    const char16_t *in, *out, *defs = nullptr;
  } cases[] = {
      {u"A & B", u"A &amp; B"},
      {u"&nbsp;x &#169; &amp;", u"&nbsp;x &#169; &amp;"},
      {u"a&longername;", u"a&amp;longername;"},
      {u"a_b_c 1_2", u"a_b_c 1_2"},
      {u"*w* and _w_", u"<em>w</em> and <em>w</em>"},
      {u"**w** __w__", u"<strong>w</strong> <strong>w</strong>"},
      {u"***w***", u"<strong><em>w</strong></em>"},
      {u"a * b", u"a * b"},
      {u"<x.html>", u"<a href=\"x.html\">x.html</a>"},
      {u"< b.c >", u"&lt; b.c &gt;"},
      {u"<b>bold</b>", u"<b>bold</b>"},
      {u"a < b", u"a &lt; b"},
      {u"a > b", u"a &gt; b"},
      {u">x a>b", u">x a>b"},
      {u"`a<b`", u"<code>a&lt;b</code>"},
      {u"``x`y``", u"<code>xy</code>"},
      {u"`open", u"<code>open</code>"},
      {u"^x^", u"<sup>x</sup>"},
      {u"~x~", u"<sub>x</sub>"},
      {u"~~x~~", u"<s>x</s>"},
      {u"\\*not\\* \\\\", u"*not* \\"},
      {u"\\<", u"&lt;"},
      {u"[t][ID]", u"<a href=\"http://a\" title=\"T\">t</a>", u"[id]: http://a \"T\""},
      {u"[Id][]", u"<a href=\"http://a\" title=\"T\">Id</a>", u"[id]: http://a \"T\""},
      {u"[id]", u"<a href=\"http://a\" title=\"T\">id</a>", u"[id]: http://a \"T\""},
      {u"[t][none] x", u" x"},
      {u"![p][i]", u"<img src=\"i.png\" alt=\"p\"/>", u"[I]: <i.png>"},
      {u"[^1]", u"<a href=\"#\" title=\"1\">[1]</a>"},
      {u"[a & b](u.html)", u"<a href=\"u.html\">a &amp; b</a>"},
      {u"[t](u.html \"ti\")", u"<a href=\"u.html \" title=\"ti\">t</a>"},
      {u"![alt](p.png \"ti\")", u"<img src=\"p.png \" title=\"ti\" alt=\"alt\"/>"},
      {u"![](p.png)", u"<img src=\"p.png\"/>"},
      {u"[![i]](u.html)", u"<a href=\"u.html\"><img src=\"i.png\"/></a>", u"[i]: i.png"},
      {u"[a\\]b](u)", u"<a href=\"u\">a\\]b</a>"},
  };
  // A null defs is replaced by an empty text before the call, because a string view must not be
  // built from a null pointer.
  for (const Case& c : cases)
    EXPECT_EQ(Inline(c.in, c.defs ? c.defs : u""), c.out) << StringToUtf8(c.in);
}

TEST(MarkdownInline, EmphasisStaysOpenAcrossCalls) {
  // One parser serves all the calls on purpose: the marker opened by "a *b" is closed by "c* d",
  // which a fresh parser per call could not show.
  TMDParser p(u"");
  EXPECT_EQ(p.Escape(u"a *b"), u"a <em>b");
  EXPECT_EQ(p.Escape(u"c* d"), u"c</em> d");
  EXPECT_EQ(p.Escape(u"~~s"), u"<s>s");
  EXPECT_EQ(p.Escape(u"t~~"), u"t</s>");
  // Superscript is one call's own.
  EXPECT_EQ(p.Escape(u"^a"), u"<sup>a");
  // If the open superscript had carried over from the call before, this "^" would close it and
  // give "</sup>" instead of a new "<sup>".
  EXPECT_EQ(p.Escape(u"b^c"), u"b<sup>c");
}

TEST(MarkdownInline, FirstDefinitionWins) {
  TMDParser p(u"[x]: one.html\n[X]: two.html\n");
  // Definition lines are taken out of the text, so a document made only of them has nothing left
  // to render.
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(p.ReferenceLink(u"t", u"x", false), u"<a href=\"one.html\">t</a>");
  // An unknown name yields an empty string, not the link text; the inline row "[t][none] x" giving
  // " x" shows the same.
  EXPECT_EQ(p.ReferenceLink(u"t", u"y", false), u"");
}

// Several rows differ only in what comes before a line: "---" under "Sub" makes a heading, but at
// the start or after a blank line it is a rule.
TEST(MarkdownBlocks, Table) {
  struct Case {
    const char16_t *in, *out;
  } cases[] = {
      {u"Title\n=====", u"<h1>Title</h1>"},
      {u"Sub\n---", u"<h2>Sub</h2>"},
      {u"a\n\n---", u"<p>a</p><hr/>"},
      {u"---\nx", u"<hr/><p>x</p>"},
      {u"===", u"<h1>===</h1>"},
      {u"* * *", u"<hr/>"},
      {u"# Head ##", u"<h1> Head </h1>"},
      {u"### h", u"<h3> h</h3>"},
      {u"####### h", u"<h7> h</h7>"},
      {u"1.5 x", u"<ol start=\"1\"><li>5 x</li></ol>"},
      {u"* a\n* b", u"<ul><li> a</li><li> b</li></ul>"},
      {u"a\nb", u"<p>a b</p>"},
      {u"a  \nb", u"<p>a  <br/>b</p>"},
      {u"a\\\nb", u"<p>a<br/>b</p>"},
      {u"* a\n    * b\n* c", u"<ul><li> a<ul><li> b</ul></li><li> c</li></ul>"},
      {u"* a\n1. b", u"<ul><li> a<ol start=\"1\"><li> b</li></ol></li></ul>"},
      {u"para\n\n    code <x>\n\nafter",
       u"<p>para</p><pre><code>code &lt;x&gt;</code></pre><p>after</p>"},
      {u"p\n\tc", u"<p>p</p><pre><code>c</code></pre>"},
      {u"p\n\n    one\n    two\n\nq", u"<p>p</p><pre><code>onetwo</code></pre><p>q</p>"},
      {u"| a | b | c |\n|---|:-:|--:|\n| 1 | 2 | 3 |",
       u"<table><tr><th>a</th><th>b</th><th>c</th></tr><tr><td>1</td><td "
       u"align=\"center\">2</td><td align=\"right\">3</td></tr></table>"},
      {u"\n<div class=\"x\">\n*raw*\n</div>\n\nmore", u"<div class=\"x\">*raw*</div><p>more</p>"},
      {u"\n<http://a.b>", u"<p><a href=\"http://a.b\">http://a.b</a></p>"},
      {u"> > q\nlazy\n\nout",
       u"<blockquote><blockquote>q lazy</blockquote></blockquote><p>out</p>"},
      {u"```c\n# x\n[d]: y\na<b\n```\nz", u"<pre><code> xa&lt;b</code></pre><p>z</p>"},
      {u"```\nopen", u"<pre><code>open</code></pre>"},
      {u"[r] x\n\n[r]: r.html", u"<p><a href=\"r.html\">r</a>x</p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Blocks(c.in), c.out) << StringToUtf8(c.in);
}

TEST(MarkdownBlocks, DocumentCssAndFrame) {
  TMarkDownDocument d;
  const std::string md = "# T\xC3\xA9st\n";
  d.LoadfromBytes(TBytes(md.begin(), md.end()));
  // Compared without the Blocks helper, so the CR LF after the heading is part of the expected
  // text.
  EXPECT_EQ(d.AsHTML(), u"<div class=\"part docbody\"><h1> Tést</h1>\r\n</div>");
  EXPECT_EQ(d.CSS(),
            u" pre, code {background: #eee; border-radius: 4px} pre {padding: 5px 8px 5px 8px} "
            u"code {padding: 2px 3px 2px 3px}pre code {border-radius: 0px; background: "
            u"none}blockquote {border-left: solid silver 2px; color: gray}a {text-decoration: "
            u"none; color: steelblue}a:hover {text-decoration: underline}img {max-width: "
            u"90%}table {border-collapse: collapse} td, th { border: solid silver 1px; "
            u"padding: 3px}");
  TMarkDownDocument ansi;
  // 0xC6 starts a two-byte UTF-8 sequence, but 0xF3 cannot continue it, so these bytes are not
  // valid UTF-8 and are read in the ANSI page.
  const std::string cp = "\xC6\xF3\xEA";  // "Жук" in the ANSI page 1251
  ansi.LoadfromBytes(TBytes(cp.begin(), cp.end()));
  EXPECT_EQ(ansi.AsHTML(), u"<div class=\"part docbody\">\r\n<p>Жук\r\n</p>\r\n</div>");
}

TEST(MarkdownBlocks, DeepNestingStaysBounded) {
  String quotes(100000, u'>');
  quotes += u" x";
  String lists;
  // Item i is indented by i tabs, so each line asks for one list level more than the line before,
  // 200 in all.
  for (int i = 0; i < 200; ++i) lists += String(size_t(i), u'\t') + u"* item\n";
  for (const String& text : {quotes, lists}) {
    const String h = Blocks(text);
    size_t opened = 0;
    for (size_t at = h.find(u"<blockquote>"); at != String::npos;
         at = h.find(u"<blockquote>", at + 1))
      ++opened;
    // Only an upper limit is checked: 100,000 markers may open at most kMaxQuoteLevel quotes.
    EXPECT_LE(opened, size_t(TMDParser::kMaxQuoteLevel));
    size_t lists = 0;
    for (size_t at = h.find(u"<ul>"); at != String::npos; at = h.find(u"<ul>", at + 1)) ++lists;
    EXPECT_LE(lists, size_t(TMDParser::kMaxListDepth) + 1);
  }
}

TEST(MarkdownBlocks, LongParagraphJoinsInLinearTime) {
  // 200,000 lines of one paragraph: each join moves the text instead of copying it.
  String text;
  for (int i = 0; i < 200000; ++i) text += u"word\n";
  const String h = Blocks(text);
  // Each line adds "word" and a joining blank, 5 characters; the last has no blank (-1), and "<p>"
  // with "</p>" adds 7, so 1,000,006 in total.
  EXPECT_EQ(h.size(), 200000u * 5u - 1u + 7u);
}

namespace {

// Counts the lines it is shown and replaces one of them. The counter is static because
// registration passes only the type, which leaves the test no object to ask.
class TUpperExtension : public TMDExtension {
 public:
  static int Seen;
  bool ProcessLine(TMDParser* Sender, int32_t& Line) override {
    ++Seen;
    // A reference, not a copy: the new type and text must land in the parser's own line to reach
    // the output.
    TMDLine& l = Sender->Lines[size_t(Line)];
    if (l.s == u"!skip") l.LType = TMDLineType::mlHTML, l.s = u"<i>plugged</i>";
    return true;
  }
};
int TUpperExtension::Seen = 0;

}  // namespace

TEST(MarkdownBlocks, ExtensionsSeeEveryLine) {
  TMDParser::RegisterExtenstion<TUpperExtension>();
  TUpperExtension::Seen = 0;
  EXPECT_EQ(Blocks(u"\n!skip\nb"), u"<p><i>plugged</i>b</p>");
  // The text splits into three lines, the empty first one included, and each is shown to the
  // extension once.
  EXPECT_EQ(TUpperExtension::Seen, 3);
  // Without this the extension would stay registered for the parsers of later tests. A failed
  // EXPECT does not leave the function, so this line is still reached.
  TMDParser::UnregisterExtensions();
  TUpperExtension::Seen = 0;
  Blocks(u"a");
  EXPECT_EQ(TUpperExtension::Seen, 0);
}

TEST(MarkdownInline, Htcli) {
  int status = 0;
  // The single quotes keep the shell from running the backquoted part as a command and from
  // treating "<" as a redirection.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("md-inline '***w*** a_b_c `x<y` [^n]'"), &status),
            "<strong><em>w</strong></em> a_b_c <code>x&lt;y</code> <a href=\"#\" "
            "title=\"n\">[n]</a>\n");
  EXPECT_EQ(status, 0);
}
