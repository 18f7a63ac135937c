/*
 * Checks conversion between byte strings and UTF-16 text: first through a code page named in the
 * call, then through the process-wide ANSI page, and last by recognising the encoding of raw text
 * bytes. The ANSI page is shared state, so the test that switches it has to leave 1251 behind,
 * because other tests here rely on that value.
 */
#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"

namespace ht {
namespace {

using namespace std::string_literals;

TEST(CodePage, DefaultAnsiIs1251) { EXPECT_EQ(AnsiCodePage(), 1251); }

TEST(CodePage, SingleBytePagesAreLosslessForAllBytes) {
  for (int32_t cp : {1251, 1252, 866, 20866, 28591, 1250, 874}) {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[size_t(b)] = char(b);
    const String text = DecodeCodePage(all, cp);
    ASSERT_EQ(text.size(), 256u) << cp;
    EXPECT_EQ(EncodeCodePage(text, cp), all) << cp;
  }
}

// The pages JSON reads ASCII bytes through without decoding them.
TEST(CodePage, WindowsPagesKeepAscii) {
  std::string ascii;
  for (int i = 0; i < 128; ++i) ascii += char(i);
  for (int32_t cp : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    const String text = DecodeCodePage(ascii, cp);
    ASSERT_EQ(text.size(), ascii.size()) << cp;
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(text[i], Char(i)) << cp << " byte " << i;
  }
}

TEST(CodePage, KnownCharacters) {
  EXPECT_EQ(DecodeCodePage("\xCF\xF0\xE8\xE2\xE5\xF2", 1251), u"\u041F\u0440\u0438\u0432\u0435\u0442");
  EXPECT_EQ(DecodeCodePage("\x98", 1251), u"\u0098");  // undefined in 1251: kept as U+0098
  EXPECT_EQ(DecodeCodePage("\xF0\xF1", 20866), u"\u041F\u042F");  // KOI8-R
  EXPECT_EQ(DecodeCodePage("\x80", 1252), u"\u20AC");
  // U+4E2D has no byte in 1252, so encoding puts a question mark there instead of raising; an
  // unknown page number, as in the last check, does raise.
  EXPECT_EQ(EncodeCodePage(u"\u20AC\u4E2D", 1252), "\x80?");
  EXPECT_EQ(DecodeCodePage("\x82\xA0", 932), u"\u3042");  // Shift_JIS hiragana a
  EXPECT_EQ(EncodeCodePage(u"\u3042", 932), "\x82\xA0");
  EXPECT_THROW(DecodeCodePage("x", 12345), EEncodingError);
}

TEST(CodePage, AnsiFollowsTheProcessSetting) {
  SetAnsiCodePage(1252);
  EXPECT_EQ(AnsiToString("\xE9"), u"\u00E9");
  SetAnsiCodePage(1251);
  EXPECT_EQ(AnsiToString("\xE9"), u"\u0439");
  EXPECT_EQ(StringToAnsi(u"\u0439"), "\xE9");
}

TEST(TextBytes, ByteOrderMarkThenUtf8ThenAnsi) {
  // The s suffix keeps the zero bytes: a plain literal converted to std::string would end at the
  // first one. After the FF FE mark the low byte comes first, so 14 04 reads as U+0414; after FE
  // FF the same character is 04 14.
  struct Case {
    std::string in;
    String out;
  } cases[] = {
      {"", u""},
      {"\xEF\xBB\xBFz\xC3\xA9", u"z\u00E9"},
      {"\xFF\xFEz\x00\x14\x04"s, u"z\u0414"},
      {"\xFE\xFF\x00z\x04\x14"s, u"z\u0414"},
      {"plain \xD0\x94", u"plain \u0414"},  // valid UTF-8 without a mark
      {"\xC4\xE0", u"\u0414\u0430"},          // not UTF-8: the ANSI page (1251)
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeTextBytes(c.in), c.out);
}

}  // namespace
}  // namespace ht
