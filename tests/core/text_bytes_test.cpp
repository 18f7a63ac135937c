/*
 * Tests conversion between UTF-16 strings and byte arrays. UTF-8 output is compared with
 * StringToUtf8, first on picked strings and then on seeded random ones. The raw conversions, which
 * map one unit to one byte, are checked against literal values.
 */
#include "core/encoding/text_bytes.h"

#include <gtest/gtest.h>

#include <random>

namespace ht {
namespace {

std::string AsString(const TBytes& b) {
  return std::string(b.begin(), b.end());
}

TEST(StrToUTF8Bytes, EqualsTheGeneralEncoder) {
  const String cases[] = {
      u"",
      u"a",
      u"ab",
      u"abc",
      u"\u00E9",
      u"x\u00E9",
      u"\u041F\u0440\u0438\u0432\u0435\u0442",
      u"\uFFFF\u0800\u07FF\u0080\u007F",
      u"\U0001F600",  // a pair: four bytes
      u"a\U0001F600b",
      String(1, Char(0xD83D)) + u"x",                     // lone high surrogate: U+FFFD
      u"x" + String(1, Char(0xDE00)),                     // lone low surrogate
      String(1, Char(0xDE00)) + String(1, Char(0xD83D)),  // reversed pair: two U+FFFD
      u"\uF8FF\u9800",  // high bytes whose OR looks like a surrogate's
  };
  for (const auto& s : cases) EXPECT_EQ(AsString(StrToUTF8Bytes(s)), StringToUtf8(s));
  // Pinned to literal bytes, since a mistake shared by both encoders would pass the comparison
  // above.
  EXPECT_EQ(AsString(StrToUTF8Bytes(u"\U0001F600")), "\xF0\x9F\x98\x80");
}

TEST(StrToUTF8Bytes, EqualsTheGeneralEncoderOnRandomText) {
  std::mt19937 rng(7);
  const Char pool[] = {u'a',      u' ',      u'\u00E9',    u'\u0416',
                       u'\u20AC', u'\uFFFD', Char(0xD83D), Char(0xDE00)};
  for (int k = 0; k < 3000; ++k) {
    String s(rng() % 40, u'\0');
    // About two units in three come from the pool, whose two surrogate halves can meet as pairs,
    // alone or reversed; the rest take any 16-bit value.
    for (auto& c : s) c = rng() % 3 ? pool[rng() % std::size(pool)] : Char(rng());
    ASSERT_EQ(AsString(StrToUTF8Bytes(s)), StringToUtf8(s));
  }
}

TEST(RawBytes, WidenAndNarrow) {
  // Narrowing keeps the low byte: U+0416 becomes 0x16.
  EXPECT_EQ(StrToRawBytes(u"A\u00FF\u0416"), (TBytes{0x41, 0xFF, 0x16}));
  const TBytes data = {0x41, 0x42, 0xE9, 0x00, 0x43};
  EXPECT_EQ(RawBytesToStr(data), String(u"AB\u00E9") + u'\0' + u"C");
  EXPECT_EQ(RawBytesToStr(data, 1, 2), u"B\u00E9");
  // A count of -1 runs to the end of the data.
  EXPECT_EQ(RawBytesToStr(data, 4, -1), u"C");
  EXPECT_EQ(RawBytesToStr(data, 3, 100).size(), 2u);  // clipped to the data
  EXPECT_EQ(RawBytesToStr(data, 9, 2), u"");
  String s = u"old";
  SetStrFromRawBytes(data, s, 0, 2);
  EXPECT_EQ(s, u"AB");
}

}  // namespace
}  // namespace ht
