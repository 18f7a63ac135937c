// The streaming XML reader: events, levels, references, encodings, characters cut by
// a refill, plain-text extraction, limits and bounded memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>

#include "../test_util.h"
#include "core/encoding/codepage.h"
#include "core/io/files.h"
#include "core/xml_json/xml_stream.h"

namespace ht {
namespace {

using ET = THtSAXEventType;
constexpr auto kUtf8 = THtmlEncoding::heUTF8;

// Every event, "|"-separated: "+tag(level) name=value..." for a start tag,
// "-tag(level)" for an end tag, "'text'(level)" for a text.
std::string Events(const std::string& bytes,
                   int32_t bufferSize = THtSAXXMLParser::kDefaultBufferSize,
                   THtmlEncoding enc = kUtf8) {
  std::istringstream in(bytes);
  THtSAXXMLParser p(in, enc, bufferSize);
  std::string out;
  while (p.Next()) {
    if (!out.empty()) out += "|";
    const std::string level = "(" + std::to_string(p.Level) + ")";
    switch (p.EventType()) {
      case ET::seTagStart:
        out += "+" + StringToUtf8(p.Tag()) + level;
        for (const THtAttribute& a : p.Attributes().List())
          out += " " + StringToUtf8(a.Name.Text()) + "=" + StringToUtf8(a.Value);
        break;
      case ET::seTagEnd:
        out += "-" + StringToUtf8(p.Tag()) + level;
        break;
      case ET::seText:
        out += "'" + StringToUtf8(p.Text()) + "'" + level;
        break;
    }
  }
  return out;
}

std::string Extract(const std::string& bytes,
                    int32_t bufferSize = THtSAXXMLParser::kDefaultBufferSize) {
  std::istringstream in(bytes);
  THtSAXXMLParser p(in, kUtf8, bufferSize);
  TFastString fs;
  p.ExtractText(fs);
  return StringToUtf8(fs.AsString());
}

TEST(XmlStream, SelfClosingElementGivesStartThenEndWithTheSameTag) {
  std::istringstream in(R"(<a x="1"/>)");
  THtSAXXMLParser p(in, kUtf8);
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.EventType(), ET::seTagStart);
  EXPECT_EQ(p.Tag(), u"a");
  EXPECT_EQ(p.Level, 1);
  EXPECT_EQ(p.GetAttr(u"x"), u"1");
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.EventType(), ET::seTagEnd);
  EXPECT_EQ(p.Tag(), u"a");
  EXPECT_EQ(p.Level, 0);
  EXPECT_FALSE(p.Next());
  EXPECT_EQ(p.Position(), 10);
}

