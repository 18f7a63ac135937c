// The string scanner: cursor steps, word and line readers, and the number syntaxes.
#include "core/base/string_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using ht::String;
using ht::TStringParser;

// Runs the scanner over short texts and checks the value a reader returns, where the cursor stops
// and what Tail() still holds. The readers share one cursor, so successive calls on one object
// depend on their order: a read begins where the last one stopped. Number readers are lenient by
// default and give 0 when no number is found; setting RaiseException before the read makes
// malformed numbers throw EConvertError. Loops that run until Empty() work only while the reader
// in them keeps consuming text.
TEST(StringParser, EmptyTextReadsNothing) {
  TStringParser sp(u"");
  EXPECT_TRUE(sp.Empty());
  EXPECT_TRUE(sp.First());
  EXPECT_EQ(sp.Pos(), 1);
  EXPECT_EQ(sp.Line(), 0);
  EXPECT_EQ(sp.GetCurrent(), 0);
  EXPECT_EQ(sp.Next(), 0);
  EXPECT_EQ(sp.ReadWord(true), u"");
  EXPECT_EQ(sp.ReadtoChar(u',', false), u"");
  EXPECT_EQ(sp.ReadtoChars(",;"), u"");
  EXPECT_EQ(sp.ReadtoWordBreak(), u"");
  EXPECT_EQ(sp.ReadLn(), u"");
  String s = u"x";
  EXPECT_FALSE(sp.ReadParam(s));
  EXPECT_EQ(s, u"");
  EXPECT_EQ(sp.ReadInt(), 0);
  EXPECT_EQ(sp.ReadInt1(), 0);
  EXPECT_EQ(sp.ReadHex(), 0);
  EXPECT_EQ(sp.ReadBin(), 0);
  EXPECT_EQ(sp.ReadNum(), 0);
  EXPECT_EQ(sp.ReadNumEx(), 0);
  int64_t i = 5;
  double d = 7;
  // True means an integer was delivered in i, and d is then not written. A false result delivers
  // the value in d.
  EXPECT_TRUE(sp.ReadIntOrFloat(i, d));
  EXPECT_EQ(i, 0);
  EXPECT_EQ(d, 7);  // left unchanged
  sp.Skip(3);
  sp.Skip(-3);
  sp.SkipEndBlanks();
  EXPECT_EQ(sp.Pos(), 1);
  EXPECT_EQ(sp.CharPos(u'a'), 0);
  EXPECT_FALSE(sp.StartsWith("a"));
  EXPECT_EQ(sp.Tail(), u"");
}

// Pos is 1-based and Line counts the breaks passed, from 0. The text has 8 characters, so its end
// is position 9, and three steps back from there is the second line break at 6.
TEST(StringParser, CursorSteps) {
  TStringParser sp(u"ab\ncd\nef");
  EXPECT_EQ(sp.CharPos(u'a'), 1);
  EXPECT_EQ(sp.CharPos(u'd'), 5);
  EXPECT_EQ(sp.CharPos(u'z'), 0);
  sp.Skipto(u'd');
  EXPECT_EQ(sp.Pos(), 5);
  EXPECT_EQ(sp.Line(), 1);
  EXPECT_FALSE(sp.First());
  EXPECT_EQ(sp.Tail(), u"d\nef");
  sp.Skip(100);  // never past the end
  EXPECT_TRUE(sp.Empty());
  EXPECT_EQ(sp.Pos(), 9);
  EXPECT_EQ(sp.Line(), 2);
  EXPECT_EQ(sp.Next(), 0);
  EXPECT_EQ(sp.Pos(), 9);
  sp.Skip(-3);
  EXPECT_EQ(sp.GetCurrent(), u'\n');
  sp.Skip(-100);  // never before the start
  EXPECT_TRUE(sp.First());
  // A character that is not found sends the cursor to the end. CharPos returns 0 in that case, so
  // it can be asked first.
  sp.Skipto(u'z');
  EXPECT_TRUE(sp.Empty());
}

