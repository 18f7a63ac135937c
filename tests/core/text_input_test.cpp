/*
 * Tests how raw bytes become text: the choice of encoding, the conversion, and the document built
 * from the result. DecodeTextBytes takes its choices from a TTextDecodeRules, so one function is
 * run here with the rules of several readers. Charset names go through one of two tables, and
 * HtmlDeclaredCharset, which looks for a name in the bytes themselves, is also plugged into the
 * HTML rules as a callback. DecodeHtmlBytes additionally reports the encoding and code page it
 * settled on, and ParseBytes is followed from bytes to nodes.
 */
#include "core/encoding/text_input.h"

#include <gtest/gtest.h>

#include <string>

#include "core/html/html_node.h"
#include "core/html/html_parser.h"

namespace ht {
namespace {

using namespace std::string_literals;

TEST(TextInput, ReadersRulesDecideWithoutAMark) {
  TTextDecodeRules files;
  files.Utf16LEWhenSecondByteZero = true;
  TTextDecodeRules xml;
  xml.Utf16BEWhenFirstByteZero = true;
  xml.Utf8NeedsHighByte = true;
  TTextDecodeRules utf8;
  utf8.Assume = TTextDecodeRules::tiUtf8;
  TTextDecodeRules utf16;
  utf16.Assume = TTextDecodeRules::tiUtf16LE;
  TTextDecodeRules koi8;
  koi8.FallbackCodePage = 20866;
  TTextDecodeRules declared;  // a page named by a protocol header
  declared.DeclaredCodePage = 1251;
  TTextDecodeRules unknownPage;
  unknownPage.DeclaredCodePage = 12345;
  TTextDecodeRules json;
  json.FallbackCodePage = CP_UTF8;
  TTextDecodeRules html;
  html.Utf16LEWhenZeroBeforeLt = true;
  // Four bytes are looked at for UTF-8. In "ab\xD0\x94\xF0" they hold a whole two-byte character,
  // so the text is UTF-8 and the late 0xF0 turns into U+FFFD; in "abc\xD0\x94" they end in the
  // middle of one, and the ANSI page is used.
  html.Utf8SniffLength = 4;
  html.FindDeclaredCharset = &HtmlDeclaredCharset;
  struct Case {
    const char* what;
    // Inputs holding zero bytes need the s suffix; a plain literal would stop at the first zero.
    std::string in;
    // A row with {} binds a temporary, which brace initialisation keeps alive as long as the
    // array.
    const TTextDecodeRules& rules;
    String out;
  } cases[] = {
      {"files: zero second byte", "a\0b\0"s, files, u"ab"},
      {"files: mark first", "\xFE\xFF\x00z"s, files, u"z"},
      {"xml: zero first byte", "\0a\0b"s, xml, u"ab"},
      {"xml: plain ASCII through the ANSI page", "ab", xml, u"ab"},
      {"xml: UTF-8 with a high byte", "\xD0\x94", xml, u"\u0414"},
      {"assumed UTF-8 skips its mark only", "\xEF\xBB\xBFz", utf8, u"z"},
      {"assumed UTF-8 over a UTF-16 mark", "\xFF\xFEz"s, utf8, u"\uFFFD\uFFFDz"},
      {"assumed UTF-16 after the marks", "\xEF\xBB\xBFz", utf16, u"z"},
      {"assumed UTF-16 without mark", "z\0"s, utf16, u"z"},
      {"fallback page", "\xF0", koi8, u"\u041F"},
      {"default: a zero second byte is no rule", "a\0"s, {}, u"a\0"s},
      {"a mark before a declared page", "\xEF\xBB\xBF\xD0\x94", declared, u"\u0414"},
      {"a declared page before the byte patterns", "\xD0\x94", declared, u"\u0420\u201D"},
      {"an undecodable declared page is no rule", "\xD0\x94", unknownPage, u"\u0414"},
      {"UTF-8 fallback", "a\xF0", json, u"a\uFFFD"},
      {"html: zero before <", "x\0<\0"s, html, u"x<"},
      {"html: sniff only the first bytes", "abc\xD0\x94", html, u"abc\u0420\u201D"},
      {"html: sniff", "ab\xD0\x94\xF0", html, u"ab\u0414\uFFFD"},
      {"html: declared in the bytes", "charset=koi8-r \xF0", html, u"charset=koi8-r \u041F"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeTextBytes(c.in, c.rules), c.out) << c.what;
}

TEST(TextInput, CharsetNamesByEachReadersTable) {
  struct Case {
    const char16_t* name;
    // Zero means that the table gives no page for the name. The HTML table finds koi8-r inside a
    // longer value and takes 9999 from windows-99999999; the HTTP table gives 0 for both.
    int32_t html, http;
  } cases[] = {
      {u"windows-1251", 1251, 1251},
      {u"text/html; charset=koi8-r", 20866, 0},
      {u"koi8-u", 20866, 21866},
      {u"iso-8859-15", 1252, 28605},
      {u"iso-8859-5", 28595, 28595},
      {u"iso-8859-10", 1252, 0},
      {u"cp1252", 0, 1252},
      {u"windows-0", 0, 0},
      {u"windows-12x", 0, 0},
      {u"windows-99999999", 9999, 0},
      {u"utf8", 0, CP_UTF8},
      {u"latin1", 0, 28591},
      {u"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageOfCharset(c.name, HtmlCharsetNames()), c.html) << StringToUtf8(c.name);
    EXPECT_EQ(CodePageOfCharset(c.name, HttpCharsetNames()), c.http) << StringToUtf8(c.name);
  }
}

TEST(TextInput, HtmlDeclaredCharsetInTheFirstBytes) {
  EXPECT_EQ(HtmlDeclaredCharset("<META CHARSET = \"KOI8-R\">"), 20866);
  EXPECT_EQ(HtmlDeclaredCharset("<meta content=\"text/html; charset=windows-1251\">"), 1251);
  EXPECT_EQ(HtmlDeclaredCharset("<meta charset=koi8>"), 20866);
  EXPECT_EQ(HtmlDeclaredCharset("charset"), 0);
  // The spaces push the declaration to offset 4090, too far in to be found, so the answer is 0 as
  // if there were none.
  EXPECT_EQ(HtmlDeclaredCharset(std::string(4090, ' ') + "charset=utf-8"), 0);
}

TEST(TextInput, Utf16BothOrdersDropAnOddLastByte) {
  // Five bytes: 14 04 and 7A 00 make two characters, and the fifth has no partner. The flag
  // selects big-endian order.
  EXPECT_EQ(DecodeUtf16("\x14\x04z\0!"s, false), u"\u0414z");
  EXPECT_EQ(DecodeUtf16("\x04\x14\0z!"s, true), u"\u0414z");
  EXPECT_EQ(DecodeUtf16("\x00\xD8"s, false), u"\xD800");  // unpaired halves kept
}

// Feeding the streamed conversion in pieces gives the same bytes as one call.
TEST(TextInput, StreamedUtf16ToUtf8KeepsPairsAcrossPieces) {
  const std::string le =
      "A\0\x3D\xD8\x00\xDE\x00\xDC\x14\x04"s;  // A, U+1F600, lone low half, U+0414
  const std::string expected = "A\xF0\x9F\x98\x80\xEF\xBF\xBD\xD0\x94";
  for (int32_t piece = 1; piece <= int32_t(le.size()); ++piece) {
    // pending carries the bytes a call did not use into the next one. With pieces of 2 the second
    // call sees just D83D, the high half of the pair, and has to leave it unused, or it would come
    // out as U+FFFD before its low half arrives.
    std::string out, pending;
    size_t at = 0;
    while (at < le.size() || !pending.empty()) {
      const size_t take = std::min(le.size() - at, size_t(piece));
      pending.append(le, at, take);
      at += take;
      // Tells the converter that nothing follows, so an unpaired half must be written now instead
      // of being held back.
      const bool end = at == le.size();
      uint8_t dst[64];
      int32_t used = 0;
      const int32_t n = Utf16ToUtf8(reinterpret_cast<const uint8_t*>(pending.data()),
                                    int32_t(pending.size()), false, end, dst, used);
      out.append(reinterpret_cast<const char*>(dst), size_t(n));
      pending.erase(0, size_t(used));
      if (end) break;
    }
    EXPECT_EQ(out, expected) << "pieces of " << piece;
  }
  uint8_t dst[8];
  int32_t used = 0;
  EXPECT_EQ(Utf16ToUtf8(reinterpret_cast<const uint8_t*>("\x3D\xD8"), 2, false, true, dst, used),
            3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 3), "\xEF\xBF\xBD");
}

TEST(TextInput, HtmlBytesAsADocumentLoadsThem) {
  struct Case {
    const char* what;
    std::string in;
    String text;
    THtmlEncoding encoding;
    uint32_t codepage;
  } cases[] = {
      {"UTF-16 big-endian mark", "\xFE\xFF\0<\0p"s, u"<p", THtmlEncoding::heUTF16, 0},
      {"UTF-8 mark", "\xEF\xBB\xBF<p>\xD0\x94", u"<p>\u0414", THtmlEncoding::heUTF8, 0},
      {"UTF-8 by its bytes", "<p>\xD0\x94", u"<p>\u0414", THtmlEncoding::heUTF8, 0},
      {"UTF-16 without mark", "x\0<\0p\0"s, u"x<p", THtmlEncoding::heUTF16, 0},
      {"declared charset", "<meta charset=koi8-r><p>\xF0", u"<meta charset=koi8-r><p>\u041F",
       THtmlEncoding::heANSI, 20866},
      {"nothing known: the ANSI page", "<p>\xC4", u"<p>\u0414", THtmlEncoding::heDefault, 0},
  };
  for (const Case& c : cases) {
    THtmlEncoding encoding;
    // Starts at 99 so that the rows expecting 0 prove the call sets it.
    uint32_t codepage = 99;
    EXPECT_EQ(DecodeHtmlBytes(c.in, encoding, codepage), c.text) << c.what;
    EXPECT_EQ(encoding, c.encoding) << c.what;
    EXPECT_EQ(codepage, c.codepage) << c.what;
  }
}

TEST(TextInput, ParseBytesBuildsTheDocument) {
  THtmlNode root;
  root.ParseBytes("\xFF\xFE<\0p\0>\0\x14\x04"s);
  // The mark must not become text: a character before the tag would give the root a second child.
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(root.GetNode(0)->TagName().Text(), u"p");
  EXPECT_EQ(root.GetNode(0)->GetNode(0)->Content(), u"\u0414");
}

}  // namespace
}  // namespace ht