TEST(XmlStream, TagsAttributesAndTexts) {
  struct Case {
    const char* xml;
    const char* events;
  } cases[] = {
      // whitespace between elements is reported exactly
      {"<r>\n  <a/>\t<b></b> </r>", "+r(1)|'\n  '(1)|+a(2)|-a(1)|'\t'(1)|+b(2)|-b(1)|' '(1)|-r(0)"},
      // prefix kept in Tag; attribute names folded (case-insensitive list), sorted
      {R"(<x:Row R="1" a:B="2" xmlns:x="u"/>)", "+x:Row(1) a:b=2 r=1 xmlns:x=u|-x:Row(0)"},
      // single quotes delimit; a double quote inside them is a character
      {R"(<a t='say "hi"' u="it's"/>)", "+a(1) t=say \"hi\" u=it's|-a(0)"},
      // unquoted values; attributes without a value are dropped
      {"<input checked x=1 y=a&amp;b>", "+input(1) x=1 y=a&b"},
      // blanks around "=" and before "/>" and ">"; "</a >" is an end tag; "< b" has an
      // empty name and a valueless attribute
      {"<a  x = \"1\"  />< b >t</b >", "+a(1) x=1|-a(0)|+(1)|'t'(1)|-b(0)"},
      // "/>" and "?>" in text after a start tag are text
      {"<a>/>?></a>", "+a(1)|'/>?>'(1)|-a(0)"},
      // comments, CDATA and document type declarations
      {"<!DOCTYPE r [<!ELEMENT r ANY><!-- ] > -->]><r>a<!-- <b> -->b<![CDATA[<c>&amp;]]>d</r>",
       "+r(1)|'ab<c>&amp;d'(1)|-r(0)"},
      {"<r><!--x--><![CDATA[]]><a/></r>", "+r(1)|+a(2)|-a(1)|-r(0)"},
      // processing instructions: a start and an end tag named "?target"
      {R"(<?xml version="1.0"?><?pi a="1" data?><r><?p?></r>)",
       "+?xml(1) version=1.0|-?xml(0)|+?pi(1) a=1|-?pi(0)|+r(1)|+?p(2)|-?p(1)|-r(0)"},
      // misnesting is reported as read
      {"<a><b></a></b></c>", "+a(1)|+b(2)|-a(1)|-b(0)|-c(-1)"},
      // a "/" that does not end the tag starts a text
      {R"(<a / b="1">x</a>)", "+a(1)|'/ b=\"1\">x'(1)|-a(0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Events(c.xml), c.events) << c.xml;
}

TEST(XmlStream, TagNSDropsThePrefix) {
  std::istringstream in("<w:p xmlns:w='u'><w:r:x/></w:p>");
  THtSAXXMLParser p(in, kUtf8);
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.TagNS(), u"p");
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.Tag(), u"w:r:x");
  EXPECT_EQ(p.TagNS(), u"r:x");
  EXPECT_EQ(p.GetAttr(u"XMLNS:W"), u"");  // attributes belong to the last start tag
}

TEST(XmlStream, CharacterReferences) {
  struct Case {
    const char* in;
    std::u16string out;
  } cases[] = {
      {"&lt;&#1025;&#x41;", u"<ЁA"},
      {"&gt;&amp;&quot;&apos;&nbsp;&copy;&rarr;", u">&\"'\u00A0©→"},
      {"&nbsp x", u"\u00A0 x"},                         // the no-break space without ";"
      {"&#x1F600;&#128512;", u"\U0001F600\U0001F600"},  // above U+FFFF: a surrogate pair
      {"&#X4a;&#x4A;", u"JJ"},
      {"&#65 &#66", u"A B"},  // no ";": the reference ends at the last digit
      {"&#0;&#x110000;&#99999999999999;", u"\uFFFD\uFFFD\uFFFD"},
      // not references: kept as written
      {"&foo; &amp &; &#; &#x; &# AT&T", u"&foo; &amp &; &#; &#x; &# AT&T"},
      {"&averyveryveryverylongentityname;", u"&averyveryveryverylongentityname;"},
      {"x&", u"x&"},
  };
  for (const Case& c : cases) {
    for (int32_t size : {64, 65, 70, 4096}) {
      std::istringstream in(std::string("<a v=\"") + c.in + "\">" + c.in + "</a>");
      THtSAXXMLParser p(in, kUtf8, size);
      ASSERT_TRUE(p.Next());
      EXPECT_EQ(p.GetAttr(u"v"), c.out) << c.in << " buffer " << size;
      ASSERT_TRUE(p.Next());
      EXPECT_EQ(p.Text(), c.out) << c.in << " buffer " << size;
    }
  }
}

TEST(XmlStream, DeclarationSwitchesTheEncoding) {
  // windows-1251 bytes of "Привет" and "Ёлка" after the declaration
  const std::string cyr = EncodeCodePage(u"Привет", 1251);
  const std::string xml = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n<r a=\"" + cyr +
                          "\">" + EncodeCodePage(u"Ёлка «x»", 1251) + "</r>";
  std::istringstream in(xml);
  THtSAXXMLParser p(in, kUtf8);
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.EventType(), ET::seTagStart);
  EXPECT_EQ(p.Tag(), u"?xml");
  EXPECT_EQ(p.Level, 1);
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.EventType(), ET::seTagEnd);
  EXPECT_EQ(p.Level, 0);
  EXPECT_EQ(p.Encoding(), THtmlEncoding::heANSI);
  EXPECT_EQ(p.CodePage(), 1251);
  ASSERT_TRUE(p.Next());  // the line feed
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.GetAttr(u"a"), u"Привет");
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.Text(), u"Ёлка «x»");

  // A UTF-8 declaration turns an ANSI reader to UTF-8; an unknown one changes nothing,
  // and only the first declaration counts.
  EXPECT_EQ(Events("<?xml encoding=\"utf-8\"?><r>\xD0\x81</r>", 4096, THtmlEncoding::heDefault),
            "+?xml(1) encoding=utf-8|-?xml(0)|+r(1)|'Ё'(1)|-r(0)");
  EXPECT_EQ(Events("<?xml encoding=\"x-unknown\"?><r>\xD0\x81</r>"),
            "+?xml(1) encoding=x-unknown|-?xml(0)|+r(1)|'Ё'(1)|-r(0)");
  EXPECT_EQ(Events("<?xml encoding=\"utf-8\"?><?xml encoding=\"windows-1251\"?><r>\xD0\x81</r>"),
            "+?xml(1) encoding=utf-8|-?xml(0)|+?xml(1) encoding=windows-1251|-?xml(0)|+r(1)|'Ё'(1)|"
            "-r(0)");
}

