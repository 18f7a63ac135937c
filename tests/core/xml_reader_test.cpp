// Reading XML into node trees: where text goes, processing instructions, errors, the
// nesting limit, encodings of bytes, streams and files, and round trips through the
// writers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/encoding/codepage.h"
#include "core/html/html_parser.h"
#include "core/xml_json/xml_node.h"
#include "test_util.h"

namespace {

using namespace ht;

using httest::U8;

std::unique_ptr<THtXMLNode> Xml(std::string_view text) {
  return THtXMLNode::Create(Utf8ToString(text));
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

TEST(XMLReader, BlankTextGoesToOwnContent) {
  auto a = Xml("<a>\n  <b/>\n</a>");
  EXPECT_EQ(U8(a->Tag()), "a");
  EXPECT_EQ(a->TagType, THTMLTokenType::htIdent);
  ASSERT_EQ(a->Count(), 1);
  EXPECT_EQ(U8(a->GetNode(0)->Tag()), "b");
  EXPECT_EQ(U8(a->Content()), "\n  \n");
  EXPECT_EQ(U8(a->Value()), "\n  \n");
  EXPECT_FALSE(a->PreserveSpace());
  // Compact code drops the layout, the UTF-8 form keeps own content, with the
  // blanks that stood after the last child there.
  EXPECT_EQ(a->TrailingBlanks(), 1u);
  EXPECT_EQ(U8(a->Code()), "<a><b/></a>");
  EXPECT_EQ(a->UTF8Code(false), "<a>\n  <b/>\n</a>");
}

TEST(XMLReader, PreservedSpaceKeepsRunsInPlace) {
  auto a = Xml("<a xml:space=\"preserve\">\n  <b/>\n</a>");
  EXPECT_TRUE(a->PreserveSpace());
  EXPECT_EQ(U8(a->Content()), "\n  ");
  ASSERT_EQ(a->Count(), 2);
  EXPECT_EQ(U8(a->GetNode(0)->Tag()), "b");
  EXPECT_TRUE(a->GetNode(1)->Tag().empty());
  EXPECT_EQ(U8(a->GetNode(1)->Content()), "\n");
  EXPECT_EQ(U8(a->Value()), "\n  \n");
  EXPECT_EQ(U8(a->Code()), "<a xml:space=\"preserve\">\n  <b/>\n</a>");
  // Only the element that carries it, compared exactly.
  auto nested = Xml("<a xml:space=\"preserve\"><c> <d/> </c></a>");
  EXPECT_FALSE(nested->GetNode(0)->PreserveSpace());
  EXPECT_EQ(nested->GetNode(0)->Count(), 1);
  EXPECT_FALSE(Xml("<a xml:space=\"Preserve\"> <b/> </a>")->PreserveSpace());
}

TEST(XMLReader, MixedContent) {
  auto a = Xml("<a>one<b/>two</a>");
  EXPECT_EQ(U8(a->Content()), "one");
  ASSERT_EQ(a->Count(), 2);
  EXPECT_EQ(U8(a->GetNode(0)->Tag()), "b");
  EXPECT_TRUE(a->GetNode(1)->Tag().empty());
  EXPECT_EQ(U8(a->GetNode(1)->Content()), "two");
  EXPECT_EQ(U8(a->Value()), "onetwo");
  EXPECT_EQ(U8(a->Code()), "<a>one<b/>two</a>");
  // Comments, CDATA and processing instructions inside become children.
  auto k = Xml("<k><!--c--><![CDATA[<x>]]><?p q?>t &amp; &#x41;&lt;</k>");
  ASSERT_EQ(k->Count(), 4);
  EXPECT_EQ(k->GetNode(0)->TagType, THTMLTokenType::htComment);
  EXPECT_EQ(U8(k->GetNode(0)->Content()), "c");
  EXPECT_EQ(k->GetNode(1)->TagType, THTMLTokenType::htCData);
  EXPECT_EQ(U8(k->GetNode(1)->Content()), "<x>");
  EXPECT_EQ(k->GetNode(2)->TagType, THTMLTokenType::htDirective);
  EXPECT_EQ(U8(k->GetNode(3)->Content()), "t & A<");
  EXPECT_EQ(U8(k->Code()), "<k><!--c--><![CDATA[<x>]]><?p q?>t &amp; A&lt;</k>");
}

TEST(XMLReader, DeclarationInsideAnElementKeepsTheText) {
  // Decoded text is not decoded a second time: the bytes of these words in code
  // page 1251 would pass for UTF-8.
  const int32_t saved = AnsiCodePage();
  SetAnsiCodePage(1251);
  auto r =
      Xml("<r>\xD0\xA1\xD1\x91\xD0\xBC\xD0\xB3\xD0\xB0<?xml version=\"1.0\" "
          "encoding=\"utf-8\"?><x>\xD0\xA1\xD1\x91\xD0\xBC\xD0\xB3\xD0\xB0</x></r>");
  SetAnsiCodePage(saved);
  EXPECT_EQ(U8(r->Content()), "\xD0\xA1\xD1\x91\xD0\xBC\xD0\xB3\xD0\xB0");
  EXPECT_EQ(r->GetNode(0)->TagType, THTMLTokenType::htDirective);
  EXPECT_EQ(U8(r->NodebyName(u"x")->Value()), "\xD0\xA1\xD1\x91\xD0\xBC\xD0\xB3\xD0\xB0");
}

TEST(XMLReader, NamesKeepCaseAndPrefixes) {
  auto c = Xml("<Config wb:Key=\"K\" key=\"k\"><wb:goods><Label Name=\"x\"/></wb:goods></Config>");
  EXPECT_EQ(U8(c->Tag()), "Config");
  EXPECT_EQ(U8(c->GetAttribute(u"wb:Key")), "K");
  EXPECT_EQ(U8(c->GetAttribute(u"key")), "k");
  EXPECT_EQ(c->GetAttribute(u"Key"), u"");
  EXPECT_TRUE(c->Attributes()->CaseSensitive);
  EXPECT_EQ(U8(c->NodebyNameNS(u"goods")->GetNode(0)->GetAttribute(u"Name")), "x");
  EXPECT_EQ(c->NodebyName(u"wb:goods/Label")->TagHash(), THtName(u"label").Hash());
}

TEST(XMLReader, ProcessingInstructionsBeforeTheRoot) {
  auto d =
      Xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n"
          "<?xml-stylesheet href=\"s.xsl\"?><!DOCTYPE r>\n<r/>");
  ASSERT_NE(d->ProcessingInstructins(), nullptr);
  EXPECT_EQ(d->ProcessingInstructins()->size(), 2u);
  EXPECT_EQ(U8(d->GetPIAttribute(u"xml", u"encoding")), "UTF-8");
  EXPECT_EQ(U8(d->GetPIAttribute(u"xml", u"version")), "1.0");
  EXPECT_EQ(U8(d->GetPIAttribute(u"xml-stylesheet", u"href")), "s.xsl");
  EXPECT_EQ(U8(d->GetPIAttribute(u"xml-style", u"href")), "");
  EXPECT_EQ(U8(d->GetPIAttribute(u"none", u"x")), "");
  // The comment and the document type declaration stand in the prolog, among the
  // instructions where they stood; the UTF-8 form writes no instructions.
  EXPECT_EQ(U8(d->Code()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c -->\r\n"
            "<?xml-stylesheet href=\"s.xsl\"?>\r\n<!DOCTYPE r>\r\n<r/>");
  EXPECT_EQ(d->UTF8Code(false), "<!-- c -->\n<!DOCTYPE r>\n<r/>");
  // An instruction that is not readable as attributes gives nothing, no error.
  THtXMLNode n;
  n.AddProcessingInstruction(u"bad a=1");
  EXPECT_EQ(U8(n.GetPIAttribute(u"bad", u"a")), "");
  // A text without elements is an error unless blank (see xml_no_root_test.cpp).
  EXPECT_THROW(Xml("just text"), EHtXML);
  EXPECT_TRUE(Xml("")->Tag().empty());
}

TEST(XMLReader, Errors) {
  EXPECT_EQ(ErrorOf([] { Xml("<a><b></c></a>"); }),
            "Tag order error: /b expected, /c found at position 10");
  EXPECT_THROW(Xml("<a><b></c></a>"), EHtXML);
  // The parser's own errors pass on.
  EXPECT_THROW(Xml("<a b=1/>"), EHtmlParserException);
  // Text ending inside open elements ends them.
  auto open = Xml("<a><b>text");
  EXPECT_EQ(U8(open->Code()), "<a><b>text</b></a>");
  // Writing XML replaces children and attributes; on an error the node keeps what
  // was read.
  THtXMLNode n;
  n.SetXML(u"<r x=\"1\"><c/></r>");
  EXPECT_EQ(ErrorOf([&] { n.SetXML(u"<s><d/><e></f></s>"); }),
            "Tag order error: /e expected, /f found at position 14");
  EXPECT_EQ(U8(n.Tag()), "s");
  EXPECT_FALSE(n.HasAttribute(u"x"));
  EXPECT_EQ(n.Count(), 2);
}

TEST(XMLReader, NestingLimit) {
  auto nested = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<e>";
    for (int i = 0; i < n; ++i) s += "</e>";
    return s;
  };
  auto deep = Xml(nested(1025));
  int depth = 0;
  for (THtXMLNode* n = deep.get(); n->Count() > 0; n = n->GetNode(0)) ++depth;
  EXPECT_EQ(depth, 1024);
  EXPECT_EQ(ErrorOf([&] { Xml(nested(1026)); }), "XML contains too many nested elements");
  EXPECT_EQ(ErrorOf([&] { Xml(std::string(100000, '<') + "a>"); }).empty(), false);
  // A JSON tree of the deepest kind reads back from its own code.
  auto json = THtXMLNode::CreatefromJSON(String(1025, u'[') + String(1025, u']'));
  EXPECT_EQ(THtXMLNode::Create(json->Code())->Code(), json->Code());
}

TEST(XMLReader, StreamtoText) {
  const String text = u"<r a=\"\u041f\u0440\u0438\">\u00e9\U0001F600</r>";
  const std::string utf8 = StringToUtf8(text);
  const int32_t saved = AnsiCodePage();
  SetAnsiCodePage(1251);
  struct Case {
    std::string bytes;
    THtmlEncoding enc;
    String expect;
  } cases[] = {
      {"\xEF\xBB\xBF" + utf8, THtmlEncoding::heDefault, text},
      {utf8, THtmlEncoding::heDefault, text},
      {utf8, THtmlEncoding::heUTF8, text},
      {"\xEF\xBB\xBF" + utf8, THtmlEncoding::heUTF8, text},
      {"<r>\xCF\xF0\xE8</r>", THtmlEncoding::heDefault, u"<r>\u041f\u0440\u0438</r>"},
      {"<r>\xCF\xF0\xE8</r>", THtmlEncoding::heANSI, u"<r>\u041f\u0440\u0438</r>"},
      {std::string("\xFF\xFE<\0r\0>\0\x1F\x04", 10), THtmlEncoding::heDefault, u"<r>\u041f"},
      {std::string("\xFE\xFF\0<\0r\0>\x04\x1F", 10), THtmlEncoding::heDefault, u"<r>\u041f"},
      {std::string("<\0r\0>\0", 6), THtmlEncoding::heUTF16, u"<r>"},
      {std::string("\0<\0r\0>", 6), THtmlEncoding::heDefault, u"<r>"},
      {"abc", THtmlEncoding::heDefault, u"abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(THtXMLNode::StreamtoText(c.bytes, c.enc)), U8(c.expect)) << httest::Hex(c.bytes);
  SetAnsiCodePage(saved);
  EXPECT_EQ(ErrorOf([] { THtXMLNode::StreamtoText("ab", THtmlEncoding::heDefault); }),
            "Cannot load empty stream");
  std::istringstream two("ab");
  EXPECT_THROW(THtXMLNode::CreateFromStream(two, THtmlEncoding::heDefault, false), EHtXML);
  std::istringstream json("{'a':[1]}");
  EXPECT_EQ(U8(THtXMLNode::CreateFromStream(json, THtmlEncoding::heDefault, true)->Code()),
            "<object><a><value>1</value></a></object>");
}

TEST(XMLReader, FilesAndRoundTrips) {
  const std::string path = httest::TempFile(
      "xml_reader.xml",
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config printer=\"Xprinter\" "
      "wb:key=\"k&amp;&quot;\">\r\n  <pallet width=\"120\"/>\r\n  <wb:goods>\r\n    <label "
      "name=\"\xD0\xA4\xD1\x83\xD1\x82\xD0\xB1\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB0 &lt;L&gt;\" "
      "barcode=\"2000000000011\"/>\r\n  </wb:goods>\r\n  <ozon:goods/>\r\n</config>\r\n");
  auto c = THtXMLNode::CreateFromFile(Utf8ToString(path));
  EXPECT_EQ(U8(c->GetPIAttribute(u"xml", u"encoding")), "UTF-8");
  EXPECT_EQ(U8(c->NodebyNameNS(u"goods")->GetNode(0)->GetAttribute(u"name")),
            "\xD0\xA4\xD1\x83\xD1\x82\xD0\xB1\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB0 <L>");
  EXPECT_EQ(U8(c->FormattedCode()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config printer=\"Xprinter\" "
            "wb:key=\"k&amp;&quot;\">\r\n  <pallet width=\"120\"/>\r\n  <wb:goods>\r\n    <label "
            "barcode=\"2000000000011\" name=\"\xD0\xA4\xD1\x83\xD1\x82\xD0\xB1\xD0\xBE\xD0\xBB\xD0"
            "\xBA\xD0\xB0 &lt;L&gt;\"/>\r\n  </wb:goods>\r\n  <ozon:goods/>\r\n</config>");
  // Saved as UTF-8 and read again: the same tree.
  const String out = Utf8ToString(httest::TempDir() + "xml_reader_out.xml");
  c->SaveToFileUTF8(out);
  EXPECT_EQ(httest::ReadFile(StringToUtf8(out)).substr(0, 3), "\xEF\xBB\xBF");
  auto again = THtXMLNode::CreateFromFile(out);
  EXPECT_EQ(again->UTF8Code(false), c->UTF8Code(false));
  // The indented form reads back to the same elements, and saving what was read
  // gives the same file again: the layout does not pile up.
  c->SaveToFileUTF8Format(out);
  const std::string formatted = httest::ReadFile(StringToUtf8(out));
  auto reread = THtXMLNode::CreateFromFile(out);
  EXPECT_EQ(reread->Clone()->Code(), c->Clone()->Code());
  reread->SaveToFileUTF8Format(out);
  EXPECT_EQ(httest::ReadFile(StringToUtf8(out)), formatted);
  EXPECT_EQ(U8(reread->Clone()->FormattedCode()), U8(c->Clone()->FormattedCode()));
  // A missing file: the file-open error.
  EXPECT_THROW(THtXMLNode::CreateFromFile(u"/nonexistent/x.xml"), EFOpenError);
}

TEST(XMLReader, AssignAndCloneAfterReading) {
  auto a = Xml("<a k=\"v\">one<b x=\"1\"><!--c--></b>two<![CDATA[z]]></a>");
  THtXMLNode copy;
  copy.Assign(a.get());
  EXPECT_EQ(copy.Code(), a->Code());
  EXPECT_EQ(a->Clone()->Code(), a->Code());
  EXPECT_EQ(U8(a->Clone()->FormattedCode()), U8(a->FormattedCode()));
}

TEST(XmlReader, LoneSurrogatesAtEveryPositionOfTheScannedBlocks) {
  // The reader passes blocks of sixteen ordinary characters whole; an unpaired
  // surrogate or a pair anywhere in or across them is still found.
  for (size_t lead = 0; lead < 40; ++lead) {
    const String a(lead, u'a'), tail(20, u'b');
    auto lone = THtXMLNode::Create(u"<r>" + a + Char(0xDC00) + tail + u"</r>");
    EXPECT_EQ(lone->Content(), a + u"\uFFFD" + tail) << lead;
    auto pair = THtXMLNode::Create(u"<r>" + a + u"\U0001F600\n\t" + tail + u"</r>");
    EXPECT_EQ(pair->Content(), a + u"\U0001F600\n\t" + tail) << lead;
    auto high = THtXMLNode::Create(u"<r x=\"" + a + Char(0xD800) + u"\">" + tail + u"</r>");
    EXPECT_EQ(high->GetAttribute(u"x"), a + u"\uFFFD") << lead;
  }
}

}  // namespace
