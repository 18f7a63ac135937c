// The HTML/XML tokenizer and pull parser: items, character references, attributes,
// XML-mode errors and the encoding rules.
#include <gtest/gtest.h>

#include "../test_util.h"
#include "core/encoding/codepage.h"
#include "core/html/html_node.h"
#include "core/html/html_parser.h"

namespace ht {
namespace {

using TT = THTMLTokenType;

// Every item of a text, one line each: type, tag, attributes, value.
std::string Items(StringView text, bool xml = false) {
  THtmlParser p{String(text), xml};
  // Case keeping is a setting apart from the XML flag; tying the two here is why XML items keep
  // the spelling of their names.
  p.SetCaseSensitive(xml);
  std::string out;
  while (p.NextItem()) {
    if (!out.empty()) out += "|";
    out += StringToUtf8(EnumName(p.TagType));
    if (!p.Tag.IsEmpty())
      out +=
          (p.IsCloseTag ? " </" : " <") + StringToUtf8(p.Tag.Text()) + (p.TagClosed ? "/>" : ">");
    if (p.Attributes)
      for (const THtAttribute& a : p.Attributes->List())
        out += " " + StringToUtf8(a.Name.Text()) + "=" + StringToUtf8(a.Value);
    // Tags print no value, while other items print theirs even when empty, so an empty comment
    // shows as "htComment []".
    if (p.TagType != TT::htIdent) out += " [" + StringToUtf8(p.Value) + "]";
  }
  return out;
}

// The text of the first text item.
String Text(StringView html) {
  THtmlParser p{String(html), false};
  while (p.NextItem())
    if (p.TagType == TT::htString) return p.Value;
  // A marker no case expects, so a page without a text item cannot pass for one with empty text.
  return u"<none>";
}

// Runs the text in XML mode for its exception alone. The fallback text makes a parse that fails to
// throw show up as a mismatch.
std::string XmlError(StringView text) {
  try {
    Items(text, true);
  } catch (const EHtmlParserException& e) {
    return e.what();
  }
  return "no error";
}

// Sets the ANSI code page for one test and puts the old one back on scope exit, also when an
// ASSERT returns early. The old page is read in the initializer list, before the body replaces it.
class AnsiPage {
 public:
  explicit AnsiPage(int32_t cp) : old_(AnsiCodePage()) { SetAnsiCodePage(cp); }
  ~AnsiPage() { SetAnsiCodePage(old_); }

