#include "core/base/string.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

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

// Every road of DecodeUtf8To the processor has against the scalar one: the same
// units, the same validity, and nothing written past s.size() units.
void ExpectSameAsScalar(std::string_view in) {
  constexpr Char kGuard = 0xABCD;
  std::vector<Char> want(in.size() + 16, kGuard);
  bool wantValid = true;
  const size_t wantN = DecodeUtf8ToBy(TUtf8Road::Scalar, in, want.data(), wantValid);
  for (TUtf8Road road : {TUtf8Road::Ssse3, TUtf8Road::Avx2}) {
    std::vector<Char> got(in.size() + 16, kGuard);
    bool gotValid = true;
    const size_t gotN = DecodeUtf8ToBy(road, in, got.data(), gotValid);
    ASSERT_EQ(gotN, wantN) << Hex(std::string(in)) << " road " << int(road);
    EXPECT_EQ(gotValid, wantValid) << Hex(std::string(in)) << " road " << int(road);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + gotN, want.begin()))
        << Hex(std::string(in)) << " road " << int(road);
    for (size_t k = in.size(); k < got.size(); ++k)
      ASSERT_EQ(got[k], kGuard) << Hex(std::string(in)) << " road " << int(road);
  }
}

// Every sequence, well-formed or not, after 0..70 bytes of mixed ASCII and two-byte
// text and before more of it, so that it falls on every position of the sixteen-byte
// steps and of the last bytes, and every prefix of mixed text (each cut a truncation).
TEST(Utf8Decode, VectorRoadAgreesWithScalar) {
  if (Utf8BestRoad() != TUtf8Road::Avx2)
    std::printf("note: this processor lacks a vector road; that road is not tested\n");
  const std::string seqs[] = {
      "a", "\xD0\xBF", "\xC3\xA9", "\xC2\x80", "\xDF\xBF", "\xE2\x80\x94", "\xE0\xA0\x80",
      "\xED\x9F\xBF", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
      "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xF0\x9F\x98\x80\xE2\x80\x94",  // runs of longer ones
      // Ill-formed: stray continuations, truncated sequences, overlong forms,
      // surrogates, values above U+10FFFF, bytes that never occur.
      "\x80", "\xBF", "\xD0", "\xD0\xD0", "\xE2\x82", "\xF0\x9F\x98", "\xC0\x80", "\xC1\xBF",
      "\xE0\x80\xAF", "\xF0\x80\x80\x80", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80",
      "\xF5\x80", "\xFE", "\xFF", "\xD0\xBF\x80", "\xCF\xF0\xE8",
      "\xE4\xB8\xAD\x80\xE6\x96\x87\xED\xA0\x80\xE6"};
  const std::string fill =
      "\xD0\x9F\xD0\xBB\xD0\xB0 dress \xD1\x82\xD1\x8C\xD0\xB5 \xC3\xA9t\xC3\xA9 ";
  std::string before;
  while (before.size() < 80) before += fill;
  for (const auto& seq : seqs)
    for (size_t lead = 0; lead <= 70; ++lead)
      for (size_t tail : {0, 1, 7, 16, 21}) {
        ExpectSameAsScalar(before.substr(0, lead) + seq + before.substr(3, tail));
        ExpectSameAsScalar(std::string(lead, 'x') + seq + std::string(tail, 'y'));
      }
  std::string mixed;
  for (int k = 0; k < 4; ++k)
    mixed += "ab\xD0\xBF\xD1\x80\xE2\x82\xAC\xF0\x9F\x98\x80 \xC3\xA9\xD0\xB8\xD0\xB9z";
  for (size_t cut = 0; cut <= mixed.size(); ++cut) {
    ExpectSameAsScalar(mixed.substr(0, cut));
    ExpectSameAsScalar(mixed.substr(cut));
    ExpectSameAsScalar(mixed.substr(0, cut) + "\x80" + mixed.substr(cut));
  }
}

// Random strings of the pieces UTF-8 text is made of and of random bytes.
TEST(Utf8Decode, VectorRoadAgreesWithScalarOnRandomInput) {
  std::mt19937 rng(20261229);
  const char* const pieces[] = {
      "a",    " ",    "\xD0\xBF", "\xD1\x8F",     "\xC3\xA9", "\xE2\x84\x96", "\xF0\x9F\x98\x80",
      "\x80", "\xD0", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF"};
  for (int round = 0; round < 20000; ++round) {
    std::string in;
    const size_t len = rng() % 100;
    const unsigned mode = rng() % 4;
    while (in.size() < len) {
      if (mode == 0) {
        in += char(rng() & 0xFF);
      } else {
        // Mostly Cyrillic and ASCII, now and then another piece.
        const unsigned r = rng() % 100;
        in += r < 45   ? pieces[2 + rng() % 2]
              : r < 90 ? pieces[rng() % 2]
                       : pieces[rng() % std::size(pieces)];
      }
    }
    ExpectSameAsScalar(in);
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