TEST(XmlStream, DefaultEncodingIsTheAnsiCodePage) {
  EXPECT_EQ(Events("<r>" + EncodeCodePage(u"Ёж", AnsiCodePage()) + "</r>", 4096,
                   THtmlEncoding::heDefault),
            "+r(1)|'Ёж'(1)|-r(0)");
}

TEST(XmlStream, ByteOrderMarks) {
  EXPECT_EQ(Events("\xEF\xBB\xBF<r>\xD0\x81</r>", 4096, THtmlEncoding::heDefault),
            "+r(1)|'Ё'(1)|-r(0)");
  // UTF-16 in both byte orders, with a pair, a line and an attribute
  const String text = u"<r a=\"Ёж\">x\U0001F600y<!--c--></r>";
  for (bool be : {true, false}) {
    std::string bytes = be ? "\xFE\xFF" : "\xFF\xFE";
    for (Char c : text) {
      const char hi = char(c >> 8), lo = char(c & 0xFF);
      bytes += be ? std::string{hi, lo} : std::string{lo, hi};
    }
    for (int32_t size : {64, 67, 4096}) {
      std::istringstream in(bytes);
      THtSAXXMLParser p(in, THtmlEncoding::heDefault, size);
      EXPECT_EQ(p.Encoding(), THtmlEncoding::heUTF16);
      EXPECT_EQ(Events(bytes, size), "+r(1) a=Ёж|'x\U0001F600y'(1)|-r(0)") << be << " " << size;
    }
  }
}

TEST(XmlStream, MultiByteCharactersCutByARefillStayWhole) {
  // Every buffer size from 64 to 80 cuts the characters at other places.
  std::string xml = "<?xml version=\"1.0\"?><данные>";
  std::string want;
  for (int i = 0; i < 200; ++i) {
    const std::string piece = i % 3 == 0 ? "ж€" : i % 3 == 1 ? "😀a" : "中文ß";
    xml += "<з а=\"" + piece + "\">" + piece + piece + "</з>";
  }
  xml += "</данные>";
  const std::string whole = Events(xml);
  ASSERT_NE(whole.find("'ж€ж€'(2)"), std::string::npos);
  for (int32_t size = 64; size <= 80; ++size) EXPECT_EQ(Events(xml, size), whole) << size;
}

TEST(XmlStream, DoubleByteCodePageCharactersStayWhole) {
  // GB2312 (code page 936) and Big5 (950): lead bytes followed by trail bytes.
  struct Page {
    const char* name;
    int32_t cp;
    String text;
  };
  for (const Page& pg :
       {Page{"gb2312", 936, u"中文字符测试，汉字"}, Page{"big5", 950, u"中文字符測試，漢字"}}) {
    const auto& [name, cp, text] = pg;
    if (!IsCodePageSupported(cp)) continue;
    std::string body;
    for (int i = 0; i < 40; ++i) body += "<t>" + EncodeCodePage(text, cp) + "x</t>";
    const std::string xml =
        std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><r>" + body + "</r>";
    for (int32_t size = 64; size <= 72; ++size) {
      std::istringstream in(xml);
      THtSAXXMLParser p(in, kUtf8, size);
      int texts = 0;
      while (p.Next())
        if (p.EventType() == ET::seText) {
          EXPECT_EQ(p.Text(), text + u"x") << name << " buffer " << size;
          ++texts;
        }
      EXPECT_EQ(texts, 40);
    }
  }
}

