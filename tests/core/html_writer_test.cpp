// Writing node trees back to text: escapers, attribute text, compact and indented
// HTML, and the text extractors.
#include <gtest/gtest.h>

#include <random>

#include "core/base/fast_string.h"
#include "core/html/html_encode.h"
#include "core/html/html_node.h"

namespace ht {
namespace {

// Appends a tagged element under parent and returns it, so calls nest: El(El(div, u"ul"), u"li")
// builds both levels. Each node is a THtmlNode, which the casts in the helpers below rely on.
THtNode* El(THtNode* parent, StringView tag) {
  THtNode* n = parent->CreateChild(&THtmlNode::StaticClass());
  n->SetTag(tag);
  n->TagType = THTMLTokenType::htIdent;
  return n;
}

// A text node is a child with content and no tag. The text goes in unescaped, since escaping is
// the writers' work. The default type marks plain text; CDATA and comments pass their own.
THtNode* Txt(THtNode* parent, StringView text, THTMLTokenType type = THTMLTokenType::htUnknown) {
  THtNode* n = parent->CreateChild(&THtmlNode::StaticClass());
  n->SetContent(String(text));
  n->TagType = type;
  return n;
}

// A comment or processing instruction as the tree builder makes them.
THtNode* Special(THtNode* parent, StringView tag, THTMLTokenType type, StringView text) {
  THtNode* n = Txt(parent, text, type);
  n->SetTag(tag);
  return n;
}

// CreateChild hands back the base type, so the cast is needed to reach the writers. It holds for
// the derived classes further down too, as they inherit from THtmlNode.
String Outer(THtNode* n) {
  return static_cast<THtmlNode*>(n)->OuterHTML();
}

// afterBlock is taken by value, so what the writer leaves in it is lost here. Tests that check the
// final flag call FastFormattedHTML themselves. The fixed 2 is the number of spaces per level.
String Formatted(THtmlNode& n, int32_t level = 0, bool afterBlock = false) {
  TFastString fs;
  n.FastFormattedHTML(fs, level, 2, afterBlock);
  return fs.AsString();
}

String FastText(THtNode* n) {
  TFastString fs;
  static_cast<THtmlNode*>(n)->FastInnerText(fs);
  return fs.AsString();
}

// ---------------------------------------------------------------------------------
// Escapers

TEST(HtmlEncode, Table) {
  // One input with its expected form as element text, as an HTML attribute value and as XML.
  struct Case {
    String in, text, attr, xml;
  };
  const Case cases[] = {
      {u"<&\u00A0", u"&lt;&amp;&nbsp;", u"&lt;&amp;&nbsp;", u"&lt;&amp;&#160;"},
      {u"a>b", u"a&gt;b", u"a&gt;b", u"a&gt;b"},
      {u"say \"hi\"", u"say \"hi\"", u"say &quot;hi&quot;", u"say &quot;hi&quot;"},
      {u"a\tb", u"a\tb", u"a&#9;b", u"a&#9;b"},
      {String(u"\0\1\x08", 3), u"&#0;&#1;&#8;", u"&#0;&#1;&#8;", u"&#0;&#1;&#8;"},
      {u"line\r\nnext'", u"line\r\nnext'", u"line\r\nnext'", u"line\r\nnext'"},
      // Latin extended, Greek, Cyrillic, Hebrew and general punctuation stay.
      {u"\u0141\u03A9\u0416\u05D0\u2014\u2026", u"\u0141\u03A9\u0416\u05D0\u2014\u2026",
       u"\u0141\u03A9\u0416\u05D0\u2014\u2026", u"\u0141\u03A9\u0416\u05D0\u2014\u2026"},
      // Outside the basic plane: six hex digits in text, kept in attributes.
      {u"x\U0001F600y", u"x&#x01F600;y", u"x\U0001F600y", u"x\U0001F600y"},
      {u"\U0010FFFF", u"&#x10FFFF;", u"\U0010FFFF", u"\U0010FFFF"},
      // A named reference in text only.
      {u"a\u2192b", u"a&rarr;b", u"a\u2192b", u"a\u2192b"},
      // Unpaired surrogates: high at the end, high before a letter, a lone low.
      {String(u"a") + Char(0xD83D), u"a&#xFFFD;", u"a&#xFFFD;", u"a&#xFFFD;"},
      {String(1, Char(0xD83D)) + u"b", u"&#xFFFD;b", u"&#xFFFD;b", u"&#xFFFD;b"},
      {String(1, Char(0xDE00)) + u"<", u"&#xFFFD;&lt;", u"&#xFFFD;&lt;", u"&#xFFFD;&lt;"},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    // Adds the input to each failure message, since the expectations below look the same for all
    // rows.
    SCOPED_TRACE(StringToUtf8(c.in));
    EXPECT_EQ(HTMLEncode(c.in), c.text);
    EXPECT_EQ(HTMLEncodeAttr(c.in), c.attr);
    EXPECT_EQ(HTMLEncodeXml(c.in), c.xml);
    // Each builder form appends to its target, so the three results need a builder each.
    TFastString t, a, x;
    FastHTMLEncode(t, c.in);
    FastHTMLEncodeAttr(a, c.in);
    FastHTMLEncodeXml(x, c.in);
    EXPECT_EQ(t.AsString(), c.text);
    EXPECT_EQ(a.AsString(), c.attr);
    EXPECT_EQ(x.AsString(), c.xml);
  }
}

TEST(HtmlEncode, LengthHintOnlySizes) {
  // A wrong hint from the caller never changes or cuts the result.
  EXPECT_EQ(HTMLEncode(u"<<", 0), u"&lt;&lt;");
  // The two characters grow to eight, so neither 0 nor 1000 matches the input or the output
  // length.
  EXPECT_EQ(HTMLEncode(u"<<", 1000), u"&lt;&lt;");
  EXPECT_EQ(HTMLEncodeAttr(u"plain", 5), u"plain");
}

TEST(HtmlEncode, BuilderAndStringFormsAgree) {
  // Random texts over the interesting characters: both forms give the same text, and
  // decoding the text form's references gives the input back (unpaired surrogates
  // excepted, which become U+FFFD).
  const Char alphabet[] = {u'a',  u'<',   u'>',   u'&',   u'"',  u'\t',  0xA0,
                           0x3B1, 0x2192, 0xD83D, 0xDE00, u'\1', 0x4E2D, u' '};
  // A fixed seed gives the same 300 texts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    String s;
    // Lengths run from 0 to 39, so empty texts are covered as well.
    const int len = int(rng() % 40);
    // Drawing 0xD83D and then 0xDE00 makes the valid pair U+1F600. Any other neighbours leave
    // either one unpaired, so both paths through the surrogate handling get used.
    for (int i = 0; i < len; ++i) s += alphabet[rng() % std::size(alphabet)];
    TFastString fs(8);
    FastHTMLEncode(fs, s);
    // ASSERT ends the test at the first text on which the two forms differ, instead of reporting
    // up to 300 of them.
    ASSERT_EQ(fs.AsString(), HTMLEncode(s));
    TFastString fa(8);
    FastHTMLEncodeAttr(fa, s);
    ASSERT_EQ(fa.AsString(), HTMLEncodeAttr(s));
  }
}

// ---------------------------------------------------------------------------------
// Attribute text

TEST(HtmlAttributes, AttributeText) {
  // The constructor argument selects XML rules: false here, true for the xml object below.
  THtAttributes html(false);
  html.SetAttribute(u"checked", u"checked");
  html.SetAttribute(u"value", u"a\"b\t<");
  html.SetAttribute(u"id", u"x");
  // The attributes were set as checked, value, id but come out in name order. AsString puts no
  // space in front and writes checked in full.
  EXPECT_EQ(html.AsString(), u"checked=\"checked\" id=\"x\" value=\"a&quot;b&#9;&lt;\"");
  TFastString fs;
  // The builder form starts every attribute with a space, so it can follow a tag name directly,
  // and it shortens checked to the bare name.
  html.FastAsString(fs);
  EXPECT_EQ(fs.AsString(), u" checked id=\"x\" value=\"a&quot;b&#9;&lt;\"");

  // Under XML rules nothing is written bare, and the no-break space becomes a numeric reference,
  // because XML does not predefine nbsp.
  THtAttributes xml(true);
  xml.SetAttribute(u"checked", u"checked");
  xml.SetAttribute(u"nb", u"\u00A0");
  TFastString fx;
  xml.FastAsString(fx);
  EXPECT_EQ(fx.AsString(), u" checked=\"checked\" nb=\"&#160;\"");

  TFastRawString raw;
  // The UTF-8 form has the leading space too, but keeps checked="checked" even for an HTML object.
  html.FastAsUTF8String(raw);
  EXPECT_EQ(raw.AsString(), " checked=\"checked\" id=\"x\" value=\"a&quot;b&#9;&lt;\"");
  // U+0416 is written as its two UTF-8 bytes D0 96, while the no-break space is still a named
  // reference rather than raw bytes.
  THtAttributes u8(false);
  u8.SetAttribute(u"title", u"\u0416\u00A0");
  TFastRawString raw2;
  u8.FastAsUTF8String(raw2);
  EXPECT_EQ(raw2.AsString(), " title=\"\xD0\x96&nbsp;\"");

  THtAttributes empty;
  EXPECT_EQ(empty.AsString(), u"");
  // An entry without name cannot be written and is left out.
  THtAttributes odd;
  // Leaving the nameless entry out must not leave a separator behind either: the result starts
  // right at a.
  odd.Add(u"", u"v");
  odd.Add(u"a", u"1");
  EXPECT_EQ(odd.AsString(), u"a=\"1\"");
}

// ---------------------------------------------------------------------------------
// Compact HTML

TEST(HtmlWriter, Elements) {
  THtmlNode root;
  // An empty div needs its closing tag, whereas br, input and img below close themselves.
  THtNode* div = El(&root, u"div");
  EXPECT_EQ(Outer(div), u"<div></div>");
  THtNode* br = El(&root, u"br");
  EXPECT_EQ(Outer(br), u"<br/>");
  THtNode* input = El(&root, u"input");
  input->SetAttr(u"checked", u"checked");
  EXPECT_EQ(Outer(input), u"<input checked/>");
  // src is set first but alt is written first, so the writer's order does not depend on the order
  // of the SetAttr calls.
  THtNode* img = El(&root, u"img");
  img->SetAttr(u"src", u"a b.png");
  img->SetAttr(u"alt", u"x & y");
  EXPECT_EQ(Outer(img), u"<img alt=\"x &amp; y\" src=\"a b.png\"/>");
  THtNode* span = El(&root, u"span");
  span->SetAttr(u"class", u"c");
  EXPECT_EQ(Outer(span), u"<span class=\"c\"></span>");
  THtNode* p = El(&root, u"p");
  // The quote stays as it is in element text; only attribute values need it escaped.
  Txt(p, u"<&\u00A0\"");
  EXPECT_EQ(Outer(p), u"<p>&lt;&amp;&nbsp;\"</p>");
  // The tag xbody is written as body, in both the opening and the closing tag.
  THtNode* xbody = El(&root, u"xbody");
  El(xbody, u"hr");
  EXPECT_EQ(Outer(xbody), u"<body><hr/></body>");
  // A void element that has children after all keeps them.
  THtNode* odd = El(&root, u"br");
  Txt(odd, u"x");
  EXPECT_EQ(Outer(odd), u"<br>x</br>");
}

TEST(HtmlWriter, RawBodiesCommentsAndSections) {
  THtmlNode root;
  THtNode* script = El(&root, u"script");
  script->TagType = THTMLTokenType::htScript;
  // A script's code is the content of the element itself, not a text child, and is written without
  // escaping: a < or && turned into a reference would change the program.
  script->SetContent(u"if (a < b && c) x = \"</p>\";");
  EXPECT_EQ(Outer(script), u"<script>if (a < b && c) x = \"</p>\";</script>");
  script->SetAttr(u"type", u"text/javascript");
  script->SetAttr(u"async", u"async");
  // Script and style attributes are never written bare.
  EXPECT_EQ(Outer(script),
            u"<script async=\"async\" type=\"text/javascript\">if (a < b && c) x = "
            u"\"</p>\";</script>");
  // This node keeps the htIdent type that El gives it, so the tag name alone is enough to have its
  // content written raw.
  THtNode* style = El(&root, u"style");
  style->SetContent(u"a > b { }");
  EXPECT_EQ(Outer(style), u"<style>a > b { }</style>");

  THtNode* div = El(&root, u"div");
  Special(div, u"!", THTMLTokenType::htComment, u" a < b ");
  // The marker ? is the node's tag and the rest its content, so the writer adds only <? in front
  // and ?> behind. The space before ?> comes from the content.
  Special(div, u"?", THTMLTokenType::htDirective, u"php echo 1 ");
  // The < stays raw, because references are not decoded inside a CDATA section.
  Txt(div, u"x < y", THTMLTokenType::htCData);
  Txt(div, u"t");
  EXPECT_EQ(Outer(div), u"<div><!-- a < b --><?php echo 1 ?><![CDATA[x < y]]>t</div>");
}

TEST(HtmlWriter, MetaContentType) {
  THtmlNode root;
  THtNode* head = El(&root, u"head");
  THtNode* meta = El(head, u"meta");
  // The odd capitals show that the value is matched without regard to case and written in one
  // fixed spelling. The id set below is dropped from the output.
  meta->SetAttr(u"http-equiv", u"Content-TYPE");
  meta->SetAttr(u"content", u"text/html; charset=windows-1251");
  meta->SetAttr(u"id", u"m");
  // This builder has no character set, so the old charset=windows-1251 is cut and content ends
  // after the semicolon.
  EXPECT_EQ(Outer(head),
            u"<head><meta http-equiv=\"Content-Type\" content=\"text/html;\"/></head>");
  TFastString fs;
  // With a character set in the builder, the declaration names that one and not the one stored in
  // the node, so it fits the text being produced.
  fs.Charset = u"utf-8";
  // On an element, FastInnerHTML writes the element's own tag too, unlike InnerHTML, which gives
  // only what is inside.
  static_cast<THtmlNode*>(meta)->FastInnerHTML(fs);
  EXPECT_EQ(fs.AsString(),
            u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>");
  THtNode* other = El(head, u"meta");
  other->SetAttr(u"charset", u"utf-8");
  EXPECT_EQ(Outer(other), u"<meta charset=\"utf-8\"/>");
  // A meta charset element names the builder's character set too.
  TFastString cp;
  cp.Charset = u"windows-1251";
  static_cast<THtmlNode*>(other)->FastInnerHTML(cp);
  EXPECT_EQ(cp.AsString(), u"<meta charset=\"windows-1251\"/>");
  // The replacement happens in the output only; writing does not alter the node.
  EXPECT_EQ(other->GetAttribute(u"charset"), u"utf-8");
}

TEST(HtmlWriter, RootsInnerAndOuter) {
  // A root without tag writes its content and its children, no tags.
  THtmlNode root;
  THtNode* html = El(&root, u"html");
  THtNode* body = El(html, u"body");
  THtNode* p = El(body, u"p");
  p->SetAttr(u"id", u"1");
  Txt(p, u"a");
  El(body, u"br");
  Txt(body, u"b");
  EXPECT_EQ(root.OuterHTML(), u"<html><body><p id=\"1\">a</p><br/>b</body></html>");
  // Without a tag on the root there is nothing for OuterHTML to add, so both forms are equal.
  EXPECT_EQ(root.InnerHTML(), root.OuterHTML());
  EXPECT_EQ(static_cast<THtmlNode*>(body)->InnerHTML(), u"<p id=\"1\">a</p><br/>b");
  EXPECT_EQ(static_cast<THtmlNode*>(body)->OuterHTML(), u"<body><p id=\"1\">a</p><br/>b</body>");
  // A text node with a parent writes only its text, even were it given children.
  THtNode* t = Txt(body, u"<x>");
  // The child b is there to be ignored: for a text node below a parent only the escaped content
  // counts.
  El(t, u"b");
  EXPECT_EQ(Outer(t), u"&lt;x&gt;");
  // An empty root gives nothing; a lone text root gives its text.
  THtmlNode empty;
  EXPECT_EQ(empty.OuterHTML(), u"");
  THtmlNode text;
  // This node has neither parent nor tag, and its content is escaped like that of any text node.
  text.SetContent(u"1 < 2");
  EXPECT_EQ(text.OuterHTML(), u"1 &lt; 2");
  // A root with a tag writes it.
  THtmlNode div(u"div");
  EXPECT_EQ(div.OuterHTML(), u"<div></div>");
  EXPECT_EQ(div.InnerHTML(), u"");
}

// ---------------------------------------------------------------------------------
// Indented HTML

TEST(HtmlWriter, FormattedBlocksAndShortParagraphs) {
  THtmlNode root;
  THtNode* div = El(&root, u"div");
  // Short text stays on the line of its tags.
  Txt(El(div, u"p"), u"Short text");
  // Too long for one line, so the text gets a line of its own and loses its two leading blanks.
  // The root is level 0, div 1, p 2 and the text 3, which gives 3 * 2 = 6 spaces.
  Txt(El(div, u"p"),
      u"  A paragraph long enough that it does not fit on the line of its tags at all.");
  Txt(El(El(div, u"ul"), u"li"), u"x");
  EXPECT_EQ(
      Formatted(root),
      u"\r\n  <div>"
      u"\r\n    <p>Short text</p>"
      u"\r\n    <p>"
      u"\r\n      A paragraph long enough that it does not fit on the line of its tags at all."
      u"\r\n    </p>"
      u"\r\n    <ul>"
      u"\r\n      <li>x</li>"
      u"\r\n    </ul>"
      u"\r\n  </div>");
}

TEST(HtmlWriter, FormattedInlineAndSpecialNodes) {
  THtmlNode root;
  THtNode* body = El(&root, u"body");
  THtNode* p = El(body, u"p");
  Txt(p, u"a ");
  // The inline b adds no line break, so the blanks around it must survive: a break or a trim here
  // would change how the sentence reads. Having an element child, the paragraph is opened up
  // although its text is short.
  Txt(El(p, u"b"), u"bold");
  Txt(p, u" c");
  THtNode* script = El(body, u"script");
  script->SetAttr(u"src", u"x.js");
  // The code keeps a line break after the opening tag but loses its two leading blanks, and the
  // closing tag goes on a line of its own.
  script->SetContent(u"\r\n  run();");
  Txt(body, u"   ");  // blank text after a block vanishes
  // A comment is followed by a line break of its own. With the break that hr puts in front of
  // itself, this gives the empty line in the expected text.
  Special(body, u"!", THTMLTokenType::htComment, u"note");
  El(body, u"hr");
  THtNode* img = El(body, u"img");
  img->SetAttr(u"src", u"i.png");
  EXPECT_EQ(Formatted(root),
            u"\r\n  <body>"
            u"\r\n    <p>"
            u"\r\n      a <b>bold</b> c"
            u"\r\n    </p>"
            u"\r\n    <script src=\"x.js\">\r\nrun();"
            u"\r\n    </script>"
            u"\r\n    <!--note-->\r\n"
            u"\r\n    <hr/>"
            u"\r\n    <img src=\"i.png\"/>"
            u"\r\n  </body>");
}

TEST(HtmlWriter, FormattedDirectiveAndAfterBlock) {
  THtmlNode root;
  Special(&root, u"?", THTMLTokenType::htDirective, u"xml version=\"1.0\"");
  THtNode* x = El(&root, u"span");
  Txt(x, u"t");
  bool ab = false;
  TFastString fs;
  // The blanks at the end are removed before the line break is written: the writer also trims text
  // that was in the builder before the call.
  fs.Add(u"lead  ");
  root.FastFormattedHTML(fs, 0, 2, ab);
  EXPECT_EQ(fs.AsString(), u"lead\r\n<?xml version=\"1.0\"?>\r\n\r\n  <span>t</span>");
  // The last node written is an inline span, so the flag ends up false.
  EXPECT_FALSE(ab);
  // A block element leaves AfterBlock set for the caller.
  THtmlNode r2;
  El(&r2, u"div");
  THtNode* d = El(&r2, u"div");
  d->SetAttr(u"id", u"x");
  ab = false;
  TFastString f2;
  // Level 1 with 4 spaces per level indents by four. Only d is written; its sibling before it is
  // not part of the output.
  static_cast<THtmlNode*>(d)->FastFormattedHTML(f2, 1, 4, ab);
  EXPECT_EQ(f2.AsString(), u"\r\n    <div id=\"x\"></div>");
  EXPECT_TRUE(ab);
}

// ---------------------------------------------------------------------------------
// Text

TEST(HtmlText, InnerTextParagraphsAndSkippedContent) {
  THtmlNode root;
  THtNode* body = El(&root, u"body");
  Txt(El(body, u"p"), u"a");
  Txt(El(body, u"p"), u"b");
  // Only the second paragraph starts a new line. The first has nothing before it to be parted
  // from.
  EXPECT_EQ(static_cast<THtmlNode*>(body)->InnerText(), u"a\r\nb");

  THtmlNode r2;
  THtNode* b2 = El(&r2, u"body");
  Txt(b2, u"\r\n  ");
  THtNode* script = El(b2, u"script");
  script->TagType = THTMLTokenType::htScript;
  script->SetContent(u"var x;");
  THtNode* style = El(b2, u"style");
  style->TagType = THTMLTokenType::htStyle;
  style->SetContent(u"p{}");
  Special(b2, u"!", THTMLTokenType::htComment, u"c");
  Txt(El(El(b2, u"noscript"), u"p"), u"enable scripts");
  // CDATA is left out like script, style, comments and noscript, although it is a node with text;
  // no x shows up in the result.
  Txt(b2, u"x", THTMLTokenType::htCData);
  // Blanks at the start of a block are dropped, and those at its end go when the next block breaks
  // the line.
  Txt(El(b2, u"div"), u"  first  ");
  THtNode* p = El(b2, u"p");
  Txt(p, u"one");
  El(p, u"br");
  Txt(p, u"two ");
  THtNode* a = El(p, u"a");
  a->SetAttr(u"href", u"http://x");
  Txt(a, u"link");
  // Neither the image's alt text nor the link's href becomes part of InnerText.
  El(p, u"img")->SetAttr(u"alt", u"pic");
  // The script before the div counts as an earlier sibling (only blank text is
  // passed over), so even the div starts on a new line.
  EXPECT_EQ(static_cast<THtmlNode*>(b2)->InnerText(), u"\r\n  \r\nfirst\r\none\r\ntwo link");
}

TEST(HtmlText, InnerTextFirstBlockAndTables) {
  THtmlNode root;
  THtNode* body = El(&root, u"body");
  Txt(body, u" \r\n ");
  Txt(El(body, u"div"), u"  first  ");
  // Only blank text comes before the div, so no line break is added. The blanks after "first"
  // stay, because no further block follows to remove them.
  EXPECT_EQ(static_cast<THtmlNode*>(body)->InnerText(), u" \r\n first  ");

  THtmlNode r2;
  THtNode* table = El(&r2, u"table");
  // std::pair turns the literals into pointers, which gives both pairs the same type. *row.second
  // is then the first character, zero for u"", so the last cell of the second row gets no text
  // child.
  for (auto row : {std::pair(u"a", u"b"), std::pair(u"c", u"")}) {
    THtNode* tr = El(table, u"tr");
    Txt(El(tr, u"td"), row.first);
    THtNode* last = El(tr, u"th");
    if (*row.second) Txt(last, row.second);
    Txt(tr, u"\n");  // text after the last cell: it stays the last tagged child
  }
  // A TAB stands between a and b but none after b, the last cell of its row. None is left after c
  // either, as the cell behind it is empty.
  EXPECT_EQ(static_cast<THtmlNode*>(table)->InnerText(), u"\r\na\tb\r\nc");
  // A cell alone gets its TAB too when another tagged sibling follows.
  THtmlNode r3;
  THtNode* tr = El(&r3, u"tr");
  El(tr, u"td");
  El(tr, u"td");
  // Over the whole row the TAB of the empty first cell is gone and only the row's line break is
  // left. Asked on its own below, the same cell does give the TAB.
  EXPECT_EQ(static_cast<THtmlNode*>(tr)->InnerText(), u"\r\n");
  EXPECT_EQ(static_cast<THtmlNode*>(tr->GetNode(0))->InnerText(), u"\t");
}

TEST(HtmlText, FastInnerText) {
  THtmlNode root;
  THtNode* html = El(&root, u"html");
  Txt(El(El(html, u"head"), u"title"), u"T");
  THtNode* body = El(html, u"body");
  THtNode* p = El(body, u"p");
  Txt(p, u"see");
  THtNode* a = El(p, u"a");
  // The link gives its href and title, each with a blank on both sides, before its text: "see", "
  // u ", " t ", "here". That is where the two blanks between u and t come from.
  a->SetAttr(u"href", u"u");
  a->SetAttr(u"title", u"t");
  Txt(a, u"here");
  THtNode* tr = El(El(body, u"table"), u"tr");
  Txt(El(tr, u"td"), u"1");
  Txt(El(tr, u"th"), u"2");
  THtNode* script = El(body, u"script");
  script->TagType = THTMLTokenType::htScript;
  script->SetContent(u"x()");
  El(body, u"br");
  El(body, u"text");
  // An image has no text, so content set on it must not appear.
  El(body, u"img")->SetContent(u"never");
  // The title inside head and the script code are missing from the text. Unlike InnerText, this
  // form ends cells with line breaks and not with a TAB.
  EXPECT_EQ(FastText(&root), u"see u  t here\r\n1\r\n2\r\n\r\n\r\n \r\n");
  EXPECT_EQ(FastText(tr->GetNode(0)), u"1\r\n");
}

TEST(HtmlText, RawInnerText) {
  THtmlNode root;
  THtNode* div = El(&root, u"div");
  Txt(div, u"a ");
  Txt(El(div, u"b"), u"b");
  THtNode* script = El(div, u"script");
  script->TagType = THTMLTokenType::htScript;
  script->SetContent(u"no");
  Txt(El(div, u"noscript"), u"no");
  Special(div, u"!", THTMLTokenType::htComment, u"no");
  El(div, u"br");
  Txt(div, u" c");
  // Raw text is the plain joining of the text nodes: "a ", "b" and " c". The br adds no line
  // break, and no blanks are trimmed.
  EXPECT_EQ(root.RawInnerText(), u"a b c");
  // A script gives nothing even when it is the node asked.
  EXPECT_EQ(static_cast<THtmlNode*>(script)->RawInnerText(), u"");
}

TEST(HtmlText, HTMLtoTextOfEmptyText) {
  EXPECT_EQ(THtmlNode::HTMLtoText(u""), u"");
}

// ---------------------------------------------------------------------------------
// Node classes with writers of their own, and deep trees

class TStarNode : public THtmlNode {
  HT_NODE_CLASS(TStarNode);

 public:
  void FastInnerHTML(TFastString& FS) override { FS.Add(u"<star/>"); }
  void FastInnerText(TFastString& FS) override { FS.Add(u"(*)"); }
  String GetInnerText() override { return u"*"; }
  String GetRawInnerText() override { return u"+"; }
  void FastFormattedHTML(TFastString& FS, int32_t Level, int32_t, bool& AfterBlock) override {
    // The level goes into the output so that the test can check the depth handed to the node.
    FS.Add(u"[star ").Add(int64_t(Level)).AddChar(u']');
    // Reported as a block, so that the caller has to start a new line for the next element.
    AfterBlock = true;
  }
  // Goes together with the overrides above. TPlainNode overrides neither this nor any writer.
  bool HasCustomWriters() const noexcept override { return true; }
};
HT_NODE_CLASS_IMPL(TStarNode, THtmlNode)

// Derived without writers of its own: written like any node.
class TPlainNode : public THtmlNode {
  HT_NODE_CLASS(TPlainNode);
};
HT_NODE_CLASS_IMPL(TPlainNode, THtmlNode)

TEST(HtmlWriter, NodeClassesWithOwnWriters) {
  THtmlNode root;
  THtNode* span = El(&root, u"span");
  Txt(span, u"a");
  THtNode* star = span->CreateChild(&TStarNode::StaticClass());
  star->SetTag(u"star");
  // This child never shows in the output: a class with its own writers answers for everything
  // below it.
  Txt(star, u"hidden");
  THtNode* plain = span->CreateChild(&TPlainNode::StaticClass());
  plain->SetTag(u"i");
  Txt(plain, u"b");
  EXPECT_EQ(root.OuterHTML(), u"<span>a<star/><i>b</i></span>");
  EXPECT_EQ(root.InnerText(), u"a*b");
  EXPECT_EQ(FastText(&root), u"a(*)b");
  EXPECT_EQ(root.RawInnerText(), u"a+b");
  // The root is level 0, span 1 and star 2. As star sets AfterBlock, the inline i starts a new
  // line with 2 * 2 = 4 spaces, which it would not do after plain text.
  EXPECT_EQ(Formatted(root), u"<span>a[star 2]\r\n    <i>b</i></span>");
}

TEST(HtmlWriter, DeepTreesNeedNoStack) {
  // Deep enough that a writer calling itself once per level would risk running out of stack.
  constexpr int kDepth = 100000;
  THtmlNode root;
  THtNode* n = &root;
  for (int i = 0; i < kDepth; ++i) n = El(n, u"span");
  Txt(n, u"x");
  const String html = root.OuterHTML();
  // Each level adds <span> with 6 characters and </span> with 7, and the x adds one: 1300001 in
  // all.
  ASSERT_EQ(html.size(), size_t(kDepth) * 13 + 1);
  EXPECT_EQ(html.substr(0, 12), u"<span><span>");
  // The innermost span comes after 99999 opening tags of 6 characters each.
  EXPECT_EQ(html.find(u"<span>x</span></span>"), size_t(kDepth - 1) * 6);
  EXPECT_EQ(root.InnerText(), u"x");
  EXPECT_EQ(root.RawInnerText(), u"x");
  EXPECT_EQ(FastText(&root), u"x");
  // Inline elements alone cause no breaks or indentation, so the indented form equals the compact
  // one.
  EXPECT_EQ(Formatted(root), html);

  THtmlNode divs;
  n = &divs;
  for (int i = 0; i < kDepth; ++i) n = El(n, u"div");
  Txt(n, u" y ");
  // The nested blocks share one line break instead of adding one each, and the blanks around y are
  // dropped.
  EXPECT_EQ(divs.InnerText(), u"\r\ny");
  // FastInnerText gives each div its own CR LF and keeps the three characters of " y ".
  EXPECT_EQ(FastText(&divs).size(), size_t(kDepth) * 2 + 3);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// The case-folding reader stores SVG names in lower case; inside an svg element
// the writers give the names with capitals back.
TEST(HtmlWriter, SvgNamesKeepTheirCapitals) {
  THtmlNode root;
  // Parsed rather than built with El, because the lower-case names under test come from the
  // reader.
  root.Parse(
      u"<div><svg><defs><linearGradient id=\"a\"><stop/></linearGradient><radialGradient "
      u"id=\"b\"/><clipPath id=\"c\"><rect/></clipPath></defs><foreignObject><p>x</p>"
      u"</foreignObject><filter><feGaussianBlur/></filter><text><textPath>t</textPath></text>"
      u"</svg><lineargradient></lineargradient></div>");
  const std::string out = StringToUtf8(root.OuterHTML());
  for (const char* part :
       {"<linearGradient id=\"a\"><stop></stop></linearGradient>",
        "<radialGradient id=\"b\"></radialGradient>", "<clipPath id=\"c\"><rect></rect></clipPath>",
        "<foreignObject><p>x</p></foreignObject>", "<feGaussianBlur></feGaussianBlur>",
        "<textPath>t</textPath>"})
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  // Outside svg the name stays as read; the tree keeps its lower-case names.
  EXPECT_NE(out.find("</svg><lineargradient></lineargradient>"), std::string::npos) << out;
  THtNode* svg = nullptr;
  // Walks the whole tree with NextNode and stops at the first svg element.
  for (THtNode* n = &root; n && !svg; n = n->NextNode())
    if (n->Tag() == u"svg") svg = n;
  ASSERT_NE(svg, nullptr);
  // The first child of svg is defs, and its first child is the gradient.
  EXPECT_EQ(svg->GetNode(0)->GetNode(0)->Tag(), u"lineargradient");
  // The indented writer too.
  TFastString fs;
  bool after = false;
  // Writing starts at the svg element itself, so the capitals cannot depend on having passed
  // through its parent.
  static_cast<THtmlNode*>(svg)->FastFormattedHTML(fs, 0, 2, after);
  const std::string formatted = StringToUtf8(fs.AsString());
  EXPECT_NE(formatted.find("<linearGradient"), std::string::npos) << formatted;
  EXPECT_NE(formatted.find("</clipPath>"), std::string::npos) << formatted;
  // The one lineargradient that keeps its lower case lies outside svg and is not written here, so
  // any match would be a missed opening or closing tag.
  EXPECT_EQ(formatted.find("lineargradient"), std::string::npos) << formatted;
}

}  // namespace
}  // namespace ht