 private:
  int32_t old_;
};

// A missing ";" is forgiven for names such as amp, quot and nbsp, but not for copy: "&ampx" gives
// "&x" while "&copy" stays as written. Unknown names stay whole too, including their "&".
TEST(HtmlTokenizer, CharacterReferences) {
  struct Case {
    const char16_t* in;
    String out;
  } cases[] = {
      {u"&lt;&amp;&gt;&quot;", u"<&>\""},
      {u"a&nbsp;b&nbsp c", u"a\u00A0b\u00A0 c"},
      {u"&#65;&#x41;", u"AA"},
      {u"&#x1F600;", u"\U0001F600"},
      {u"&foo; & x", u"&foo; & x"},
      {u"&copy;&rarr;&Aacute;", u"\u00A9\u2192\u00C1"},
      {u"&acE;", u"\u223E"},  // a two-code-point reference keeps its first
      {u"&ampx", u"&x"},      // legacy forms without ";": the name alone
      {u"&quotx;", u"\"x;"},
      {u"&quo;&nbs;", u"&quo;&nbs;"},
      {u"&#12abc;d",
       u"\x0C"
       u"d"},                  // a terminated number skips to the ";"
      {u"&#65 B", u"A B"},     // an unterminated number stops where it ends
      {u"&#x110000;", u"  "},  // beyond Unicode: two spaces
      {u"&copy", u"&copy"},    // named references need their ";"
      {u"&", u"&"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.in), c.out) << StringToUtf8(c.in);
}

// A reference without its ";" right before markup leaves the markup whole.
TEST(HtmlTokenizer, LegacyReferenceBeforeATag) {
  EXPECT_EQ(Items(u"a&amp</b>"), "htString [a&]|htIdent </b>");
  EXPECT_EQ(Items(u"a&quot<i>"), "htString [a\"]|htIdent <i>");
  EXPECT_EQ(Items(u"a&nbsp<i>", true), "htString [a\u00A0]|htIdent <i>");
}

TEST(HtmlTokenizer, LessThanThatBeginsNoTag) {
  // The stray "<" starts a second text item instead of continuing the first, so one run of text
  // may arrive in pieces.
  EXPECT_EQ(Items(u"a < b"), "htString [a ]|htString [< b]");
  EXPECT_EQ(Items(u"1<2 x"), "htString [1]|htString [<2 x]");
  EXPECT_EQ(XmlError(u"a < b"), "Invalid tag name  . Line 0 position 3");
  // Lines count from 0, but the position counts from the start of the whole text: the "1" after
  // "<" is at index 6, past both newlines.
  EXPECT_EQ(XmlError(u"x\n\ny <1"), "Invalid tag name 1. Line 2 position 6");
}

TEST(HtmlTokenizer, TagNamesAreFoldedAndShared) {
  EXPECT_EQ(Items(u"<DIV>x</DIV>"), "htIdent <div>|htString [x]|htIdent </div>");
  EXPECT_EQ(Items(u"<DIV>x</DIV>", true), "htIdent <DIV>|htString [x]|htIdent </DIV>");
  THtmlNode root;
  root.Parse(u"<DIV>a</DIV><div>b</div><Div/>");
  ASSERT_EQ(root.Count(), 3);
  EXPECT_EQ(root.GetNode(0)->Tag(), u"div");
  EXPECT_TRUE(root.GetNode(0)->TagName() == root.GetNode(1)->TagName());
  EXPECT_TRUE(root.GetNode(1)->TagName() == root.GetNode(2)->TagName());
}

TEST(HtmlTokenizer, RawBodiesCommentsAndDeclarations) {
  // A script arrives as one item holding tag and body, with no closing item after it. The "<" in
  // the body opens no tag, the end tag matches in either case, and outer blanks are trimmed.
  EXPECT_EQ(Items(u"<script> if (a < b) x(); </SCRIPT>y"),
            "htScript <script/> [if (a < b) x();]|htString [y]");
  // Comment marks around the body are removed, but the blanks inside them stay.
  EXPECT_EQ(Items(u"<script><!-- f(); --></script>"), "htScript <script/> [ f(); ]");
  EXPECT_EQ(Items(u"<style><!-- p { } --></style>"), "htStyle <style/> [ p { } ]");
  EXPECT_EQ(Items(u"<!DOCTYPE html><?xml version=\"1.0\"?>"),
            "htCustom [DOCTYPE html]|htDirective [xml version=\"1.0\"]");
  EXPECT_EQ(Items(u"<!---->a<!-- b -->"), "htComment []|htString [a]|htComment [ b ]");
  // A comment the text ends inside keeps what it holds, less a started "--"
  // (it lost its last two characters, and could split a surrogate pair).
  EXPECT_EQ(Items(u"<!--abcdef"), "htComment [abcdef]");
  EXPECT_EQ(Items(u"<!--ab-"), "htComment [ab]");
  EXPECT_EQ(Items(u"<!--ab--"), "htComment [ab]");
  EXPECT_EQ(Items(u"<!--a\U00016600"), "htComment [a\xF0\x96\x98\x80]");
  EXPECT_EQ(Items(u"<![CDATA[a<b]]>c"), "htCData [a<b]|htString [c]");
  // A stray end tag of script is an ordinary end tag.
  EXPECT_EQ(Items(u"</script><b>x"), "htIdent </script>|htIdent <b>|htString [x]");
  // An empty declaration is no item.
  EXPECT_EQ(Items(u"abc<!>def"), "htString [abc]|htString [def]");
}

TEST(HtmlParser, Attributes) {
  // An attribute without a value gets its own name as value.
  EXPECT_EQ(Items(u"<input checked>"), "htIdent <input> checked=checked");
  // The first of two valued duplicates wins, so x stays 1.
  EXPECT_EQ(Items(u"<a x=1 x=2 y='3' y=4>"), "htIdent <a> x=1 y=3");
  // A bare repeat does replace the earlier value, unlike a repeat with a value.
  EXPECT_EQ(Items(u"<a x=1 x>"), "htIdent <a> x=x");
  // Plain names are folded to lower case, but a {{Field}} placeholder keeps its spelling.
  EXPECT_EQ(Items(u"<div ID=a {{Field}}>"), "htIdent <div> id=a {{Field}}={{Field}}");
  EXPECT_EQ(Items(u"<a x=b=c y=/p/q z=\"&amp;\">"), "htIdent <a> x=b=c y=/p/q z=&");
  // An unquoted value runs on through the "/", so this tag is not self-closed; the space in the
  // next case is what ends the value.
  EXPECT_EQ(Items(u"<img src=a/b.png/>"), "htIdent <img> src=a/b.png/");
  EXPECT_EQ(Items(u"<br/><p a=1 />"), "htIdent <br/>|htIdent <p/> a=1");
  // An equals sign with nothing behind it drops the attribute altogether.
  EXPECT_EQ(Items(u"<a b= >c"), "htIdent <a>|htString [c]");
  // A "<" inside a tag ends that tag and opens the next one, so neither is lost.
  EXPECT_EQ(Items(u"<a b=1 <i>x"), "htIdent <a> b=1|htIdent <i>|htString [x]");
  EXPECT_EQ(Items(u"</p class=x>"), "htIdent </p>");
  // A tag cut off by the end of the text is not delivered.
  EXPECT_EQ(Items(u"x<a href=1"), "htString [x]");
  EXPECT_EQ(Items(u"</ ><p>x"), "htIdent <p>|htString [x]");
}

TEST(HtmlParser, XmlModeErrors) {
  // The position is again an index into the whole text, but taken after the value was read: c sits
  // at 5 and 7 is reported.
  EXPECT_EQ(XmlError(u"<a b=c>"), "Attribute b value expected but c found. Line 0 position 7");
  EXPECT_EQ(XmlError(u"<r>\n<a b=\"1\" Cd=x/>"),
            "Attribute Cd value expected but x found. Line 1 position 18");
  EXPECT_EQ(Items(u"<a B=\"1\"><b/></a>", true), "htIdent <a> B=1|htIdent <b/>|htIdent </a>");
}

TEST(HtmlParser, Utf8MarkReadThroughCodePage1251) {
  // The parser receives characters, not bytes. The process page must match the page used for
  // decoding below, so that the UTF-8 bytes can be recovered.
  AnsiPage ansi(1251);
  const std::string bytes = "\xEF\xBB\xBF<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  THtmlNode root;
  root.Parse(DecodeCodePage(bytes, 1251));
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(root.GetNode(0)->GetNode(0)->Content(), u"Привет");
  // A UTF-16 mark is skipped.
  root.Parse(u"\uFEFF<p>x");
  EXPECT_EQ(root.GetNode(0)->Tag(), u"p");
}

TEST(HtmlParser, MetaCharsetSwitchesOnce) {
  AnsiPage ansi(1252);  // the text arrives decoded with the wrong page
  const std::string cyr = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in windows-1251
  const std::string koi = "\xF0\xD2\xC9\xD7\xC5\xD4";  // "Привет" in koi8-r
  // Page 0 means the current ANSI page, here 1252 from the guard, so the Cyrillic bytes start out
  // as the wrong letters.
  THtmlParser p(DecodeCodePage("<title>" + cyr + "</title><meta charset=\"windows-1251\"><p>" +
                                   cyr + "<meta charset=koi8-r>" + koi,
                               0),
                false);
  THtmlNode root;
  // The parser is driven by hand, not through root.Parse, so that its Encoding and Codepage can be
  // read after the parse.
  p.Root = &root;
  root.InternalParse(p);
  EXPECT_EQ(p.Encoding, THtmlEncoding::heANSI);
  EXPECT_EQ(p.Codepage, 1251u);
  ASSERT_EQ(root.Count(), 3);
  EXPECT_EQ(root.GetNode(0)->GetNode(0)->Content(), u"Привет");  // decoded again
  // Root holds title, meta and p. The open p then takes the text, the second meta and the last
  // text as its nodes 0, 1 and 2.
  THtNode* para = root.GetNode(2);
  EXPECT_EQ(para->GetNode(0)->Content(), u"Привет");
  // The second declaration changes nothing: the koi8-r bytes stay 1251 text.
  EXPECT_EQ(para->GetNode(2)->Content(), DecodeCodePage(koi, 1251));
}

TEST(HtmlParser, HttpEquivContentType) {
  AnsiPage ansi(1251);
  const std::string koi = "\xF0\xD2\xC9\xD7\xC5\xD4";
  THtmlNode root;
  root.Parse(DecodeCodePage(
      "<title>" + koi +
          "</title><META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=KOI8-R'>",
      0));
  // The title stands before the declaration, so this also shows that text already parsed is
  // decoded again.
  EXPECT_EQ(root.GetNode(0)->GetNode(0)->Content(), u"Привет");
  // An unknown or undecodable charset changes nothing.
  root.Parse(u"<meta charset=windows-9999>\u00E9");
  EXPECT_EQ(root.GetNode(1)->Content(), u"\u00E9");
}

TEST(HtmlParser, MetaUtf8) {
  AnsiPage ansi(1251);
  const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  THtmlNode root;
  root.Parse(DecodeCodePage("<meta charset=utf-8><p>" + utf8, 0));
  EXPECT_EQ(root.GetNode(1)->GetNode(0)->Content(), u"Привет");
}

// Returns 0 for a name it cannot map. Matching is case-sensitive, so callers must lower the name
// first, and iso-8859-15 is served by the close page 1252.
TEST(HtmlEncoding, CharsettoCodepage) {
  struct Case {
    const char16_t* name;
    uint32_t cp;
  } cases[] = {
      {u"windows-1251", 1251}, {u"text/html; charset=koi8-r", 20866},
      {u"iso-8859-15", 1252},  {u"iso-8859-2", 28592},
      {u"gb2312", 936},        {u"utf-8", 65001},
      {u"big5", 950},          {u"windows-x", 0},
      {u"unknown", 0},         {u"WINDOWS-1251", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(THtmlParser::CharsettoCodepage(c.name), c.cp);
}

TEST(HtmlEncoding, LooksLikeUtf8) {
  auto sniff = [](const std::string& s) {
    return LooksLikeUTF8(reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
  };
  // Pure ASCII gives no evidence either way and counts as no.
  EXPECT_FALSE(sniff("plain ascii"));
  EXPECT_TRUE(sniff("a\xD0\x9F"));
  EXPECT_TRUE(sniff("\xE2\x82\xAC"));
  EXPECT_FALSE(sniff("\xC0\x80"));
  // CF opens a two-byte sequence, but F0 is no continuation byte, so the data is rejected.
  EXPECT_FALSE(sniff("\xCF\xF0"));             // windows-1251 Cyrillic
  EXPECT_TRUE(sniff("\xD0\x9F\xF0\x9F\x98"));  // a four-byte sequence ends the scan
  // The scan ends at the four-byte sequence with nothing found before it; above, D0 9F had already
  // settled the answer.
  EXPECT_FALSE(sniff("\xF0\x9F\x98\x80"));
  // A cut sequence at the end is forgiven, so a buffer holding just the start of a file can be
  // judged.
  EXPECT_TRUE(sniff("\xD0\x9F\xD0"));  // cut off at the end of the data
}

TEST(HtmlEncoding, DetectMetaCharset) {
  auto detect = [](const std::string& s) {
    return DetectMetaCharset(reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
  };
  EXPECT_EQ(detect("<html><head><meta charset=\"windows-1251\"></head>"), 1251);
  EXPECT_EQ(detect("<META http-equiv=content-type content='text/html; charset=KOI8-R'>"), 20866);
  EXPECT_EQ(detect("<meta name=x><meta charset=utf-8>......"), 65001);
  EXPECT_EQ(detect("<meta charset=utf-8>"), 65001);  // twenty bytes are enough
  EXPECT_EQ(detect("<meta charset=utf8>"), 0);
  // The tag is found as "<meta" or "<META", but not in mixed case.
  EXPECT_EQ(detect("<Meta charset=utf-8>........"), 0);
  EXPECT_EQ(detect("<meta charset"), 0);
  // Only the beginning of the data is searched; a declaration behind 2000 blanks is out of reach.
  EXPECT_EQ(detect(std::string(2000, ' ') + "<meta charset=utf-8>"), 0);
}

TEST(HtmlEncoding, GetFileEncoding) {
  // Starts at a value no case expects, so the 0 checked below proves that the call writes cp even
  // when it finds nothing. Every call overwrites it, so check cp before the next one.
  uint32_t cp = 99;
  auto enc = [&cp](const std::string& name, const std::string& bytes) {
    return THtmlParser::GetFileEncoding(Utf8ToString(httest::TempFile(name, bytes)), cp);
  };
  EXPECT_EQ(enc("e1.html", ""), THtmlEncoding::heDefault);
  EXPECT_EQ(cp, 0u);
  EXPECT_EQ(enc("e2.html", "\xEF\xBB\xBF<p>"), THtmlEncoding::heUTF8);
  EXPECT_EQ(enc("e3.html", "\xFF\xFE<\0p\0"), THtmlEncoding::heUTF16);
  // The explicit length keeps the zero bytes in the string. With no mark in front, the zero after
  // each character is the sign of UTF-16.
  EXPECT_EQ(enc("e4.html", std::string("<\0p\0>\0<\0b\0>\0", 12)), THtmlEncoding::heUTF16);
  EXPECT_EQ(enc("e4b.html",
                "\xFE\xFF"
                "ab"),
            THtmlEncoding::heDefault);  // no big-endian mark
  EXPECT_EQ(enc("e5.html", "<p>\xD0\x9F</p>"), THtmlEncoding::heUTF8);
  // A declared code page comes back through cp while the result stays heDefault, so a caller must
  // look at both.
  EXPECT_EQ(enc("e6.html", "<meta charset=\"windows-1251\"><p>\xCF\xF0"), THtmlEncoding::heDefault);
  EXPECT_EQ(cp, 1251u);
  EXPECT_EQ(enc("e7.html", "<META CONTENT=\"text/html; CHARSET=koi8-r\">"),
            THtmlEncoding::heDefault);
  EXPECT_EQ(cp, 20866u);
  // A missing file throws, which keeps it apart from an empty one, reported as heDefault.
  EXPECT_THROW(THtmlParser::GetFileEncoding(u"/nonexistent/x.html", cp), EFOpenError);
}

}  // namespace
}  // namespace ht