TEST(XmlStream, SkipLevelPassesOverTheElement) {
  std::istringstream in("<r><skip a='1'><x><y>t</y></x><z/></skip><next/></r>");
  THtSAXXMLParser p(in, kUtf8, 64);
  ASSERT_TRUE(p.Next());
  ASSERT_TRUE(p.Next());
  ASSERT_EQ(p.Tag(), u"skip");
  ASSERT_EQ(p.Level, 2);
  p.SkipLevel();
  EXPECT_EQ(p.EventType(), ET::seTagEnd);
  EXPECT_EQ(p.Tag(), u"skip");
  EXPECT_EQ(p.Level, 1);
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.Tag(), u"next");
  // On a self-closing element it reads just its end.
  p.SkipLevel();
  EXPECT_EQ(p.Tag(), u"next");
  EXPECT_EQ(p.Level, 1);
  // At the end of the data it stops.
  std::istringstream cut("<a><b><c>");
  THtSAXXMLParser q(cut, kUtf8);
  ASSERT_TRUE(q.Next());
  q.SkipLevel();
  EXPECT_FALSE(q.Next());
  EXPECT_EQ(q.Level, 3);
}

TEST(XmlStream, DataEndingInsideATagOrTextEndsTheEvents) {
  EXPECT_EQ(Events("<a x=\"1"), "+a(1) x=1");
  EXPECT_EQ(Events("<a x="), "+a(1) x=");
  EXPECT_EQ(Events("<a>text"), "+a(1)|'text'(1)");
  EXPECT_EQ(Events("<a>te<"), "+a(1)|'te'(1)");
  EXPECT_EQ(Events("<a><!-- open"), "+a(1)");
  EXPECT_EQ(Events("<a><![CDATA[cdata"), "+a(1)|'cdata'(1)");
  EXPECT_EQ(Events("<a>\xD0"), "+a(1)|'\xEF\xBF\xBD'(1)");  // half a character: U+FFFD
  EXPECT_EQ(Events("<?xml version='1"), "+?xml(1) version=1");
  EXPECT_EQ(Events("</a"), "-a(-1)");
  EXPECT_EQ(Events(""), "");
}

TEST(XmlStream, ExtractTextOfAnXhtmlPage) {
  const std::string page =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
      "<head>\n  <title>Title text</title>\n  <style>p { color: red }</style>\n</head>\n"
      "<body>\n"
      "  <header><h1>Header text</h1></header>\n"
      "  <p class=\"a/b\">First   paragraph &amp; more.</p>\n"
      "  <p>Second <b>bold</b> <i>word</i>.</p>\n"
      "  <div><p>Третий</p></div>\n"
      "  <p><![CDATA[cdata <x>]]> end<!-- hidden --></p>\n"
      "</body>\n</html>\n";
  const std::string want =
      "\rFirst   paragraph & more.\rSecond bold word.\rТретий\rcdata <x> end\r";
  EXPECT_EQ(Extract(page), want);
  EXPECT_EQ(Extract(page, 64), want);
}

TEST(XmlStream, ExtractTextWhitespaceRules) {
  struct Case {
    const char* xml;
    const char* text;
  } cases[] = {
      {"<b>a</b> \n <b>b</b>", "a b"},        // whitespace only: one blank
      {"<b>a</b><b>\n\t b</b>", "a b"},       // a leading run: its last byte
      {"<b>a</b><b>\t\nb</b>", "a\nb"},       // ... whatever byte that is
      {"<b>a </b><b> b</b>", "a b"},          // dropped after a blank
      {"<b>a</b> <b> </b> <b>b</b>", "a b"},  // dropped after a blank
      {"  <b>x</b>", "x"},                    // dropped at the start
      {"<td>1</td><td>2</td>", "\r1\r2\r"},
      {"<li>1</li><param/><pre>2</pre>", "\r1\r2\r"},  // prefix comparison
      {"<headline>x</headline><p>y</p>", "\ry\r"},     // "head..." is head
      {"<a href=\"x/>y\">z</a>", "z"},                 // quoted values skipped whole
      {"<a/>/x<b?>y", "/xy"},
  };
  for (const Case& c : cases) EXPECT_EQ(Extract(c.xml), c.text) << c.xml;
}

