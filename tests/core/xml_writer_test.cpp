// The XML writers: escaping, the compact and indented forms, UTF-8 output and the
// file savers. Trees are built by hand here; reading XML is tested elsewhere.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/base/fast_string.h"
#include "core/base/str_utils.h"
#include "core/encoding/codepage.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "core/xml_json/xml_writer.h"
#include "test_util.h"

namespace {

using namespace ht;

using httest::U8;

const std::string kHeader = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// A child without tag of the given kind.
THtXMLNode* AddText(THtXMLNode* parent, StringView text,
                    THTMLTokenType kind = THTMLTokenType::htUnknown) {
  auto n = THtXMLNode::CreateFromName(u"", text, nullptr);
  n->TagType = kind;
  return parent->AddNode(std::move(n));
}

TEST(XMLEncode, Table) {
  struct Case {
    String in;
    const char* out;
  } cases[] = {
      {u"a<b & c>d", "a&lt;b &amp; c&gt;d"},
      {u"say \"hi\"\t'x'\r\n", "say \"hi\"\t'x'&#13;\n"},  // a reader reads a raw CR LF as LF
      {String(u"\x01") + u"|" + String(1, u'\0') + u"|\x08|\x0B", "&#1;|&#0;|&#8;|\x0B"},
      {u"a\u00A0b", "a&#160;b"},
      {u"\U0001F600!", "&#x01F600;!"},
      {u"\U0010FFFF", "&#x10FFFF;"},
      {u"\u00e9\u4e2d", "\xC3\xA9\xE4\xB8\xAD"},
      // Unpaired surrogates become the replacement character.
      {String(1, Char(0xD83D)) + u"x", "&#xFFFD;x"},
      {u"x" + String(1, Char(0xDE00)), "x&#xFFFD;"},
      {String(1, Char(0xD83D)), "&#xFFFD;"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    const String enc = XMLEncode(c.in);
    EXPECT_EQ(U8(enc), c.out) << U8(c.in);
    EXPECT_EQ(int32_t(enc.size() - c.in.size()), XMLEncodeExtraLength(c.in)) << U8(c.in);
    EXPECT_EQ(XMLEncode(c.in, XMLEncodeExtraLength(c.in)), enc);
  }
  // A wrong hint is only a hint.
  EXPECT_EQ(U8(XMLEncode(u"<<<", 0)), "&lt;&lt;&lt;");
  EXPECT_EQ(U8(XMLEncode(u"plain", 50)), "plain");
}

TEST(XMLWriter, ElementsAndKinds) {
  THtXMLNode a;
  a.SetTag(u"a");
  EXPECT_EQ(U8(a.Code()), "<a/>");
  a.Nodes();  // an existing but empty child list gives an end tag
  EXPECT_EQ(U8(a.Code()), "<a></a>");

  THtXMLNode r;
  r.SetTag(u"r");
  r.SetAttr(u"z", u"1");
  r.SetAttr(u"b", u"say \"x\" & <y>\t\u00A0");
  AddText(&r, u"x < y", THTMLTokenType::htComment);
  AddText(&r, u"xml-stylesheet href=\"a\"", THTMLTokenType::htDirective);
  AddText(&r, u"<raw> & ]]> more", THTMLTokenType::htCData);
  AddText(&r, u"t&t");
  AddText(&r, u"DOCTYPE x", THTMLTokenType::htCustom);
  r.Add(u"e")->SetValue(u"v");
  EXPECT_EQ(U8(r.Code()),
            "<r b=\"say &quot;x&quot; &amp; &lt;y&gt;&#9;&#160;\" z=\"1\"><!--x < y-->"
            "<?xml-stylesheet href=\"a\"?><![CDATA[<raw> & ]]]]><![CDATA[> more]]>t&amp;t"
            "<!DOCTYPE x><e>v</e></r>");
  EXPECT_EQ(U8(r.InnerCode()).substr(0, 12), "<!--x < y-->");
}

TEST(XMLWriter, LineBreaksInAttributesReadBackAsWritten) {
  THtXMLNode r;
  r.SetTag(u"r");
  const String value = u"one\ntwo\r\n\tthree";
  r.SetAttr(u"a", value);
  const std::string expected = "<r a=\"one&#10;two&#13;&#10;&#9;three\"/>";
  EXPECT_EQ(U8(r.Code()), expected);
  EXPECT_EQ(r.UTF8Code(false), expected);
  // Raw breaks would come back as spaces (attribute-value normalisation).
  EXPECT_EQ(THtXMLNode::Create(r.Code())->GetAttribute(u"a"), value);
  // Text keeps its breaks raw.
  THtXMLNode t;
  t.SetTag(u"t");
  AddText(&t, u"a\nb");
  EXPECT_EQ(U8(t.Code()), "<t>a\nb</t>");
}

TEST(XMLWriter, OwnContentRules) {
  THtXMLNode a;
  a.SetTag(u"a");
  a.SetContent(u"\n  ");
  a.Add(u"b");
  AddText(&a, u"\n");
  // Compact UTF-16 drops blank own content when there are children, UTF-8 keeps it.
  EXPECT_EQ(U8(a.Code()), "<a><b/>\n</a>");
  EXPECT_EQ(a.UTF8Code(false), "<a>\n  <b/>\n</a>");
  // Text without children is always written.
  THtXMLNode t;
  t.SetTag(u"t");
  t.SetContent(u"  ");
  EXPECT_EQ(U8(t.Code()), "<t>  </t>");
  // InnerCode gives the own content as it stands.
  THtXMLNode x;
  x.SetTag(u"x");
  x.SetContent(u"x<y");
  EXPECT_EQ(U8(x.InnerCode()), "x<y");
  x.Add(u"c");
  EXPECT_EQ(U8(x.InnerCode()), "x<y<c/>");
  EXPECT_EQ(U8(THtXMLNode().InnerCode()), "");
  // An element that preserves space keeps its blank own content.
  THtXMLNode p;
  p.SetTag(u"p");
  p.SetPreserveSpace(true);
  p.SetContent(u"  ");
  p.Add(u"b");
  EXPECT_EQ(U8(p.Code()), "<p>  <b/></p>");
}

// <root a="1"><b><c>text</c><d/></b><e>x</e></root>, with a processing instruction.
std::unique_ptr<THtXMLNode> Sample() {
  auto root = THtXMLNode::CreateFromName(u"root", u"", nullptr);
  root->TagType = THTMLTokenType::htIdent;
  root->SetAttr(u"a", u"1");
  THtXMLNode* b = root->Add(u"b");
  b->Add(u"c")->SetValue(u"text");
  b->Add(u"d");
  root->Add(u"e")->SetValue(u"x");
  root->AddProcessingInstruction(u"xml-stylesheet href=\"s.xsl\"");
  return root;
}

TEST(XMLWriter, CompactAndFormatted) {
  auto root = Sample();
  EXPECT_EQ(U8(root->Code()),
            "<?xml-stylesheet href=\"s.xsl\"?>\r\n"
            "<root a=\"1\"><b><c>text</c><d/></b><e>x</e></root>");
  EXPECT_EQ(U8(root->FormattedCode()),
            "<?xml-stylesheet href=\"s.xsl\"?>\r\n"
            "<root a=\"1\">\r\n  <b>\r\n    <c>text</c>\r\n    <d/>\r\n  </b>\r\n  <e>x</e>\r\n"
            "</root>");
  // A subtree is written as a root, and its parent link survives.
  THtXMLNode* b = root->NodebyName(u"b");
  EXPECT_EQ(U8(b->FormattedCode()), "<b>\r\n  <c>text</c>\r\n  <d/>\r\n</b>");
  EXPECT_EQ(b->Parent(), root.get());
  // UTF-8 forms: no processing instructions, header on request.
  EXPECT_EQ(root->UTF8Code(false), "<root a=\"1\"><b><c>text</c><d/></b><e>x</e></root>");
  EXPECT_EQ(root->UTF8Code(true),
            kHeader + "\n<root a=\"1\"><b><c>text</c><d/></b><e>x</e></root>");
  EXPECT_EQ(root->UTF8FormattedCode(true),
            kHeader +
                "\r\n<root a=\"1\">\r\n  <b>\r\n    <c>text</c>\r\n    <d/>\r\n  </b>\r\n"
                "  <e>x</e>\r\n</root>");
  EXPECT_EQ(root->UTF8FormattedCode(false).substr(0, 8), "\r\n<root ");

  THtXMLNode r;
  r.SetTag(u"r");
  EXPECT_EQ(r.UTF8Code(true), kHeader + "\n<r/>");
  EXPECT_EQ(kHeader.size(), 55u);
}

TEST(XMLWriter, FormattedKeepsPreservedSpaceAndMixedText) {
  THtXMLNode p;
  p.SetTag(u"p");
  p.SetPreserveSpace(true);
  p.SetContent(u" ");
  p.Add(u"b")->Add(u"c");
  AddText(&p, u" tail ");
  // Nothing is added inside an element that preserves space.
  EXPECT_EQ(U8(p.FormattedCode()), "<p> <b><c/></b> tail </p>");
  // Text children follow without a line break; a node with only text stays on one line.
  THtXMLNode m;
  m.SetTag(u"m");
  m.SetContent(u"one");
  m.Add(u"b");
  AddText(&m, u"two");
  EXPECT_EQ(U8(m.FormattedCode()), "<m>one\r\n  <b/>two\r\n</m>");
}

TEST(XMLWriter, Utf8OutputIsValid) {
  THtXMLNode r;
  r.SetTag(u"\u0442\u043e\u0432\u0430\u0440");
  r.SetAttr(u"name", String(u"\u041f\u0440\u0438 ") + Char(0xD83D) + u"\U0001F600");
  r.SetContent(String(u"\u00e9 ") + Char(0xDC00) + u"\U0001F69A");
  const std::string s = r.UTF8Code(false);
  EXPECT_TRUE(IsValidUtf8(s));
  EXPECT_EQ(
      s,
      "<\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80 name=\"\xD0\x9F\xD1\x80\xD0\xB8 &#xFFFD;"
      "\xF0\x9F\x98\x80\">\xC3\xA9 &#xFFFD;&#x01F69A;</\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80>");
  EXPECT_TRUE(IsValidUtf8(r.UTF8FormattedCode(true)));
}

// The UTF-8 writer escapes and transcodes in one pass, eight units at a time where
// it can; whatever the text, it must give the UTF-8 form of what the UTF-16 writer
// gives. Random text of every length up to a few vectors, drawn from units that
// take each path (escaped ASCII, plain ASCII, two and three bytes, U+00A0, pairs
// and unpaired surrogates), as the content and an attribute of a leaf and as a
// comment.
TEST(XMLWriter, Utf8FormIsTheUtf16FormTranscoded) {
  const Char units[] = {u'a',  u' ',  u'&',   u'<',   u'>',   u'"',   u'\t',  u'\n',
                        0,     7,     8,      9,      0x7F,   0x80,   0xA0,   0x416,
                        0x7FF, 0x800, 0x20AC, 0xFFFD, 0xD83D, 0xDE00, 0xDBFF, 0xDC00};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 3000; ++round) {
    String text;
    const int len = int(next() % 40);
    // Mostly one kind of unit with others sprinkled in, so long clean runs occur.
    const Char common = units[next() % std::size(units)];
    for (int i = 0; i < len; ++i) text += next() % 4 ? common : units[next() % std::size(units)];
    THtXMLNode r;
    r.SetTag(u"r");
    r.SetAttr(u"v", text);
    r.SetContent(u"x" + text);  // never blank: blank content is a layout rule of its own
    AddText(&r, text, THTMLTokenType::htComment);
    EXPECT_EQ(r.UTF8Code(false), StringToUtf8(r.Code())) << "round " << round;
    TFastRawString fs(64);  // small chunks: every value opens a new one
    r.FastUTF8Code(fs);
    EXPECT_EQ(fs.AsString(), StringToUtf8(r.Code())) << "round " << round;
  }
}

// Whole random trees: every kind of node, nesting, attributes, elements that
// preserve space, names ending in "/", text of every length from the units above.
// Both UTF-8 forms must be the UTF-16 forms transcoded (the indented UTF-8 form
// puts a line break before the root), whatever sink they are written to, and the
// string is sized exactly once: its capacity is its size.
TEST(XMLWriter, Utf8FormsOfRandomTreesAreTheUtf16FormsTranscoded) {
  const Char units[] = {u'a',  u' ',   u'&',   u'<',   u'>',   u'"',   u'\t', u'\n', u']',
                        0,     7,      8,      0x7F,   0x80,   0xA0,   0x416, 0x44F, 0x7FF,
                        0x800, 0x2014, 0xFFFD, 0xD83D, 0xDE00, 0xDBFF, 0xDC00};
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  auto text = [&](bool NonBlank) {
    String t;
    const int len = int(next() % (next() % 8 == 0 ? 200 : 24));
    const Char a = units[next() % std::size(units)], b = units[next() % std::size(units)];
    for (int i = 0; i < len; ++i)
      t += next() % 9 == 0 ? units[next() % std::size(units)] : next() % 3 ? a : b;
    if (NonBlank && !t.empty() && BlankString(t)) t += u'x';  // blank own content is layout
    return t;
  };
  const THTMLTokenType kinds[] = {THTMLTokenType::htUnknown, THTMLTokenType::htComment,
                                  THTMLTokenType::htDirective, THTMLTokenType::htCData,
                                  THTMLTokenType::htCustom};
  for (int round = 0; round < 300; ++round) {
    THtXMLNode root;
    root.SetTag(u"root");
    std::vector<THtXMLNode*> elements{&root};
    const int count = int(next() % 60);
    for (int i = 0; i < count; ++i) {
      THtXMLNode* parent = elements[next() % elements.size()];
      if (next() % 3 == 0) {
        AddText(parent, text(false), kinds[next() % std::size(kinds)]);
        continue;
      }
      THtXMLNode* e = parent->Add(next() % 10 == 0 ? u"\u0442\u043e\u0432/" : u"item");
      for (int k = int(next() % 4); k > 0; --k)
        e->SetAttr(k == 1 ? u"a" : k == 2 ? u"\u0446\u0432\u0435\u0442" : u"b", text(false));
      if (next() % 2) e->SetContent(text(true));
      if (next() % 8 == 0) e->SetPreserveSpace(true);
      elements.push_back(e);
    }
    const std::string compact = root.UTF8Code(false), formatted = root.UTF8FormattedCode(false);
    ASSERT_EQ(compact, StringToUtf8(root.Code())) << "round " << round;
    ASSERT_EQ(formatted, "\r\n" + StringToUtf8(root.FormattedCode())) << "round " << round;
    TFastRawString fs(64);
    root.FastUTF8Code(fs);
    ASSERT_EQ(fs.AsString(), compact) << "round " << round;
    TFastRawString ff(64);
    root.FastUTF8FormattedCode(ff);
    ASSERT_EQ(ff.AsString(), formatted) << "round " << round;
    // (libstdc++ gives a string at least 30 bytes when it first leaves the inline buffer.)
    for (const std::string* s : {&compact, &formatted}) {
      if (s->size() >= 30) {
        EXPECT_EQ(s->capacity(), s->size()) << "round " << round;
      }
    }
  }
}

// Every form of the writer on a table of trees, byte for byte: the compact and the
// indented UTF-8 forms with their header, and the UTF-16 forms (compared as UTF-8).
// Trees are read from XML or built by hand where the reader would change the text.
struct TWriterCase {
  const char* Name;
  std::function<std::unique_ptr<THtXMLNode>()> Tree;
  std::string Compact, Formatted, Code, FormattedCode;
};

std::unique_ptr<THtXMLNode> Element(StringView Tag) {
  auto n = THtXMLNode::CreateFromName(Tag, u"", nullptr);
  n->TagType = THTMLTokenType::htIdent;
  return n;
}

// A C++ literal of s, for a failure message that gives the text to expect.
std::string Literal(const std::string& s) {
  std::string r = "\"";
  bool hex = false;  // a hex escape ends only where no hex digit follows
  for (const unsigned char c : s) {
    if (hex && std::isxdigit(c)) r += "\"\"";
    hex = false;
    if (c == '"' || c == '\\') {
      r += '\\', r += char(c);
    } else if (c == '\n') {
      r += "\\n";
    } else if (c == '\r') {
      r += "\\r";
    } else if (c == '\t') {
      r += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      r += buf;
      hex = true;
    } else {
      r += char(c);
    }
  }
  return r + "\"";
}

TEST(XMLWriter, FormsOfATableOfTrees) {
  const TWriterCase cases[] = {
      {"attribute values",
       [] {
         auto r = Element(u"r");
         r->SetAttr(u"q", u"say \"hi\" 'there'");
         r->SetAttr(u"m", u"a<b & c>d");
         r->SetAttr(u"w", u"one\r\ntwo\tthree\nfour\rfive");
         r->SetAttr(u"c", String(u"\x01") + u"|" + Char(0) + u"|\x08|\x0B|\u00A0");
         r->SetAttr(u"e", u"");
         return r;
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r "
       "c=\"&#1;|&#0;|&#8;|\x0B|&#160;\" e=\"\" m=\"a&lt;b &amp; c&gt;d\" q=\"say &quot;hi&quot; "
       "'there'\" w=\"one&#13;&#10;two&#9;three&#10;four&#13;five\"/>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r "
       "c=\"&#1;|&#0;|&#8;|\x0B|&#160;\" e=\"\" m=\"a&lt;b &amp; c&gt;d\" q=\"say &quot;hi&quot; "
       "'there'\" w=\"one&#13;&#10;two&#9;three&#10;four&#13;five\"/>",
       "<r c=\"&#1;|&#0;|&#8;|\x0B|&#160;\" e=\"\" m=\"a&lt;b &amp; c&gt;d\" q=\"say "
       "&quot;hi&quot; 'there'\" w=\"one&#13;&#10;two&#9;three&#10;four&#13;five\"/>",
       "<r c=\"&#1;|&#0;|&#8;|\x0B|&#160;\" e=\"\" m=\"a&lt;b &amp; c&gt;d\" q=\"say "
       "&quot;hi&quot; 'there'\" w=\"one&#13;&#10;two&#9;three&#10;four&#13;five\"/>"},
      {"text escapes",
       [] {
         auto r = Element(u"t");
         r->SetContent(u"a<b & c>d \"q\" 'a'\ttab\r\nCRLF\rCR\nLF \u00A0 \x02");
         return r;
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<t>a&lt;b &amp; c&gt;d "
       "\"q\" 'a'\ttab&#13;\nCRLF&#13;CR\nLF &#160; &#2;</t>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<t>a&lt;b &amp; c&gt;d "
       "\"q\" 'a'\ttab&#13;\nCRLF&#13;CR\nLF &#160; &#2;</t>",
       "<t>a&lt;b &amp; c&gt;d \"q\" 'a'\ttab&#13;\nCRLF&#13;CR\nLF &#160; &#2;</t>",
       "<t>a&lt;b &amp; c&gt;d \"q\" 'a'\ttab&#13;\nCRLF&#13;CR\nLF &#160; &#2;</t>"},
      {"CDATA, comments, processing instructions, declarations",
       [] {
         auto r = THtXMLNode::Create(
             u"<?xml version=\"1.0\"?><!DOCTYPE doc><doc><!-- a < b & c -->"
             u"<?target data \"x\"?><![CDATA[<raw> & ]]]]><![CDATA[> more]]>"
             u"<e>x</e><!---->tail</doc>");
         auto* c = r->Add(u"c");
         AddText(c, u"one ]]> two ]]>", THTMLTokenType::htCData);
         AddText(c, u"--x", THTMLTokenType::htCustom);
         AddText(c, u"DOCTYPE y", THTMLTokenType::htCustom);
         return r;
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE doc>\n<doc><!-- a "
       "< b & c "
       "--><?target data \"x\"?><![CDATA[<raw> & ]]]]><![CDATA[> "
       "more]]><e>x</e><!---->tail<c><![CDATA[one ]]]]><![CDATA[> two "
       "]]]]><![CDATA[>]]>--x<!DOCTYPE y></c></doc>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!DOCTYPE "
       "doc>\r\n<doc><!-- a < b & c "
       "--><?target data \"x\"?><![CDATA[<raw> & ]]]]><![CDATA[> more]]>\r\n  "
       "<e>x</e><!---->tail\r\n  <c><![CDATA[one ]]]]><![CDATA[> two "
       "]]]]><![CDATA[>]]>--x<!DOCTYPE y></c>\r\n</doc>",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE doc>\r\n<doc><!-- a < b & c --><?target data "
       "\"x\"?><![CDATA[<raw> & "
       "]]]]><![CDATA[> more]]><e>x</e><!---->tail<c><![CDATA[one ]]]]><![CDATA[> two "
       "]]]]><![CDATA[>]]>--x<!DOCTYPE y></c></doc>",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE doc>\r\n<doc><!-- a < b & c --><?target data "
       "\"x\"?><![CDATA[<raw> & "
       "]]]]><![CDATA[> more]]>\r\n  <e>x</e><!---->tail\r\n  <c><![CDATA[one ]]]]><![CDATA[> two "
       "]]]]><![CDATA[>]]>--x<!DOCTYPE y></c>\r\n</doc>"},
      {"Cyrillic and astral characters",
       [] {
         auto r = Element(u"\u0442\u043e\u0432\u0430\u0440\u044b");
         auto* g = r->Add(u"\u0442\u043e\u0432\u0430\u0440");
         g->SetAttr(u"\u0446\u0432\u0435\u0442", u"\u0441\u0435\u0440\u044b\u0439 \U0001F600");
         g->SetContent(u"\u0428\u0430\u043f\u043a\u0430 \U0001F9E2 \u4e2d " +
                       String(1, Char(0xD83D)) + u"!");
         r->Add(u"\u0446\u0435\u043d\u0430")->SetValue(u"572.35 \u20bd");
         return r;
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\" "
       "standalone=\"yes\"?>\n<\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8B><"
       "\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80 "
       "\xD1\x86\xD0\xB2\xD0\xB5\xD1\x82=\"\xD1\x81\xD0\xB5\xD1\x80\xD1\x8B\xD0\xB9 "
       "\xF0\x9F\x98\x80\">\xD0\xA8\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 &#x01F9E2; \xE4\xB8\xAD "
       "&#xFFFD;!</"
       "\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80><\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0>572.35 "
       "\xE2\x82\xBD</\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0></"
       "\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8B>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" "
       "standalone=\"yes\"?>\r\n<\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8B>\r\n  "
       "<\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80 "
       "\xD1\x86\xD0\xB2\xD0\xB5\xD1\x82=\"\xD1\x81\xD0\xB5\xD1\x80\xD1\x8B\xD0\xB9 "
       "\xF0\x9F\x98\x80\">\xD0\xA8\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 &#x01F9E2; \xE4\xB8\xAD "
       "&#xFFFD;!</\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80>\r\n  "
       "<\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0>572.35 "
       "\xE2\x82\xBD</\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0>\r\n</"
       "\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8B>",
       "<\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8B><"
       "\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80 "
       "\xD1\x86\xD0\xB2\xD0\xB5\xD1\x82=\"\xD1\x81\xD0\xB5\xD1\x80\xD1\x8B\xD0\xB9 "
       "\xF0\x9F\x98\x80\">\xD0\xA8\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 &#x01F9E2; \xE4\xB8\xAD "
       "&#xFFFD;!</"
       "\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80><\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0>572.35 "
       "\xE2\x82\xBD</\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0></"
       "\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8B>",
       "<\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8B>\r\n  "
       "<\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80 "
       "\xD1\x86\xD0\xB2\xD0\xB5\xD1\x82=\"\xD1\x81\xD0\xB5\xD1\x80\xD1\x8B\xD0\xB9 "
       "\xF0\x9F\x98\x80\">\xD0\xA8\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 &#x01F9E2; \xE4\xB8\xAD "
       "&#xFFFD;!</\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80>\r\n  "
       "<\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0>572.35 "
       "\xE2\x82\xBD</\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0>\r\n</"
       "\xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8B>"},
      {"empty elements and names ending in a slash",
       [] {
         auto r = Element(u"r");
         r->Add(u"a");
         r->Add(u"b")->Nodes();
         r->Add(u"c")->SetAttr(u"x", u"1");
         r->Add(u"d/")->SetAttr(u"y", u"2");
         r->Add(u"e/")->SetValue(u"v");
         r->Add(u"f")->Add(u"g")->Add(u"h");
         return r;
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r><a/><b></b><c "
       "x=\"1\"/><d></d><e>v</e><f><g><h/></g></f></r>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r>\r\n  <a/>\r\n  "
       "<b></b>\r\n  <c x=\"1\"/>\r\n  <d></d>\r\n  <e>v</e>\r\n  <f>\r\n    <g>\r\n      <h/>\r\n "
       "   </g>\r\n  </f>\r\n</r>",
       "<r><a/><b></b><c x=\"1\"/><d></d><e>v</e><f><g><h/></g></f></r>",
       "<r>\r\n  <a/>\r\n  <b></b>\r\n  <c x=\"1\"/>\r\n  <d></d>\r\n  <e>v</e>\r\n  <f>\r\n    "
       "<g>\r\n      <h/>\r\n    </g>\r\n  </f>\r\n</r>"},
      {"indentation of a read document",
       [] {
         return THtXMLNode::Create(
             u"<goods seller=\"1\">\n  <item id=\"7\">\n    <name>Cap &amp; scarf</name>\n"
             u"    <price currency=\"RUB\">572.35</price>\n    <empty/>\n  </item>\n"
             u"  <item id=\"8\"><name>x</name>mixed <b>bold</b> text</item>\n</goods>\n");
       },
       // The blanks after an element's last child stand there, the others before its
       // first child.
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<goods seller=\"1\">\n  \n  "
       "<item id=\"7\">\n    \n    \n    <name>Cap &amp; scarf</name><price "
       "currency=\"RUB\">572.35</price><empty/>\n  </item><item id=\"8\"><name>x</name>mixed "
       "<b>bold</b> text</item>\n</goods>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<goods seller=\"1\">\r\n  "
       "<item id=\"7\">\r\n    <name>Cap &amp; scarf</name>\r\n    <price "
       "currency=\"RUB\">572.35</price>\r\n    <empty/>\r\n  </item>\r\n  <item id=\"8\">\r\n    "
       "<name>x</name>mixed \r\n    <b>bold</b> text\r\n  </item>\r\n</goods>",
       "<goods seller=\"1\"><item id=\"7\"><name>Cap &amp; scarf</name><price "
       "currency=\"RUB\">572.35</price><empty/></item><item id=\"8\"><name>x</name>mixed "
       "<b>bold</b> text</item></goods>",
       "<goods seller=\"1\">\r\n  <item id=\"7\">\r\n    <name>Cap &amp; scarf</name>\r\n    "
       "<price currency=\"RUB\">572.35</price>\r\n    <empty/>\r\n  </item>\r\n  <item "
       "id=\"8\">\r\n    <name>x</name>mixed \r\n    <b>bold</b> text\r\n  </item>\r\n</goods>"},
      {"preserved space",
       [] {
         auto r = Element(u"r");
         auto* p = r->Add(u"p");
         p->SetPreserveSpace(true);
         p->SetContent(u"  ");
         p->Add(u"b")->Add(u"c")->SetValue(u" x ");
         AddText(p, u" tail ");
         r->Add(u"q")->Add(u"s");
         return r;
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r><p>  <b><c> x </c></b> "
       "tail </p><q><s/></q></r>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r>\r\n  <p>  <b><c> x "
       "</c></b> tail </p>\r\n  <q>\r\n    <s/>\r\n  </q>\r\n</r>",
       "<r><p>  <b><c> x </c></b> tail </p><q><s/></q></r>",
       "<r>\r\n  <p>  <b><c> x </c></b> tail </p>\r\n  <q>\r\n    <s/>\r\n  </q>\r\n</r>"},
  };
  for (const TWriterCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto tree = c.Tree();
    const std::string compact = tree->UTF8Code(true), formatted = tree->UTF8FormattedCode(true),
                      code = U8(tree->Code()), formattedCode = U8(tree->FormattedCode());
    EXPECT_EQ(compact, c.Compact) << Literal(compact);
    EXPECT_EQ(formatted, c.Formatted) << Literal(formatted);
    EXPECT_EQ(code, c.Code) << Literal(code);
    EXPECT_EQ(formattedCode, c.FormattedCode) << Literal(formattedCode);
  }
}

// Indentation deeper than the writer's buffer of spaces: two spaces a level still.
TEST(XMLWriter, IndentationOfDeepTrees) {
  THtXMLNode root;
  root.SetTag(u"n");
  THtXMLNode* n = &root;
  const int depth = 150;
  for (int i = 0; i < depth; ++i) n = n->Add(u"n");
  n->SetValue(u"deep");
  std::string expected;
  for (int i = 0; i <= depth; ++i) expected += "\r\n" + std::string(2 * size_t(i), ' ') + "<n>";
  expected += "deep</n>";
  for (int i = depth - 1; i >= 0; --i)
    expected += "\r\n" + std::string(2 * size_t(i), ' ') + "</n>";
  EXPECT_EQ(root.UTF8FormattedCode(false), expected);
  EXPECT_EQ(U8(root.FormattedCode()), expected.substr(2));
}

TEST(XMLWriter, DeepTreesAreWrittenWithoutRecursion) {
  THtXMLNode root;
  root.SetTag(u"n");
  THtXMLNode* n = &root;
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) n = n->Add(u"n");
  const std::string s = root.UTF8Code(false);
  EXPECT_EQ(s.size(), size_t(depth) * 7 + 4);
}

TEST(XMLWriter, SaversWriteMarkHeaderAndReplaceAtomically) {
  auto root = Sample();
  const std::string dir = httest::TempDir() + "xml_savers/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const String f = Utf8ToString(dir + "config.xml");
  httest::TempFile("xml_savers/config.xml", "old contents");
  root->SaveToFileUTF8(f);
  EXPECT_EQ(LoadFileToRaw(f), "\xEF\xBB\xBF" + root->UTF8Code(true));
  root->SaveToFileUTF8Format(f);
  EXPECT_EQ(LoadFileToRaw(f), "\xEF\xBB\xBF" + root->UTF8FormattedCode(true));
  // Only the target is left in the folder: no temporary files.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  // ANSI: the code page's bytes; characters it lacks become '?'.
  THtXMLNode a;
  a.SetTag(u"a");
  a.SetContent(u"\u041f\u0440\u0438 \u4e2d");
  const int32_t saved = AnsiCodePage();
  SetAnsiCodePage(1251);
  a.SaveToFileANSI(f);
  SetAnsiCodePage(saved);
  EXPECT_EQ(LoadFileToRaw(f), "<a>\xCF\xF0\xE8 ?</a>");

  // A folder that does not exist: an error, nothing written.
  EXPECT_THROW(root->SaveToFileUTF8(Utf8ToString(dir + "missing/x.xml")), EStreamError);
}

// A list of n goods with attributes and text, about 60 bytes each.
std::unique_ptr<THtXMLNode> Goods(int n) {
  auto root = THtXMLNode::CreateFromName(u"goods", u"", nullptr);
  root->TagType = THTMLTokenType::htIdent;
  for (int i = 0; i < n; ++i) {
    THtXMLNode* g = root->Add(u"good");
    g->SetAttr(u"id", Utf8ToString(std::to_string(i)));
    g->Add(u"name")->SetValue(u"\u0422\u043e\u0432\u0430\u0440 & \"co\" <" +
                              Utf8ToString(std::to_string(i)) + u">");
  }
  return root;
}

TEST(XMLWriter, FileSaversWriteTheBytesOfTheInMemoryForms) {
  const std::string dir = httest::TempDir() + "xml_file_forms/";
  std::filesystem::create_directories(dir);
  const String f = Utf8ToString(dir + "out.xml");
  struct Case {
    const char* name;
    std::unique_ptr<THtXMLNode> tree;
  } cases[] = {
      {"empty", std::make_unique<THtXMLNode>()},
      {"sample", Sample()},
      {"larger than two blocks", Goods(20000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.tree->SaveToFileUTF8(f);
    EXPECT_EQ(LoadFileToRaw(f), "\xEF\xBB\xBF" + c.tree->UTF8Code(true));
    c.tree->SaveToFileUTF8Format(f);
    EXPECT_EQ(LoadFileToRaw(f), "\xEF\xBB\xBF" + c.tree->UTF8FormattedCode(true));
  }
  // The big one takes more than the first two blocks (64 and 128 KB).
  EXPECT_GT(cases[2].tree->UTF8Code(true).size(), size_t(192) << 10);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// How a save is made to fail in a child process.
enum class TFault { FileSizeLimit, DiskFull, ReadOnlyFolder };

// Runs Body on a fresh folder in a child process, after making the fault: a limit of
// 4 KB on the size of files written, or a tmpfs of 64 KB in a mount namespace of the
// child's own, read-only for ReadOnlyFolder. Returns what Body found wrong ("" when
// nothing), or "skip" when the system lets no tmpfs be mounted here.
std::string WithFault(TFault Fault, const std::function<std::string(const std::string&)>& Body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const std::string dir = httest::TempDir() + "fault_" + std::to_string(::getpid()) + "_" +
                          std::to_string(int(Fault)) + "/";
  std::filesystem::create_directories(dir);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string r;
    try {
      if (Fault == TFault::FileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = {4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) r = "setrlimit failed";
      } else if (::unshare(CLONE_NEWNS) != 0 ||
                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
        r = "skip";
      }
      if (r.empty()) {
        std::ofstream(dir + "keep.xml", std::ios::binary) << "old contents";
        if (Fault == TFault::ReadOnlyFolder &&
            ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") != 0)
          r = "remount failed";
      }
      if (r.empty()) r = Body(dir);
    } catch (const std::exception& e) {
      r = std::string("unexpected exception: ") + e.what();
    }
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], r.data(), r.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string r;
  char buf[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) r.append(buf, size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r += " (child died)";
  std::filesystem::remove_all(dir);
  return r;
}

TEST(XMLWriter, FailedFileSaveKeepsTheOldFileAndLeavesNoTemporary) {
  const auto tree = Goods(20000);  // about 1.2 MB, more than the fault lets through
  const struct Case {
    TFault fault;
    bool unnamedTemp;
    bool writeError;  // EWriteError, else EFCreateError
    const char* reason;
  } cases[] = {
      {TFault::FileSizeLimit, true, true, "File too large"},
      {TFault::FileSizeLimit, false, true, "File too large"},
      {TFault::DiskFull, true, true, "No space left on device"},
      {TFault::DiskFull, false, true, "No space left on device"},
      {TFault::ReadOnlyFolder, true, false, "Read-only file system"},
      {TFault::ReadOnlyFolder, false, false, "Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fault " << int(c.fault) << ", unnamed " << c.unnamedTemp);
    const std::string r = WithFault(c.fault, [&](const std::string& dir) -> std::string {
      SetAtomicSaveUnnamedTemp(c.unnamedTemp);
      const String target = Utf8ToString(dir + "keep.xml");
      std::string what;
      try {
        tree->SaveToFileUTF8(target);
        return "the save succeeded";
      } catch (const EWriteError& e) {
        if (!c.writeError) return std::string("EWriteError: ") + e.what();
        what = e.what();
      } catch (const EFCreateError& e) {
        if (c.writeError) return std::string("EFCreateError: ") + e.what();
        what = e.what();
      }
      if (what.find("keep.xml") == std::string::npos || what.find(c.reason) == std::string::npos)
        return "message: " + what;
      if (LoadFileToRaw(target) != "old contents") return "the old file changed";
      const auto entries = std::distance(std::filesystem::directory_iterator(dir), {});
      if (entries != 1) return std::to_string(entries) + " entries in the folder";
      return "";
    });
    if (r == "skip") {
      std::cout << "tmpfs cannot be mounted here; case skipped\n";
      continue;
    }
    EXPECT_EQ(r, "");
  }
}

}  // namespace