TEST(StringParser, CopyKeepsItsOwnText) {
  auto sp = std::make_unique<TStringParser>(u"hello world");
  sp->Skip(6);
  TStringParser copy(*sp);
  // The original is destroyed before the copy is read, so a copy that pointed into the original's
  // text would read freed memory.
  sp.reset();
  EXPECT_EQ(copy.Pos(), 7);
  EXPECT_EQ(copy.ReadWord(true), u"world");
  TStringParser assigned;
  assigned = copy;
  EXPECT_TRUE(assigned.Empty());
  assigned.Init(u"again");
  EXPECT_EQ(assigned.ReadWord(true), u"again");
}

// The text is lowered for the comparison but the prefix is not, so callers must pass prefixes in
// lower case. The cursor stays where it is.
TEST(StringParser, StartsWithFoldsTextOnly) {
  TStringParser sp(u"<TEMPLATE-x>");
  EXPECT_TRUE(sp.StartsWith("<template-"));
  EXPECT_TRUE(sp.StartsWith(u"<template-x>"));
  EXPECT_FALSE(sp.StartsWith("<Template-"));  // the prefix is never folded
  EXPECT_FALSE(sp.StartsWith("<template-x>!"));
  EXPECT_FALSE(sp.StartsWith(""));
  EXPECT_EQ(sp.Pos(), 1);
}

// Blanks, CR and LF are cut from the end until another character is met. Here that is the tab,
// which also protects the blank before it. The cursor does not move, but s is shortened for later
// reads.
TEST(StringParser, SkipEndBlanksCutsTheTextItself) {
  TStringParser sp(u"ab \t \r\n ");
  sp.Skip(1);
  sp.SkipEndBlanks();
  EXPECT_EQ(sp.s, u"ab \t");  // a tab is kept
  EXPECT_EQ(sp.Pos(), 2);
  EXPECT_EQ(sp.Tail(), u"b \t");

  TStringParser blanks(u"   ");
  blanks.SkipEndBlanks();
  EXPECT_EQ(blanks.s, u" ");  // the first character stays

  TStringParser atEnd(u"a  ");
  atEnd.Skip(3);
  atEnd.SkipEndBlanks();
  EXPECT_EQ(atEnd.s, u"a  ");  // nothing happens at the end

  // The cursor stands at 3, on the first trailing blank. Both blanks go, the text is 2 long, and
  // position 3 is now its end.
  TStringParser onBlank(u"ab  ");
  onBlank.Skip(2);
  onBlank.SkipEndBlanks();
  EXPECT_EQ(onBlank.s, u"ab");
  EXPECT_TRUE(onBlank.Empty());
}

// Taking the first character unconditionally guarantees progress: a separator that ended one word
// opens the next, as in ,ef. The flag decides whether leading blanks are skipped first.
TEST(StringParser, ReadWordStopsAtSeparators) {
  TStringParser sp(u"  (ab cd,ef)\tgh");
  EXPECT_EQ(sp.ReadWord(true), u"(ab");   // the first character is always taken
  EXPECT_EQ(sp.ReadWord(false), u" cd");  // a blank first character is taken too
  EXPECT_EQ(sp.ReadWord(true), u",ef");
  EXPECT_EQ(sp.ReadWord(true), u")");
  EXPECT_EQ(sp.ReadWord(true), u"gh");
  EXPECT_EQ(sp.ReadWord(true), u"");
}

TEST(StringParser, ReadParamWalksAParenthesisedList) {
  TStringParser sp(u" (a, b ,c)x");
  String s;
  EXPECT_TRUE(sp.ReadParam(s));
  EXPECT_EQ(s, u"a");
  EXPECT_TRUE(sp.ReadParam(s));
  EXPECT_EQ(s, u" b ");  // untrimmed
  EXPECT_TRUE(sp.ReadParam(s));
  EXPECT_EQ(s, u"c");
  // The call after the last parameter returns false, clears s and leaves the cursor behind the
  // closing parenthesis.
  EXPECT_FALSE(sp.ReadParam(s));
  EXPECT_EQ(s, u"");
  EXPECT_EQ(sp.GetCurrent(), u'x');

  TStringParser empty(u"a,,");
  int count = 0;
  while (empty.ReadParam(s)) ++count;
  EXPECT_EQ(count, 3);  // "a", "" and "": every true result moved on
}