TEST(XmlStream, ExtractTextCallbackCanStop) {
  std::istringstream in("<r><p>one</p><p>two</p><p>three</p></r>");
  THtSAXXMLParser p(in, kUtf8);
  TFastString fs;
  int calls = 0;
  p.ExtractText(fs, [&](THtSAXXMLParser* sender, TFastString& text) {
    EXPECT_EQ(sender, &p);
    EXPECT_EQ(&text, &fs);
    return ++calls < 2;
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(fs.AsString(), u"\rone\rtwo");
  // The reader goes on from there.
  ASSERT_TRUE(p.Next());
  EXPECT_EQ(p.EventType(), ET::seTagEnd);
  EXPECT_EQ(p.Tag(), u"p");
}

TEST(XmlStream, ExtractTextAppliesTheDeclaration) {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><p>" +
                          EncodeCodePage(u"Ёлка", 1251) + "</p>";
  EXPECT_EQ(Extract(xml), "\rЁлка\r");
}

TEST(XmlStream, OversizedTokensAndAttributeFloodsRaise) {
  const std::string big = "<r>" + std::string(5000, 'x') + "</r>";
  std::istringstream in(big);
  THtSAXXMLParser p(in, kUtf8, 64);
  p.MaxTokenSize = 1000;
  ASSERT_TRUE(p.Next());
  try {
    p.Next();
    FAIL() << "no error";
  } catch (const EHtXML& e) {
    const std::string msg = e.what();
    EXPECT_EQ(msg.rfind("XML token longer than 1000 bytes at position ", 0), 0u) << msg;
  }
  std::string flood = "<r";
  for (int i = 0; i <= THtSAXXMLParser::kMaxAttributes; ++i)
    flood += " a" + std::to_string(i) + "=''";
  std::istringstream in2(flood + "/>");
  THtSAXXMLParser q(in2, kUtf8);
  EXPECT_THROW(q.Next(), EHtXML);
}

TEST(XmlStream, MissingFileRaisesTheOpenError) {
  try {
    THtSAXXMLParser::CreateFromFile(u"/nonexistent/dir/x.xml", kUtf8);
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_STREQ(e.what(),
                 "Cannot open file \"/nonexistent/dir/x.xml\". No such file or directory");
  }
  const std::string path = httest::TempFile("sax_file.xml", "<a b=\"c\"/>");
  auto p = THtSAXXMLParser::CreateFromFile(Utf8ToString(path), kUtf8, 64);
  ASSERT_TRUE(p->Next());
  EXPECT_EQ(p->GetAttr(u"b"), u"c");
}

// A stream of generated XML rows, made as it is read, that counts the bytes handed
// out.
class TRowStream : public std::streambuf {
 public:
  explicit TRowStream(int64_t totalBytes) : left_(totalBytes) {}
  int64_t handedOut = 0;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!started_) {
      chunk_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sheetData>";
      started_ = true;
    } else if (left_ <= 0) {
      if (ended_) return traits_type::eof();
      chunk_ = "</sheetData>";
      ended_ = true;
    } else {
      chunk_.clear();
      while (chunk_.size() < 3000) {
        const std::string n = std::to_string(row_++);
        chunk_ += "<row r=\"" + n + "\"><c t=\"s\"><v>" + n + "</v></c><c><is><t>Строка &amp; " +
                  n + " 😀</t></is></c></row>\n";
      }
      left_ -= int64_t(chunk_.size());
    }
    handedOut += int64_t(chunk_.size());
    setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  int64_t left_;
  int64_t row_ = 0;
  bool started_ = false, ended_ = false;
  std::string chunk_;
};

TEST(XmlStream, MemoryStaysBoundedOverALongStream) {
  TRowStream rows(20 << 20);
  std::istream in(&rows);
  THtSAXXMLParser p(in, THtmlEncoding::heDefault);
  const int32_t size = p.BufferSize();
  ASSERT_EQ(size, THtSAXXMLParser::kDefaultBufferSize);
  int64_t events = 0, texts = 0, maxAhead = 0;
  int32_t maxLevel = 0;
  size_t maxText = 0;
  while (p.Next()) {
    ++events;
    // What the reader took from the stream and has not consumed is at most its buffer
    // (plus what the stream itself buffers: one chunk).
    maxAhead = std::max(maxAhead, rows.handedOut - p.Position());
    maxLevel = std::max(maxLevel, p.Level);
    if (p.EventType() == ET::seText) {
      ++texts;
      maxText = std::max(maxText, p.Text().capacity());
    }
  }
  EXPECT_EQ(p.BufferSize(), size);
  EXPECT_LE(maxAhead, size + 4096);
  EXPECT_EQ(maxLevel, 5);
  EXPECT_EQ(p.Level, 0);
  EXPECT_LT(maxText, 256u);
  EXPECT_GT(texts, 300000);
  EXPECT_GT(events, 2000000);
}

}  // namespace
}  // namespace ht
