// String and number functions.
#include "core/base/str_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/base/exception.h"

namespace {

using namespace ht;

// Checks the string, number, URL and memory helpers by calling them with literal inputs and
// comparing exact results. Table tests walk a local array of cases in one loop and print the input
// as UTF-8, which identifies a failing row. Some routines are instead compared with a second
// computation: a plain loop, a naive concatenation or a byte by byte check. The tests share no
// state, and random input comes from fixed seeds, so a failure repeats.
TEST(StrPrefix, StartsAndEndsWith) {
  struct Case {
    const char16_t* s;
    const char16_t* part;
    bool starts, ends;
  } cases[] = {
      {u"abcdef", u"", false, true},  // empty prefix false, empty suffix true
      {u"", u"", false, true},
      {u"ab", u"abc", false, false},  // longer than the string
      {u"abcdef", u"a", true, false},
      {u"abcdef", u"ab", true, false},
      {u"abcdef", u"abcd", true, false},
      {u"abcdef", u"abcdef", true, true},
      {u"abcdef", u"abcdeX", false, false},
      {u"abcdef", u"def", false, true},
      {u"abcdef", u"f", false, true},
      {u"\u0416ab", u"\u0416", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrStartsWith(c.s, c.part), c.starts)
        << StringToUtf8(c.s) << " / " << StringToUtf8(c.part);
    EXPECT_EQ(StrEndsWith(c.s, c.part), c.ends)
        << StringToUtf8(c.s) << " / " << StringToUtf8(c.part);
  }
  EXPECT_TRUE(RawStrStartsWith("\xEF\xBB\xBF<x>", "\xEF\xBB\xBF"));
  EXPECT_FALSE(RawStrStartsWith("abc", ""));
  EXPECT_FALSE(RawStrStartsWith("ab", "abc"));
}

// Positions are 1-based and 0 means not found, so a hit must be reduced by one before it indexes a
// string. The third argument is the position where the search starts, itself included.
TEST(FindChar, Contract) {
  EXPECT_EQ(FindChar(u'a', u""), 0);
  EXPECT_EQ(FindChar(u'a', u"abca"), 1);
  EXPECT_EQ(FindChar(u'a', u"abca", 2), 4);
  EXPECT_EQ(FindChar(u'a', u"abca", 4), 4);
  EXPECT_EQ(FindChar(u'a', u"abca", 5), 0);  // one past the end
  EXPECT_EQ(FindChar(u'z', u"abca"), 0);
  EXPECT_EQ(FindChar(u'a', u"abca", 0), 1);  // below 1 counts as 1
  EXPECT_EQ(FindChar(u'\0', StringView(u"ab\0c", 4)), 3);
}

TEST(FindChar, VectorRoutineAgreesWithPlainLoop) {
  if (!CPUFeatures().SSE42) GTEST_SKIP() << "no SSE4.2";
  EXPECT_TRUE(FindCharIsVectorised());
  std::mt19937 rng(7);
  // Eight UTF-16 units fill a 16-byte block, so these lengths cover the empty buffer, whole blocks
  // and the possible remainders. With so few letters matches repeat, and returning a later one
  // would show.
  for (int len = 0; len <= 70; ++len) {
    for (int trial = 0; trial < 20; ++trial) {
      // A buffer exactly len long, so reads past it would show under ASan.
      std::vector<Char> buf(static_cast<size_t>(len));
      for (auto& c : buf) c = Char(u'a' + rng() % 4);
      // The length check also avoids a modulo by zero. The probes 0x7A and 0x7AFF below are the
      // low byte and the swapped bytes of 0xFF7A, so comparing bytes instead of whole units would
      // give false matches.
      if (len && trial % 3 == 0) buf[rng() % size_t(len)] = 0xFF7A;  // high byte set
      for (Char c : {Char(u'a'), Char(u'd'), Char(0xFF7A), Char(0x7A), Char(0x7AFF)}) {
        ASSERT_EQ(FindCharVector(buf.data(), len, c), FindCharPlain(buf.data(), len, c))
            << "len " << len << " char " << int(c);
      }
    }
  }
  // The match in the last partial block and in the last full block.
  String s(19, u'x');
  s[18] = u'y';
  EXPECT_EQ(FindCharVector(s.data(), 19, u'y'), 19);
  s[18] = u'x';
  s[15] = u'y';
  EXPECT_EQ(FindCharVector(s.data(), 19, u'y'), 16);
}

TEST(ExtractToken, BothModes) {
  String s = u",,a,b";
  EXPECT_EQ(ExtractToken(s, u",", true), u"a");
  EXPECT_EQ(s, u"b");
  EXPECT_EQ(ExtractToken(s, u",", true), u"b");
  EXPECT_EQ(s, u"");

  s = u",,a,b";
  // Without dropping, a leading run of delimiters belongs to the token, and the delimiter that
  // ends the token stays in s. It then opens the next token, so repeated calls still reach the
  // end.
  EXPECT_EQ(ExtractToken(s, u",", false), u",,a");
  EXPECT_EQ(s, u",b");
  EXPECT_EQ(ExtractToken(s, u",", false), u",b");
  EXPECT_EQ(s, u"");

  for (bool drop : {true, false}) {
    s = u";,;";
    EXPECT_EQ(ExtractToken(s, u",;", drop), drop ? u"" : u";,;");
    EXPECT_EQ(s, u"");
  }
  s = u"abc";
  // Since s is unchanged, a caller that repeats until s is empty must not pass an empty delimiter
  // set.
  EXPECT_EQ(ExtractToken(s, u"", true), u"");
  EXPECT_EQ(s, u"abc");  // no delimiters: nothing cut
  s = u"";
  EXPECT_EQ(ExtractToken(s, u",", true), u"");
  s = u"one two  three";
  EXPECT_EQ(ExtractToken(s, u" ", true), u"one");
  EXPECT_EQ(ExtractToken(s, u" ", true), u"two");
  EXPECT_EQ(ExtractToken(s, u" ", true), u"three");
  EXPECT_EQ(s, u"");
}

TEST(StrInArray, ExactOrdinalMatch) {
  EXPECT_TRUE(StrInArray(u"b", {u"a", u"b"}));
  EXPECT_FALSE(StrInArray(u"B", {u"a", u"b"}));
  EXPECT_FALSE(StrInArray(u"", {}));
  const std::vector<String> items = {u"x", u""};
  EXPECT_TRUE(StrInArray(u"", items));
}

// In the first row the match at positions 1 and 2 becomes b and the scan goes on behind it, where
// a single a is left: ba. Inserted text is not scanned again, or replacing - by -- would not end.
TEST(ReplaceStr, Table) {
  struct Case {
    const char16_t *s, *oldp, *newp, *expected;
  } cases[] = {
      {u"aaa", u"aa", u"b", u"ba"},  // left to right, no overlap
      {u"a-b-c", u"-", u"", u"abc"},
      {u"a-b-c", u"-", u"+", u"a+b+c"},
      {u"a-b-c", u"-", u"--", u"a--b--c"},
      {u"abcabc", u"bc", u"", u"aa"},
      {u"abc", u"", u"x", u"abc"},
      {u"ab", u"abc", u"x", u"ab"},  // pattern longer than the text
      {u"abc", u"x", u"y", u"abc"},
      {u"abc", u"abc", u"", u""},
      {u"xyz", u"xyz", u"longer text", u"longer text"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceStr(c.s, c.oldp, c.newp), c.expected) << StringToUtf8(c.s);

  String s = u"a.b.c";
  ReplaceChar(s, u'.', u'/');
  EXPECT_EQ(s, u"a/b/c");
}

TEST(ReplaceStr, GrowingReplacementMatchesNaiveConcatenation) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 30; ++trial) {
    String s;
    const size_t len = 1 + rng() % 40000;
    for (size_t i = 0; i < len; ++i) s += Char(u'a' + rng() % 3);
    const String oldp = trial % 2 ? u"a" : u"ab";
    const String newp(size_t(rng() % 7), u'Z');
    String naive;
    size_t from = 0;
    // The reference copies the text before the hit, adds the replacement and resumes after the
    // pattern. With abca, ab and Z that is an empty piece, Z and the tail ca, giving Zca.
    for (size_t hit; (hit = s.find(oldp, from)) != String::npos; from = hit + oldp.size())
      naive += s.substr(from, hit - from) + newp;
    naive += s.substr(from);
    ASSERT_EQ(ReplaceStr(s, oldp, newp), naive) << trial;
  }
}