// With false the delimiter stays under the cursor. The next call takes it as part of its leading
// run, so repeated calls still advance. With true the result is trimmed at both ends and the
// delimiter is passed.
TEST(StringParser, ReadtoCharConsumesTheDelimiterOnlyWithBlanksSkipped) {
  TStringParser sp(u"  a b ,c");
  EXPECT_EQ(sp.ReadtoChar(u',', false), u"  a b ");
  EXPECT_EQ(sp.GetCurrent(), u',');

  TStringParser sp2(u"  a b ,c");
  EXPECT_EQ(sp2.ReadtoChar(u',', true), u"a b");
  EXPECT_EQ(sp2.GetCurrent(), u'c');

  TStringParser run(u",,x,y");  // a leading run of the delimiter is taken along
  EXPECT_EQ(run.ReadtoChar(u',', false), u",,x");
  EXPECT_EQ(run.Pos(), 4);

  TStringParser tail(u" abc ");
  EXPECT_EQ(tail.ReadtoChar(u',', true), u"abc");
  EXPECT_TRUE(tail.Empty());
}

TEST(StringParser, ReadtoCharsStopsAtSetMembersBelow256) {
  TStringParser sp(u"  ab\u0131;c");  // U+0131 has 0x31 ("1") as its low byte
  EXPECT_EQ(sp.ReadtoChars(";1"), u"ab\u0131");
  EXPECT_EQ(sp.GetCurrent(), u';');
  // On a delimiter this reader returns an empty string and does not move, unlike ReadtoChar. The
  // caller has to step over it, hence the Next() below.
  EXPECT_EQ(sp.ReadtoChars(";"), u"");
  sp.Next();
  EXPECT_EQ(sp.ReadtoChars("\xE9"), u"c");
  TStringParser latin(u"x\u00E9y");
  EXPECT_EQ(latin.ReadtoChars("\xE9"), u"x");
}

// A separator opens the following piece instead of ending the previous one, and nothing is
// dropped: the pieces joined together give the text back. In --x the first - is taken as the first
// character and the second one starts a new piece.
TEST(StringParser, ReadtoWordBreakPieces) {
  struct Case {
    String text;
    std::vector<String> pieces;
  } cases[] = {
      {u"well-known text", {u"well", u"-known", u" text"}},
      {u"a/b  c", {u"a", u"/b", u"  c"}},
      {u"--x", {u"-", u"-x"}},
      {u"\u4E2D\u6587abc", {u"\u4E2D", u"\u6587abc"}},
      // A CJK character followed by closing punctuation keeps it.
      {u"\u4E2D\u6587!x", {u"\u4E2D\u6587!x"}},
      {u"\u4E2D\u6587\u2026 x", {u"\u4E2D\u6587\u2026", u" x"}},
      // Punctuation of the CJK block stays with the character before it.
      {u"\u6211\u4EEC\u3002\u4ED6", {u"\u6211\u4EEC\u3002", u"\u4ED6"}},
      {u"\u4E2D\u3001\u6587", {u"\u4E2D\u3001", u"\u6587"}},
      {u"   ", {u"   "}},
  };
  for (const auto& c : cases) {
    TStringParser sp(c.text);
    std::vector<String> got;
    while (!sp.Empty()) got.push_back(sp.ReadtoWordBreak());
    EXPECT_EQ(got, c.pieces) << ht::StringToUtf8(c.text);
  }
}

// CR followed by LF is one break, while LF CR and CR CR are two, which is where the empty lines
// come from.
TEST(StringParser, ReadLnPassesOneLineBreak) {
  TStringParser sp(u"one\r\ntwo\n\rthree\r\rfour");
  std::vector<String> lines;
  while (!sp.Empty()) lines.push_back(sp.ReadLn());
  EXPECT_EQ(lines, (std::vector<String>{u"one", u"two", u"", u"three", u"", u"four"}));
}

