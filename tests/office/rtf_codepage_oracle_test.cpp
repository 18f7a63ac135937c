// The code pages of the RTF readers against glibc's iconv: every single-byte page
// of the charset and language tables, all 256 bytes as \'hh escapes through the
// tokenizer; and the Symbol-font table against the Unicode mapping of
// xfonts-encodings' adobe-symbol.enc. The places where they differ on purpose are
// listed in the test.
#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "../test_util.h"
#include "core/encoding/codepage.h"
#include "office/base/office_routines.h"
#include "office/rtf/rtf_tokenizer.h"

using namespace ht;

namespace {

// One byte of a page through glibc's iconv(3), as UTF-8; empty when it is not a
// character of the page there.
std::string Iconv(const std::string& Page, int Byte) {
  iconv_t cd = iconv_open("UTF-8", Page.c_str());
  if (cd == iconv_t(-1)) return {};
  char in[1] = {char(Byte)}, out[16];
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0;
  iconv_close(cd);
  return ok ? std::string(out, size_t(op - out)) : std::string();
}

// The text of one \'hh escape under the code page.
String Decode(int32_t CodePage, int Byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\'%02x", Byte);
  const std::string rtf = hex;
  TRTFTokenizer t(TBytes(rtf.begin(), rtf.end()), TRTFTokenRules::Editor);
  t.CodePage = CodePage;
  return t.NextToken() ? t.Text : String();
}

TEST(RTFCodePageOracle, SingleBytePagesMatchIconv) {
  // Every page of the two tables; the double-byte ones (932, 936, 949, 950, 1361) and
  // 0 are left out, a byte alone being no character there.
  std::set<int32_t> pages;
  for (int64_t c = 0; c < 256; ++c) pages.insert(CharsetToCodePage(c));
  for (int64_t l = 1024; l < 21000; ++l) pages.insert(LanguageToCodePage(l));
  const std::map<int32_t, std::string> names = {
      {437, "CP437"},   {850, "CP850"},          {874, "CP874"},
      {1250, "CP1250"}, {1251, "CP1251"},        {1252, "CP1252"},
      {1253, "CP1253"}, {1254, "CP1254"},        {1255, "CP1255"},
      {1256, "CP1256"}, {1257, "CP1257"},        {1258, "CP1258"},
      {10000, "MAC"},   {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"}};
  // Bytes where ICU's table (ours) and glibc's differ, each a variant both sides have
  // a reason for: ICU's IBM PC pages swap the controls 0x1A, 0x1C and 0x7F as IBM
  // tables do, where glibc keeps them; 0xE6 of 437 is the Greek mu U+03BC against the micro sign;
  // Mac Roman's 0xC6 is U+2206 against U+0394 and its 0xF0 the Apple logo U+F8FF that glibc lacks;
  // Mac Cyrillic's 0xFF is the euro sign (the table of Mac OS 9) against U+00A4.
  const std::map<int32_t, std::string> known = {
      {437, " 26 28 127 230"}, {850, " 26 28 127"}, {10000, " 198 240"}, {10007, " 255"}};
  int compared = 0;
  for (int32_t cp : pages) {
    const auto name = names.find(cp);
    if (name == names.end() || !IsCodePageSupported(cp)) continue;
    std::string differences;
    for (int b = 0; b < 256; ++b) {
      const std::string utf8 = Iconv(name->second, b);
      if (utf8.empty()) continue;  // not a character of the page for glibc
      const std::string ours = httest::U8(Decode(cp, b));
      if (ours != utf8) differences += " " + std::to_string(b);
    }
    const auto expected = known.find(cp);
    EXPECT_EQ(differences, expected == known.end() ? "" : expected->second) << "code page " << cp;
    ++compared;
  }
  EXPECT_GE(compared, 12);
}

TEST(RTFCodePageOracle, SymbolTableMatchesAdobeSymbolEncoding) {
  const std::string map = httest::RunCommand(
      "zcat /usr/share/fonts/X11/encodings/adobe-symbol.enc.gz | "
      "sed -n '/STARTMAPPING unicode/,/ENDMAPPING/p'");
  ASSERT_NE(map.find("0x41 0x0391"), std::string::npos) << map.substr(0, 200);
  // The rows the import takes from the Symbol font as Windows shows it: the euro sign
  // and the pieces of large brackets, which the Adobe table keeps in private use.
  const std::set<uint32_t> own = {0xF0, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
                                  0xEF, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE};
  // Where the Adobe table reads a letter position as a mathematical sign, the
  // import keeps the Greek letter the font shows (0x44 U+0394 for U+2206 increment,
  // 0x57 U+03A9 for U+2126 ohm) and 0xA4 is the fraction slash U+2044 for the
  // division slash U+2215; 0x60, the radical extender (private use U+F8E5 in both),
  // comes back unchanged from the private-use half (U+F060).
  const std::string kKnown = " 68 87 96 164";
  std::istringstream lines(map);
  std::string line, differences;
  int compared = 0;
  while (std::getline(lines, line)) {
    unsigned code = 0, uni = 0;
    if (std::sscanf(line.c_str(), "0x%x 0x%x", &code, &uni) != 2 || own.count(code)) continue;
    if (SymbolToUnicode(code) != uni || SymbolToUnicode(0xF000 + code) == 0xF000 + code)
      differences += " " + std::to_string(code);
    ++compared;
  }
  std::set<unsigned> found;
  for (std::istringstream d(differences); d;) {
    unsigned v;
    if (d >> v) found.insert(v);
  }
  std::string sorted;
  for (unsigned v : found) sorted += " " + std::to_string(v);
  EXPECT_EQ(sorted, kKnown);
  EXPECT_GT(compared, 150);
}

}  // namespace