// The two functions are not interchangeable: U+0001 is blank for BlankString but not for
// BlankPChar, and U+00A0 the other way round.
TEST(Blank, StringVersusPChar) {
  EXPECT_TRUE(BlankString(u""));
  EXPECT_TRUE(BlankString(u" \t\r\n\x01\x1F"));  // every control character is blank
  EXPECT_FALSE(BlankString(u" \u00A0"));
  EXPECT_FALSE(BlankString(u" x"));

  EXPECT_TRUE(BlankPChar(nullptr));
  EXPECT_TRUE(BlankPChar(u""));
  EXPECT_TRUE(BlankPChar(u" \t\r\n\u00A0"));
  EXPECT_FALSE(BlankPChar(u" \x01"));  // only TAB, LF, CR, space and no-break space
  EXPECT_FALSE(BlankPChar(u"\x0B"));
}

TEST(AppendDelimited, FirstItemHasNoSeparator) {
  String s;
  AppendDelimited(s, u"a", u", ");
  AppendDelimited(s, u"b", u", ");
  EXPECT_EQ(s, u"a, b");
}

// The rest is returned with its leading comma, which a caller walking a list has to step over. A
// comma inside a quoted name does not end the entry. Both outputs are overwritten even for empty
// input.
TEST(ParseEmailAddress, Table) {
  struct Case {
    const char16_t *in, *name, *address, *rest;
  } cases[] = {
      {u"Ann Lee <ann.lee>, rest", u"Ann Lee", u"ann.lee", u", rest"},
      {u"ann.lee", u"", u"ann.lee", u""},
      {u"  a@x.org, b@y.org", u"", u"a@x.org", u" b@y.org"},
      {u"\"Lee, Ann\" <ann@x.org>", u"Lee, Ann", u"ann@x.org", u""},
      {u"'Ann' <ann@x.org>,b", u"Ann", u"ann@x.org", u",b"},
      {u"<ann@x.org>", u"", u"ann@x.org", u""},
      {u"Ann <ann@x.org", u"Ann", u"ann@x.org", u""},  // no closing ">"
      {u"\"Ann", u"Ann", u"", u""},                    // no closing quote
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    String name = u"old", address = u"old";
    EXPECT_EQ(ParseEmailAddress(c.in, name, address), c.rest) << StringToUtf8(c.in);
    EXPECT_EQ(name, c.name) << StringToUtf8(c.in);
    EXPECT_EQ(address, c.address) << StringToUtf8(c.in);
  }
}