// Reading stops once the value has reached 214748364, before a further digit could overflow, even
// though 2147483647 would fit. With 2147483639 the value before the last digit is 214748363, so
// that digit is still taken. A digit left behind is read as the start of the next number.
TEST(StringParser, ReadIntCapsBeforeOverflow) {
  TStringParser sp(u"2147483647");
  EXPECT_EQ(sp.ReadInt(), 214748364);
  EXPECT_EQ(sp.Tail(), u"7");
  EXPECT_EQ(TStringParser(u"2147483639").ReadInt(), 2147483639);
  EXPECT_EQ(TStringParser(u" , 42").ReadInt(), 42);
  EXPECT_EQ(TStringParser(u"-17x").ReadInt(), -17);
  EXPECT_EQ(TStringParser(u"+-5").ReadInt(), -5);

  TStringParser list(u"1, 2,3 ,4");
  std::vector<int32_t> got;
  while (!list.Empty()) got.push_back(list.ReadInt());
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 3, 4}));

  // Without a digit the reader returns 0 and stays in front of the x, so a loop until Empty()
  // would not end on such text.
  TStringParser nodigits(u" ,- x");
  EXPECT_EQ(nodigits.ReadInt(), 0);
  EXPECT_EQ(nodigits.Tail(), u" x");  // only blanks, comma and sign consumed
}

TEST(StringParser, ReadInt1TakesOneCharacter) {
  TStringParser sp(u"10 -1");
  EXPECT_EQ(sp.ReadInt1(), 1);
  EXPECT_EQ(sp.ReadInt1(), 0);
  EXPECT_EQ(sp.ReadInt1(), -1);
  TStringParser sign(u"-");
  EXPECT_EQ(sign.ReadInt1(), 0);
  EXPECT_TRUE(sign.Empty());
}

TEST(StringParser, ReadHexAndReadBin) {
  EXPECT_EQ(TStringParser(u" ,ff8000").ReadHex(), 0xFF8000);
  EXPECT_EQ(TStringParser(u"-1A").ReadHex(), -0x1A);
  EXPECT_EQ(TStringParser(u"0x10").ReadHex(), 0);  // no "0x" prefix
  EXPECT_EQ(TStringParser(u"FFFFFFFFFFFFFFFF").ReadHex(), -1);
  EXPECT_EQ(TStringParser(u"1FFFFFFFFFFFFFFFF").ReadHex(), -1);  // wraps silently
  TStringParser bin(u" 1012");
  EXPECT_EQ(bin.ReadBin(), 5);
  EXPECT_EQ(bin.Tail(), u"2");
  EXPECT_EQ(TStringParser(u"-11").ReadBin(), -3);
  EXPECT_EQ(TStringParser(u",1").ReadBin(), 0);  // no comma skipping
}

// The fraction is cut after seven digits, but the remaining ones are consumed. Whole digits that
// no longer fit 32 bits stay in the text for the next read; unlike ReadInt, 2147483647 itself is
// read in full. A minus can start a new number without a separator, as in -3.5-4.
TEST(StringParser, ReadNumFastForm) {
  TStringParser pi(u"3.14159265 x");
  EXPECT_DOUBLE_EQ(pi.ReadNum(), 3.1415926);
  EXPECT_EQ(pi.Tail(), u" x");  // all fraction digits consumed
  TStringParser big(u"12345678901");
  EXPECT_EQ(big.ReadNum(), 1234567890);
  EXPECT_EQ(big.Tail(), u"1");
  TStringParser max(u"2147483647 2147483648");
  EXPECT_EQ(max.ReadNum(), 2147483647);
  EXPECT_EQ(max.ReadNum(), 214748364);
  EXPECT_EQ(max.Tail(), u"8");
  EXPECT_EQ(TStringParser(u"-.25").ReadNum(), -0.25);
  EXPECT_EQ(TStringParser(u"1e5").ReadNum(), 1);  // no exponent

  TStringParser path(u"10,20 -3.5-4");
  std::vector<double> got;
  while (!path.Empty()) got.push_back(path.ReadNum());
  EXPECT_EQ(got, (std::vector<double>{10, 20, -3.5, -4}));
}

