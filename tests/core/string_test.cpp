#include "core/base/string.h"

#include "test_util.h"

namespace ht {
namespace {

using httest::Hex;

TEST(Utf8Encode, Table) {
  struct Case {
    String in;
    const char* hex;
  } cases[] = {
      {u"", ""},
      {u"A", "41"},
      {u"\u00E9", "C3 A9"},
      {u"\u20AC", "E2 82 AC"},
      {u"\U0001F600", "F0 9F 98 80"},                               // valid pair: 4 bytes
      {String(1, Char(0xD83D)), "EF BF BD"},                        // lone high at end
      {String({Char(0xD83D), u'x'}), "EF BF BD 78"},                // next char not swallowed
      {String({Char(0xDE00), Char(0xD83D)}), "EF BF BD EF BF BD"},  // reversed pair is two errors
      {String({u'a', Char(0xDC00), u'b'}), "61 EF BF BD 62"},
      {u"\uFFFF", "EF BF BF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(StringToUtf8(c.in)), c.hex) << Hex(StringToUtf8(c.in));
}

TEST(Utf8Encode, EveryOffsetOfTheAsciiRuns) {
  const String cases[] = {
      u"\u00E9",      u"\u20AC", u"\U0001F600", String(1, Char(0xD83D)), String(1, Char(0xDC00)),
      u"\u07FF\u0800"};
  for (const String& c : cases)
    for (size_t lead = 0; lead < 18; ++lead) {
      const String in = String(lead, u'a') + c + u"bcdefghij";
      std::string want(lead, 'a');
      want += StringToUtf8(c) + "bcdefghij";
      EXPECT_EQ(Hex(StringToUtf8(in)), Hex(want)) << lead;
      EXPECT_EQ(Utf8ToString(StringToUtf8(in)), IsSurrogate(c[0]) && c.size() == 1
                                                    ? String(lead, u'a') + u"\uFFFD" + u"bcdefghij"
                                                    : in);
    }
}

// AppendUtf8 sizes its room exactly and writes after what the string holds, mixed
// texts of every width included.
TEST(Utf8Encode, AppendsAfterTheText) {
  const String mixed = String(u"ab\u00E9\u20AC\U0001F600") + Char(0xD83D) + u"xyz0123456789" +
                       Char(0xDC00) + u"\u07FF";
  const std::string bytes =
      "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDxyz0123456789"
      "\xEF\xBF\xBD\xDF\xBF";
  for (size_t cut = 0; cut <= mixed.size(); ++cut) {
    std::string out = "head";
    AppendUtf8(out, StringView(mixed).substr(0, cut));
    AppendUtf8(out, StringView(mixed).substr(cut));
    // A pair cut in two gives two replacement characters.
    const bool splitPair = cut == 5;
    if (!splitPair) {
      EXPECT_EQ(Hex(out), Hex("head" + bytes)) << cut;
    }
    EXPECT_EQ(out.size(), 4 + bytes.size() + (splitPair ? 2 : 0)) << cut;
  }
}

TEST(Utf8Decode, IllFormedBecomesReplacement) {
  struct Case {
    std::string in;
    String out;
  } cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82", u"\uFFFD"},                            // truncated: one maximal subpart
      {"\xE2\x82x", u"\uFFFDx"},
      {"\x80", u"\uFFFD"},
      {"\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToString(c.in), c.out) << Hex(c.in);
}

TEST(Utf8Decode, Validity) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain \xD0\xBF\xD1\x80\xD0\xB8"));
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));   // U+FFFD itself is valid
  EXPECT_FALSE(IsValidUtf8("\xCF\xF0\xE8"));  // cp1251 text
  EXPECT_FALSE(IsValidUtf8("\xC3"));
}

TEST(Utf8Decode, OnePassCheckAgreesWithValidityAtEveryOffset) {
  // Each sequence placed after 0..17 ASCII bytes and before 9, so it falls on every
  // position of the eight-byte ASCII runs.
  struct Case {
    std::string seq;
    String text;
    bool valid;
  } cases[] = {
      {"\xC3\xA9", u"\u00E9", true},
      {"\xE2\x82\xAC", u"\u20AC", true},
      {"\xEF\xBF\xBD", u"\uFFFD", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},
      {"\xED\x9F\xBF", u"\uD7FF", true},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
      {"\xC3", u"\uFFFD", false},
      {"\x80", u"\uFFFD", false},
      {"\xCF\xF0", u"\uFFFD\uFFFD", false},
  };
  for (const auto& c : cases)
    for (size_t lead = 0; lead < 18; ++lead) {
      const std::string in = std::string(lead, 'a') + c.seq + "bcdefghij";
      const String want = String(lead, u'a') + c.text + u"bcdefghij";
      String got;
      EXPECT_EQ(Utf8ToStringChecked(in, got), c.valid) << Hex(in);
      EXPECT_EQ(got, want) << Hex(in);
      EXPECT_EQ(IsValidUtf8(in), c.valid) << Hex(in);
      EXPECT_EQ(Utf8ToString(in), want) << Hex(in);
    }
}

TEST(Utf8, RoundTripAllBmpAndSomeAstral) {
  String s;
  for (char32_t cp = 1; cp < 0x30000; cp += (cp < 0x10000 ? 1 : 97)) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    AppendCodePoint(s, cp);
  }
  EXPECT_EQ(Utf8ToString(StringToUtf8(s)), s);
}

TEST(CaseMapping, AsciiVersusUnicode) {
  EXPECT_EQ(AsciiLower(u"ABC\u0414\u00C9"), u"abc\u0414\u00C9");
  EXPECT_EQ(UnicodeLower(u"ABC\u0414\u00C9"), u"abc\u0434\u00E9");
  EXPECT_EQ(UnicodeUpper(u"stra\u00DFe"), u"STRASSE");  // full mapping grows the text
  EXPECT_TRUE(SameTextAscii(u"Content-Type", u"content-TYPE"));
  EXPECT_FALSE(SameTextAscii(u"\u0414", u"\u0434"));
  EXPECT_LT(CompareTextAscii(u"_id", u"ID"), 0);
}

TEST(Numbers, IntToStrAndBack) {
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(IntToStr(-7), u"-7");
  EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
  int64_t v;
  EXPECT_TRUE(TryStrToInt64(u"-9223372036854775808", v));
  EXPECT_EQ(v, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", v));
  EXPECT_TRUE(TryStrToInt64(u"$1F", v));
  EXPECT_EQ(v, 31);
  EXPECT_TRUE(TryStrToInt64(u"0x1f", v));
  EXPECT_EQ(v, 31);
  EXPECT_FALSE(TryStrToInt64(u"", v));
  EXPECT_FALSE(TryStrToInt64(u" 1", v));
  EXPECT_FALSE(TryStrToInt64(u"-", v));
  int32_t i;
  EXPECT_TRUE(TryStrToInt(u"$FFFFFFFF", i));
  EXPECT_EQ(i, -1);
  EXPECT_FALSE(TryStrToInt(u"2147483648", i));
}

TEST(Substrings, CopyPosTrim) {
  EXPECT_EQ(Copy(u"hello", 2, 3), u"ell");
  EXPECT_EQ(Copy(u"hello", 0, 2), u"he");
  EXPECT_EQ(Copy(u"hello", 5, 10), u"o");
  EXPECT_EQ(Copy(u"hello", 6, 1), u"");
  EXPECT_EQ(Pos(u"l", u"hello"), 3);
  EXPECT_EQ(Pos(u"l", u"hello", 4), 4);
  EXPECT_EQ(Pos(u"z", u"hello"), 0);
  EXPECT_EQ(Pos(u"", u"hello"), 0);
  EXPECT_EQ(Trim(u"\t a b \r\n"), u"a b");
  EXPECT_EQ(TrimLeft(u"  a "), u"a ");
  EXPECT_EQ(TrimRight(u"  a "), u"  a");
}

}  // namespace
}  // namespace ht