// The result lacks the final inversion of standard CRC-32, so empty text yields the start value
// 0xFFFFFFFF and the check value appears after ~. U+0161 counts as 0x61, the letter a, so
// different texts can share a result.
TEST(CalcStrCrc32, KnownValuesAndRules) {
  EXPECT_EQ(CalcStrCrc32(u""), 0xFFFFFFFFu);
  EXPECT_EQ(CalcStrCrc32(u"abc"), 0xCADBBE3Du);
  EXPECT_EQ(~CalcStrCrc32(u"123456789"), 0xCBF43926u);  // the CRC-32 check value
  // Only the low byte of a code unit counts, and U+0000 ends the text.
  EXPECT_EQ(CalcStrCrc32(u"\u0161\u0162\u0163"), CalcStrCrc32(u"abc"));
  EXPECT_EQ(CalcStrCrc32(StringView(u"abc\0def", 7)), CalcStrCrc32(u"abc"));
}

// The join is textual: a relative reference replaces what follows the last / of the base path, a
// leading / keeps scheme and host, and // keeps just the scheme. When the base is a bare host, a /
// is inserted. A query reference drops the file name too.
TEST(CombineURL, Table) {
  struct Case {
    const char16_t *base, *ref, *expected;
  } cases[] = {
      {u"http://h/a/b.html", u"/c.png", u"http://h/c.png"},
      {u"http://h/a/b.html", u"c.png", u"http://h/a/c.png"},
      {u"http://h/a/b.html", u"//cdn/x.js", u"http://cdn/x.js"},
      {u"https://h/a/b.html", u"//cdn/x.js", u"https://cdn/x.js"},  // the base's scheme
      {u"a/b.html", u"//cdn/x.js", u"http://cdn/x.js"},             // no scheme: http
      {u"https://h/a/b.html", u"/c.png", u"https://h/c.png"},
      {u"http://h", u"/c.png", u"http://h/c.png"},
      {u"http://h", u"c.png", u"http://h/c.png"},
      {u"http://h/a/", u"../c.png", u"http://h/a/../c.png"},  // no segment resolution
      {u"http://h/a/b.html", u"?q=1", u"http://h/a/?q=1"},
      {u"http://h/a/b.html", u"https://o/x.png", u"https://o/x.png"},  // absolute reference
      {u"http://h/a/b.html", u"data:image/png;base64,AA", u"data:image/png;base64,AA"},
      {u"ftp://h/a/b", u"/c", u"ftp://h/c"},
      {u"/site/a/b.html", u"/c.png", u"/c.png"},
      {u"site/a/b.html", u"c.png", u"site/a/c.png"},
      {u"page.html", u"c.png", u"page.htmlc.png"},  // a base without "/" is a plain prefix
      {u"dir", u"/c.png", u"dir/c.png"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CombineURL(c.base, c.ref), c.expected)
        << StringToUtf8(c.base) << " + " << StringToUtf8(c.ref);
}

// Bad input raises no error, so a caller cannot tell it from a real value. Letters count on past
// f, and - counts as -1, so 1- gives 1 * 16 - 1 = 15. Lower-case 0x and a final h or H are
// ignored.
TEST(HexToInt, Table) {
  struct Case {
    const char16_t* s;
    int32_t v;
  } cases[] = {
      {u"0x1F", 31},
      {u"1fh", 31},
      {u"1F", 31},
      {u"1FH", 31},
      {u"", 0},
      {u"0x", 0},
      {u"h", 0},
      {u"FFFFFFFF", -1},
      {u"7FFFFFFF", INT32_MAX},
      {u"123456789", 0x23456789},  // the ninth digit adds nothing
      {u"g", 16},
      {u"z", 35},
      {u"-", -1},
      {u"1-", 15},
      {u"0X1F", int32_t(0x21 * 16 * 16 + 0x1F)},  // "0X": the X counts as the digit 33
  };
  for (const auto& c : cases) EXPECT_EQ(HexToInt(c.s), c.v) << StringToUtf8(c.s);
}

// Errors give 0, the same as a parsed zero. A leading blank is accepted but a trailing one is not,
// and the exponent may carry a minus but no plus. Fraction digits after the seventh are cut, not
// rounded, or 0.123456789 would end in 8.
TEST(iStrToFloat, Table) {
  struct Case {
    const char16_t* s;
    double v;
  } cases[] = {
      {u"1,5", 1.5},
      {u"1.5", 1.5},
      {u",5", 0.5},
      {u".5", 0.5},
      {u"1e+3", 0},
      {u"1.5 ", 0},
      {u"1e17", 0},
      {u"-", 0},
      {u"", 0},
      {u"   ", 0},
      {u"  42", 42},
      {u"+7", 7},
      {u"-2.25", -2.25},
      {u"1e3", 1000},
      {u"1.5E2", 150},
      {u"2e-3", 0.002},
      {u"1e16", 1e16},
      {u"1e11", 1e11},
      {u"0.1", 0.1},
      {u"1.2.3", 0},
      {u"abc", 0},
      {u"12px", 0},
      {u"1e-17", 0},
      {u"-.5", -0.5},
      {u"0.123456789", 0.1234567},  // seven fraction digits count
      {u"1e0000002", 100},          // leading exponent zeros
  };
  for (const auto& c : cases) EXPECT_EQ(iStrToFloat(c.s), c.v) << StringToUtf8(c.s);
  // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is checked separately.
  EXPECT_FALSE(std::signbit(iStrToFloat(u"-0")));
  EXPECT_EQ(iStrToFloat(String(400, u'9')), 0);  // overflow is an error
}

// Unlike iStrToFloat this throws on errors. The caller names the decimal separator, then the
// thousands separator, so 1.5 is invalid when the comma is decimal. Empty text reads as 0, but
// blanks alone throw.
TEST(StrToFloatSep, SeparatorsAndErrors) {
  EXPECT_EQ(StrToFloatSep(u"1 234,5", u',', u' '), 1234.5);
  EXPECT_EQ(StrToFloatSep(u"1,234.5", u'.', u','), 1234.5);
  EXPECT_EQ(StrToFloatSep(u",5", u',', u' '), 0.5);
  EXPECT_EQ(StrToFloatSep(u"-3", u',', u' '), -3);
  EXPECT_EQ(StrToFloatSep(u"2e2", u',', u' '), 200);
  EXPECT_EQ(StrToFloatSep(u"", u',', u' '), 0);
  for (const char16_t* bad : {u"12a", u"1.5", u"1e17", u"x", u"-", u",", u"1e", u"1,2,3", u"  "}) {
    try {
      StrToFloatSep(bad, u',', u' ');
      ADD_FAILURE() << "no error for " << StringToUtf8(bad);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid number " + String(bad));
    }
  }
}

TEST(Ranges, InclusiveBounds) {
  EXPECT_TRUE(InRangeInt(5, 5, 7));
  EXPECT_TRUE(InRangeInt(7, 5, 7));
  EXPECT_FALSE(InRangeInt(8, 5, 7));
  EXPECT_TRUE(InRangeFloat(0.5f, 0.0f, 1.0f));
  EXPECT_FALSE(InRangeFloat(-0.1f, 0.0f, 1.0f));
}

TEST(FillDWords, EveryCountAndAlignment) {
  for (int offset = 0; offset < 4; ++offset) {
    for (int count = 0; count <= 40; ++count) {
      // Bytes around the target are preset to 0xAB to reveal writes outside it. For offset 1 and
      // count 2 the buffer has 17 bytes: 1 to 8 take the pattern, while 0 and 9 to 16 must keep
      // 0xAB.
      std::vector<unsigned char> buf(size_t(4 * count + 8 + offset), 0xAB);
      FillDWords(0x11223344u, buf.data() + offset, count);
      for (size_t i = 0; i < buf.size(); ++i) {
        const bool inside = i >= size_t(offset) && i < size_t(offset + 4 * count);
        // Expected bytes are read from v in memory, so they follow the byte order of the machine.
        uint32_t v = 0x11223344u;
        const unsigned char expected =
            inside ? reinterpret_cast<const unsigned char*>(&v)[(i - size_t(offset)) % 4] : 0xAB;
        ASSERT_EQ(buf[i], expected) << "offset " << offset << " count " << count << " byte " << i;
      }
    }
  }
  FillDWords(1, nullptr, 5);  // no target: nothing happens
}

TEST(CPU, DirectQueriesAgreeWithProbe) {
  EXPECT_EQ(CPUHasSSE2(), CPUFeatures().SSE2);
  EXPECT_EQ(CPUHasSSE42(), CPUFeatures().SSE42);
#if defined(__x86_64__)
  EXPECT_TRUE(CPUFeatures().SSE2);  // part of x86-64
#endif
}

}  // namespace