// An e without digits is not an exponent and stays in the text, so 3em reads as 3 and leaves em.
// Whole parts too long for an integer are still read as a double.
TEST(StringParser, ReadNumExFullForm) {
  struct Case {
    const char16_t* text;
    double value;
    const char16_t* rest;
  } cases[] = {
      {u"1e5", 100000, u""},
      {u"1e40", 1, u""},  // large exponents ignored without RaiseException
      {u"-.5", -0.5, u""},
      {u"12345678901234", 12345678901234.0, u""},
      {u"123456789012345678901234567890", 123456789012345678901234567890.0, u""},
      {u"2.5E-3", 0.0025, u""},
      {u"7e+2x", 700, u"x"},
      {u"3e", 3, u"e"},
      {u"3em", 3, u"em"},
      {u"0.123456789", 0.1234567, u""},
      {u" , +4.", 4, u""},
      {u"-", 0, u""},
  };
  for (const auto& c : cases) {
    TStringParser sp(c.text);
    EXPECT_DOUBLE_EQ(sp.ReadNumEx(), c.value) << ht::StringToUtf8(c.text);
    EXPECT_EQ(sp.Tail(), c.rest) << ht::StringToUtf8(c.text);
  }
}

// Strict mode wants a digit before and after the point, no leading zero or plus sign, and a digit
// in the exponent. Values out of range are not syntax errors: they become infinity or 0.
TEST(StringParser, ReadNumExStrict) {
  auto strict = [](const char16_t* text) {
    TStringParser sp(text);
    sp.RaiseException = true;
    return sp.ReadNumEx();
  };
  EXPECT_DOUBLE_EQ(strict(u"1e40"), 1e40);
  EXPECT_DOUBLE_EQ(strict(u"-0.5e-2"), -0.005);
  EXPECT_EQ(strict(u"0"), 0);
  EXPECT_EQ(strict(u"10"), 10);
  EXPECT_TRUE(std::isinf(strict(u"1e400")));
  EXPECT_EQ(strict(u"1e-400"), 0);
  for (const char16_t* bad :
       {u"", u"  ", u"-", u"+x", u".5", u"-.5", u"01", u"-007", u"1.", u"1.e3", u"1e+", u"1e-x"}) {
    try {
      strict(bad);
      ADD_FAILURE() << "no error for " << ht::StringToUtf8(bad);
    } catch (const ht::EConvertError& e) {
      EXPECT_STREQ(e.what(), "Incorrect number");
    }
  }
}

// A point followed by another point does not start a fraction, so 1..5 gives the integer 1 and
// leaves the range marks. One above the largest int64 falls back to d, and an exponent makes the
// result a double even when it is whole.
TEST(StringParser, ReadIntOrFloat) {
  int64_t i = 0;
  double d = 0;
  TStringParser range(u"1..5");
  EXPECT_TRUE(range.ReadIntOrFloat(i, d));
  EXPECT_EQ(i, 1);
  EXPECT_EQ(range.Tail(), u"..5");

  TStringParser big(u"9223372036854775808");
  d = 0;
  EXPECT_FALSE(big.ReadIntOrFloat(i, d));
  EXPECT_EQ(d, 9223372036854775808.0);

  TStringParser max(u"-9223372036854775807");
  EXPECT_TRUE(max.ReadIntOrFloat(i, d));
  EXPECT_EQ(i, -9223372036854775807LL);

  TStringParser wide(u"4294967296");
  EXPECT_TRUE(wide.ReadIntOrFloat(i, d));
  EXPECT_EQ(i, 4294967296LL);

  TStringParser exp(u"2e3");
  EXPECT_FALSE(exp.ReadIntOrFloat(i, d));
  EXPECT_EQ(d, 2000);

  TStringParser huge(u"2e300");
  EXPECT_FALSE(huge.ReadIntOrFloat(i, d));
  EXPECT_EQ(d, 2);  // exponents of 300 and more are ignored

  TStringParser frac(u" -1.25,");
  d = 0;
  i = 99;
  EXPECT_FALSE(frac.ReadIntOrFloat(i, d));
  EXPECT_EQ(d, -1.25);
  EXPECT_EQ(frac.Tail(), u",");

  // True does not prove that anything was consumed.
  TStringParser comma(u",5");  // no comma skipping: nothing is read
  EXPECT_TRUE(comma.ReadIntOrFloat(i, d));
  EXPECT_EQ(i, 0);

  for (const char16_t* bad : {u"", u"-", u"01", u"1.", u"1.x"}) {
    TStringParser sp(bad);
    sp.RaiseException = true;
    EXPECT_THROW(sp.ReadIntOrFloat(i, d), ht::EConvertError) << ht::StringToUtf8(bad);
  }
  TStringParser strictRange(u"0..2");
  strictRange.RaiseException = true;
  EXPECT_TRUE(strictRange.ReadIntOrFloat(i, d));
  EXPECT_EQ(i, 0);
}

// A blank after the sign is not skipped. ReadInt accepts the end of the text even in strict mode,
// whereas ReadIntOrFloat and ReadNumEx throw there.
TEST(StringParser, StrictReadIntNeedsADigit) {
  TStringParser sp(u"- 1");
  sp.RaiseException = true;
  EXPECT_THROW(sp.ReadInt(), ht::EConvertError);
  TStringParser end(u"  ");
  end.RaiseException = true;
  EXPECT_EQ(end.ReadInt(), 0);  // the end of the text still reads as 0
  TStringParser one(u"x");
  one.RaiseException = true;
  EXPECT_THROW(one.ReadInt1(), ht::EConvertError);
}

// An = or > inside brackets or quotes does not end the operand. The @ and the quotes are removed
// and reported through the flags. isString is set on both outcomes, but isAttr is left alone for a
// plain operand, so callers must clear it beforehand.
TEST(StringParser, ReadXPathOperand) {
  struct Case {
    const char16_t* text;
    const char16_t* operand;
    bool isString, isAttr;
    const char16_t* rest;
  } cases[] = {
      {u"@id='a'", u"id", false, true, u"='a'"},
      {u"'a b'!=x", u"a b", true, false, u"!=x"},
      {u"\"x>y\" and", u"x>y", true, false, u" and"},
      {u"item[@a='1']>2", u"item[@a='1']", false, false, u">2"},
      {u"text()", u"text()", false, false, u""},
      {u"'", u"", true, false, u""},
      {u"a]=b", u"a]", false, false, u"=b"},
  };
  for (const auto& c : cases) {
    TStringParser sp(c.text);
    String s;
    bool isString = true, isAttr = false;
    sp.ReadXPathOperand(s, isString, isAttr);
    EXPECT_EQ(s, c.operand) << ht::StringToUtf8(c.text);
    EXPECT_EQ(isString, c.isString) << ht::StringToUtf8(c.text);
    EXPECT_EQ(isAttr, c.isAttr) << ht::StringToUtf8(c.text);
    EXPECT_EQ(sp.Tail(), c.rest) << ht::StringToUtf8(c.text);
  }
  TStringParser keep(u"x");
  String s;
  bool isString = false, isAttr = true;
  keep.ReadXPathOperand(s, isString, isAttr);
  EXPECT_TRUE(isAttr);  // left unchanged for a plain operand
}

// One ideograph anywhere in the text is enough; CJK punctuation and katakana alone are not.
TEST(StringParser, HasCJKChars) {
  EXPECT_TRUE(ht::HasCJKChars(u"abc\u4E00"));
  EXPECT_TRUE(ht::HasCJKChars(u"\uFA00"));
  EXPECT_FALSE(ht::HasCJKChars(u"\u3002\u30A2 abc"));  // the U+3000 block does not count
  EXPECT_FALSE(ht::HasCJKChars(u""));
}

}  // namespace
