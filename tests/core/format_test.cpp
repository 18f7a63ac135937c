// Number and date text: Format, FloatToStr(F), FormatFloat, FormatDateTime and the readers.
#include "core/values/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/math.h"
#include "core/base/math_errors.h"
#include "core/values/variant.h"
#include "test_util.h"

namespace {

using namespace ht;

using httest::U8;

// Passed explicitly so that results do not depend on the default settings, which one test below
// replaces for a while.
const FormatSettings& Inv() {
  return FormatSettings::Invariant();
}

// Russian-style settings: "," decimals, non-breaking space thousands, "dd.MM.yyyy".
FormatSettings Ru() {
  // Starts from a copy, so whatever is not set here, such as the month names, stays as in the
  // invariant settings.
  FormatSettings fs = Inv();
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'\u00A0';
  fs.DateSeparator = u'.';
  fs.ShortDateFormat = u"dd.MM.yyyy";
  fs.LongTimeFormat = u"h:mm:ss";
  fs.ShortTimeFormat = u"h:mm";
  fs.CurrencyString = "₽"_u;
  // Layout 3 is amount, space, symbol, and negative layout 8 is the same with a leading minus, as
  // the tables in CurrencyLayouts show.
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  return fs;
}

TEST(FloatToStr, GeneralFormWithFifteenDigits) {
  // Fifteen digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and prints as
  // 0.3. Plain notation holds from 0.0001 up to fifteen integer digits. 999999999999999.9 has
  // fifteen, but rounding carries it to 1E15 and so into the exponent form; the form has to be
  // chosen after rounding.
  const struct {
    double v;
    const char* want;
  } cases[] = {
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {1E15, "1E15"},
      {1E14, "100000000000000"},
      {123456789012345.6, "123456789012346"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {2.5E-5, "2.5E-5"},
      {1.5E-10, "1.5E-10"},
      {-1.5, "-1.5"},
      {100, "100"},
      {0, "0"},
      {-0.0, "0"},
      {1E-300, "1E-300"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {999999999999999.9, "1E15"},
      {std::nan(""), "NAN"},
      {HUGE_VAL, "INF"},
      {-HUGE_VAL, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(FloatToStr(c.v, Inv())), c.want) << c.v;
  EXPECT_EQ(U8(FloatToStr(-1234.5, Ru())), "-1234,5");
}

TEST(FloatToStrF, EachFormat) {
  // precision counts significant digits. digits counts decimals in the fixed, number and currency
  // forms, but is the least number of exponent digits in the exponent and general forms, so 1E-7
  // with 3 gives 1E-007. Rounding works on the decimal digits: the double nearest 2.675 lies
  // slightly below it, yet two decimals give 2.68. In general form 1234.5 has four integer digits,
  // so precision 4 prints 1235 and precision 3 turns to 1.23E3.
  const struct {
    double v;
    TFloatFormat f;
    int precision, digits;
    const char* want;
  } cases[] = {
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {1234.5678, ffNumber, 15, 2, "1,234.57"},
      {-1234567.5, ffNumber, 15, 0, "-1,234,568"},
      {1234.5, ffExponent, 4, 2, "1.235E+03"},  // halves away from zero on the digits
      {0.000123, ffExponent, 3, 0, "1.23E-4"},
      {0, ffExponent, 3, 2, "0.00E+00"},
      {1234.5, ffGeneral, 3, 0, "1.23E3"},
      {1234.5, ffGeneral, 4, 2, "1235"},
      {1E-7, ffGeneral, 15, 3, "1E-007"},
      {2.675, ffFixed, 15, 2, "2.68"},
      {-0.001, ffFixed, 15, 2, "0.00"},  // no minus sign on a zero
      {1E20, ffFixed, 15, 2, "1E20"},    // more integer digits than the precision
      {0.5, ffFixed, 15, 0, "1"},
      {1234.5, ffCurrency, 15, 2, "\u00A41,234.50"},
      {-1234.5, ffCurrency, 15, 2, "(\u00A41,234.50)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(U8(FloatToStrF(c.v, c.f, c.precision, c.digits, Inv())), c.want)
        << c.v << " format " << c.f;
  EXPECT_EQ(U8(FloatToStrF(-1234.5, ffCurrency, 15, 2, Ru())), "-1\u00A0234,50 ₽");
  EXPECT_EQ(U8(FloatToStrF(1234.5, ffCurrency, 15, 2, Ru())), "1\u00A0234,50 ₽");
}

TEST(FloatToStrF, CurrencyLayouts) {
  FormatSettings fs = Inv();
  fs.CurrencyString = u"$";
  const char* positive[] = {"$1.00", "1.00$", "$ 1.00", "1.00 $"};
  // The position in the table is the layout number, so the order of the strings is part of the
  // test.
  for (uint8_t f = 0; f < 4; ++f) {
    fs.CurrencyFormat = f;
    EXPECT_EQ(U8(FloatToStrF(1, ffCurrency, 15, 2, fs)), positive[f]) << int(f);
  }
  const char* negative[] = {"($1.00)", "-$1.00",  "$-1.00",   "$1.00-",  "(1.00$)", "-1.00$",
                            "1.00-$",  "1.00$-",  "-1.00 $",  "-$ 1.00", "1.00 $-", "$ 1.00-",
                            "$ -1.00", "1.00- $", "($ 1.00)", "(1.00 $)"};
  // Layouts 0, 4, 14 and 15 use parentheses in place of the minus sign; the others differ in where
  // the sign and the space stand.
  for (uint8_t f = 0; f < 16; ++f) {
    fs.NegCurrFormat = f;
    EXPECT_EQ(U8(FloatToStrF(-1, ffCurrency, 15, 2, fs)), negative[f]) << int(f);
  }
}

// A 0 prints a digit even where the number has none, and a # prints only a digit that is needed,
// so "#.##" gives ".5" for 0.5 and nothing for 0. Integer digits beyond the placeholders are still
// printed. Text among the placeholders keeps its place counted from the right: "00-00" makes 12-34
// of 1234 and 00-05 of 5.
TEST(FormatFloat, PatternLanguage) {
  // Sections stand for positive, negative and zero values. The negative one gets the number
  // without its sign, so "(0.0)" turns -5.25 into (5.3). In exponent patterns the integer
  // placeholders set how many digits come before the point: "##0.0E+0" writes 12345 as 123.45E+2,
  // rounded to 123.5E+2. E- shows a sign only for negative exponents.
  const struct {
    const char* pattern;
    double v;
    const char* want;
  } cases[] = {
      {"0.00", 2.675, "2.68"},
      {"0.00", 1.005, "1.01"},
      {"0.00", 0.125, "0.13"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.4, "0"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -0.001, "0.00"},
      {"#,##0", 999.5, "1,000"},
      {"#.##", 0.5, ".5"},
      {"#.##", 0, ""},
      {"#", 0, ""},
      {"0.##", 1, "1"},
      {"0.0#", 1.25, "1.25"},
      {"0.0#", 1.2, "1.2"},
      {"000", 7, "007"},
      {"00-00", 1234, "12-34"},
      {"00-00", 5, "00-05"},
      {"0", 123456, "123456"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E-00", 1234.5, "1.23E03"},
      {"0.00e-0", 0.000123, "1.23e-4"},
      {"##0.0E+0", 12345, "123.5E+2"},
      {"0.0;(0.0)", -5.25, "(5.3)"},
      {"0.0;(0.0)", 5.25, "5.3"},
      {"0;-0;\"zero\"", 0, "zero"},
      {"0;;\"zero\"", -5, "-5"},  // empty negative section: the first with a minus
      {"0;-0;'nothing'", 0, "nothing"},
      {"'$'#,##0.00", -5, "-$5.00"},
      {"0 'pcs'", 12, "12 pcs"},
      {"\"a;b\"0", 3, "a;b3"},
      {"", 1.5, "1.5"},
      {"", 1E20, "1E20"},
      {"0.00", 1E20, "1E20"},  // beyond 18 integer digits the general form
      {"0.0%", 12.34, "12.3%"},
      {"0.00", std::nan(""), "NAN"},
      {"0.00", -HUGE_VAL, "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(U8(FormatFloat(Utf8ToString(c.pattern), c.v, Inv())), c.want)
        << c.pattern << " " << c.v;
  // The comma and the point in a pattern are fixed marks; the characters printed come from the
  // settings.
  EXPECT_EQ(U8(FormatFloat(u"#,##0.00", 1234567.891, Ru())), "1\u00A0234\u00A0567,89");
}

// A raw value counts ten-thousandths, so 12345675 is 1234.5675 and rounds to 1,234.57. The largest
// value has 19 digits, more than a double can hold, so the digits must come from the integer. The
// smallest ends in 477.5808 and rounds away from zero to 478.
TEST(FormatCurr, ExactDigits) {
  EXPECT_EQ(U8(FormatCurr(u"#,##0.00", Currency::FromRaw(12345675), Inv())), "1,234.57");
  EXPECT_EQ(U8(FormatCurr(u"0.0000", Currency::MaxValue(), Inv())), "922337203685477.5807");
  EXPECT_EQ(U8(FormatCurr(u"0", Currency::MinValue(), Inv())), "-922337203685478");
  EXPECT_EQ(U8(FormatCurr(u"", Currency::FromRaw(-15000), Inv())), "-1.5");
}

TEST(Format, Conversions) {
  const FormatSettings& fs = Inv();
  EXPECT_EQ(U8(Format(u"%d items", {42}, fs)), "42 items");
  // Width pads with spaces, on the right after a minus. Precision is the least number of digits
  // with the sign not counted, so -5 becomes -005.
  EXPECT_EQ(U8(Format(u"%5d|%-5d|%.3d", {42, 42, -5}, fs)), "   42|42   |-005");
  EXPECT_EQ(U8(Format(u"%d", {int64_t(-9223372036854775807LL - 1)}, fs)), "-9223372036854775808");
  // The argument's own type sets the width: -1 as a 32-bit integer is 2^32 - 1 here and eight F's
  // in hexadecimal, while the int64_t two lines down gives sixteen.
  EXPECT_EQ(U8(Format(u"%u", {-1}, fs)), "4294967295");
  EXPECT_EQ(U8(Format(u"%x %X %.4x", {255, -1, 10}, fs)), "FF FFFFFFFF 000A");
  EXPECT_EQ(U8(Format(u"%x", {int64_t(-1)}, fs)), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(U8(Format(u"%s-%s", {u"a", String(u"bc")}, fs)), "a-bc");
  // For text the precision is a maximum and cuts, while the width is a minimum and pads.
  EXPECT_EQ(U8(Format(u"%.2s|%5s|%-5s|", {u"abcdef", u"ab", u"ab"}, fs)), "ab|   ab|ab   |");
  EXPECT_EQ(U8(Format(u"%s", {Char(u'Z')}, fs)), "Z");
  EXPECT_EQ(U8(Format(u"%f %.1f %.0f", {2.675, 2.25, 2.5}, fs)), "2.68 2.3 3");
  EXPECT_EQ(U8(Format(u"%n", {1234567.891}, fs)), "1,234,567.89");
  // Without a precision %e shows fifteen significant digits, and its exponent has at least three.
  EXPECT_EQ(U8(Format(u"%e", {1234.5}, fs)), "1.23450000000000E+003");
  // The precision counts all significant digits, not those after the point as in C's printf, so 3
  // gives 1.23.
  EXPECT_EQ(U8(Format(u"%.3e", {-1234.5}, fs)), "-1.23E+003");
  EXPECT_EQ(U8(Format(u"%g %g %g", {1.0, 0.5, 1E20}, fs)), "1 0.5 1E020");
  EXPECT_EQ(U8(Format(u"%m", {-3.5}, fs)), "(\u00A43.50)");
  EXPECT_EQ(U8(Format(u"%m", {Currency::FromRaw(35000)}, Ru())), "3,50 ₽");
  EXPECT_EQ(U8(Format(u"%.4f", {Currency::FromRaw(1)}, fs)), "0.0001");
  EXPECT_EQ(U8(Format(u"%p", {nullptr}, fs)), "0000000000000000");
  EXPECT_EQ(U8(Format(u"100%%", {}, fs)), "100%");
  EXPECT_EQ(U8(Format(u"%S %D", {u"up", 3}, fs)), "up 3");  // letters in any case
}

TEST(Format, VariantArguments) {
  const FormatSettings& fs = Inv();
  const Variant i(42), d(2.675), s(u"text"), n = Variant::Null(), c(Currency::FromRaw(12345));
  const Variant big(UINT64_MAX), num(u"7.5");
  // A Variant is converted to what the letter asks for, so %s takes an integer here, which a plain
  // integer argument is refused. Null becomes empty text under %s, yet raises under %f below.
  EXPECT_EQ(U8(Format(u"%d|%s|%.2f|%s|%s", {i, s, d, i, n}, fs)), "42|text|2.68|42|");
  // Text that reads as a number serves %d too, rounded: "7.5" gives 8.
  EXPECT_EQ(U8(Format(u"%x|%u|%d", {i, big, num}, fs)), "2A|18446744073709551615|8");
  EXPECT_EQ(U8(Format(u"%.4f|%m|%s", {c, c, d}, fs)), "1.2345|\u00A41.23|2.675");
  EXPECT_THROW(Format(u"%d", {s}, fs), EVariantTypeCastError);
  EXPECT_THROW(Format(u"%f", {n}, fs), EVariantTypeCastError);
  // %p has no conversion from a Variant, so this is the error for a bad format, not the one for a
  // failed cast.
  EXPECT_THROW(Format(u"%p", {i}, fs), EConvertError);
}

TEST(Format, IndexesAndStars) {
  const FormatSettings& fs = Inv();
  // An index also moves the place from which the next plain conversion goes on: after %0:s comes
  // argument 1 again, so the result ends in b and c is not used.
  EXPECT_EQ(U8(Format(u"%1:s %0:s %s", {u"a", u"b", u"c"}, fs)), "b a b");
  // Each star takes an argument of its own ahead of the value: 5 is the width for 42, 4 the width
  // for 7, and 1 the precision for 2.25.
  EXPECT_EQ(U8(Format(u"%*d|%-*d|%.*f", {5, 42, 4, 7, 1, 2.25}, fs)), "   42|7   |2.3");
  EXPECT_EQ(U8(Format(u"%0:-6s|", {u"ab"}, fs)), "ab    |");
  // A negative width taken from a star means left alignment, so -4 pads "ab" on the right to four
  // characters.
  EXPECT_EQ(U8(Format(u"%*s|", {-4, u"ab"}, fs)), "ab  |");
}

TEST(Format, Errors) {
  const FormatSettings& fs = Inv();
  // Plain arguments are not converted between kinds: %f refuses an integer and %d a real. Enormous
  // widths are refused as well, rather than padded to. An argument that is missing, for a plain or
  // an indexed conversion, has a message of its own, and both messages quote the whole format.
  const struct {
    const char* fmt;
    std::initializer_list<TVarRec> args;
    const char* message;
  } cases[] = {
      {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
      {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
      {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
      {"%s", {true}, "Format '%s' invalid or incompatible with argument"},
      {"%x", {u"a"}, "Format '%x' invalid or incompatible with argument"},
      {"%k", {1}, "Format '%k' invalid or incompatible with argument"},
      {"abc%", {1}, "Format 'abc%' invalid or incompatible with argument"},
      {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
      {"%*d", {u"x", 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%*s", {2147483647, u"x"}, "Format '%*s' invalid or incompatible with argument"},
      {"%9999999s", {u"x"}, "Format '%9999999s' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
      {"%3:d", {1}, "No argument for format '%3:d'"},
  };
  for (const auto& c : cases) {
    try {
      Format(Utf8ToString(c.fmt), c.args, fs);
      ADD_FAILURE() << c.fmt;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(StrToFloat, SettingsAndErrors) {
  // Spaces around the number are allowed, and one side of the point may be empty. A value too
  // small for a double reads as 0, while one too large, 1e400 below, is refused. The results are
  // compared exactly, so reading must give the nearest double.
  const struct {
    const char* text;
    double want;
  } good[] = {
      {"1.5", 1.5},
      {" -2.25 ", -2.25},
      {"+3", 3},
      {"1e3", 1000},
      {"1.5E-2", 0.015},
      {".5", 0.5},
      {"5.", 5},
      {"0.1", 0.1},
      {"1e-400", 0},
      {"-INF", -HUGE_VAL},
      {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const auto& c : good) EXPECT_EQ(StrToFloat(Utf8ToString(c.text), Inv()), c.want) << c.text;
  double v;
  EXPECT_TRUE(TryStrToFloat(u"nan", v, Inv()));
  EXPECT_TRUE(std::isnan(v));
  // "1,5" fails only because the separator here is a point; under the Russian settings below the
  // two forms change places.
  for (const char* bad :
       {"", " ", "abc", "1,5", "1.5.2", "1e", "1e+", "--1", "1 000", "0x10", "1e400"})
    EXPECT_FALSE(TryStrToFloat(Utf8ToString(bad), v, Inv())) << bad;
  EXPECT_EQ(StrToFloat(u"1,5", Ru()), 1.5);
  EXPECT_FALSE(TryStrToFloat(u"1.5", v, Ru()));
  try {
    StrToFloat(u"x1", Inv());
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'x1' is not a valid floating point value");
  }
}

TEST(FloatText, RoundTripsFifteenDigits) {
  // Every value printed with 15 digits reads back to the same 15 digits.
  uint64_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    // Unsigned overflow wraps, so this simple generator gives the same 2000 values on each run.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 53 bits, which a double holds exactly. The power of two runs from -150 to
    // 49, and the lowest bit picks the sign.
    const double v = std::ldexp(double(seed >> 11), int(seed % 200) - 150) * ((seed & 1) ? -1 : 1);
    const String s = FloatToStr(v, Inv());
    const double back = StrToFloat(s, Inv());
    EXPECT_EQ(FloatToStr(back, Inv()), s);
    // Rounding to fifteen digits moves a value by at most 5E-15 of its size, half of what is
    // allowed here.
    EXPECT_TRUE(SameValueF(back, v, std::fabs(v) * 1E-14)) << U8(s);
  }
}

TEST(FormatDateTime, Specifiers) {
  const FormatSettings& fs = Inv();
  // 2024-03-05 (a Tuesday) 14:07:09.045
  const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  // A marker such as am/pm anywhere in the pattern turns its hours to the twelve-hour clock, even
  // those written before it, so the whole pattern has to be looked at before h is printed. Quoted
  // text is copied, and so is a letter with no meaning, such as x.
  const struct {
    const char* pattern;
    const char* want;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"d/m/yy", "5/3/24"},
      {"ddd dddd mmm mmmm", "Tue Tuesday Mar March"},
      {"h:m:s z", "14:7:9 45"},
      {"hh:mm", "14:07"},          // m after h is the minute
      {"hh 'at' mm", "14 at 07"},  // also across quoted text
      {"mm hh", "03 14"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"h:nn a/p", "2:07 p"},
      {"h:nn ampm", "2:07 PM"},
      {"hh:nn", "14:07"},
      {"c", "03/05/2024 14:07:09"},
      {"", "03/05/2024 14:07:09"},
      {"ddddd", "03/05/2024"},
      {"dddddd", "Tuesday, 05 March 2024"},
      {"t|tt", "14:07|14:07:09"},
      {"\"yyyy\" yyyy 'mm'", "yyyy 2024 mm"},
      {"yyyy/mm/dd", "2024/03/05"},
      {"dd.mm.yyyy", "05.03.2024"},
      {"zz", "45"},
      {"x y", "x 24"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(U8(FormatDateTime(Utf8ToString(c.pattern), dt, fs)), c.want) << c.pattern;
  // A value with no time of day prints under "c" as the date alone.
  EXPECT_EQ(U8(FormatDateTime(u"c", EncodeDate(2024, 3, 5), fs)), "03/05/2024");
  EXPECT_EQ(U8(FormatDateTime(u"h am/pm", EncodeTime(0, 30, 0, 0), fs)), "12 am");
  EXPECT_EQ(U8(FormatDateTime(u"h am/pm", EncodeTime(12, 0, 0, 0), fs)), "12 pm");
  EXPECT_EQ(U8(FormatDateTime(u"yyyy-mm-dd", 0, fs)), "1899-12-30");
  // The whole part is the day and the fraction counts forward from it even below zero: -1.25 is
  // day -1, 1899-12-29, plus a quarter of a day. Plain subtraction would give 18:00 on the 28th.
  EXPECT_EQ(U8(FormatDateTime(u"yyyy-mm-dd hh:nn", -1.25, fs)), "1899-12-29 06:00");
  EXPECT_EQ(U8(FormatDateTime(u"yyyy", EncodeDate(12, 1, 1), fs)), "0012");
}

TEST(FormatDateTime, SettingsDriven) {
  const FormatSettings fs = Ru();
  const TDateTime dt = EncodeDateTime(2024, 3, 5, 9, 7, 0, 0);
  EXPECT_EQ(U8(DateToStr(dt, fs)), "05.03.2024");
  // The settings write the minutes as mm. They print as 07 because they follow h; read as the
  // month they would be 03.
  EXPECT_EQ(U8(TimeToStr(dt, fs)), "9:07:00");
  EXPECT_EQ(U8(DateTimeToStr(dt, fs)), "05.03.2024 9:07:00");
  // The slash stands for the date separator of the settings, so it prints as a point here.
  EXPECT_EQ(U8(FormatDateTime(u"dd/mm/yyyy hh:nn", dt, fs)), "05.03.2024 09:07");
}

TEST(FormatDateTime, RejectsValuesOutsideTheCalendar) {
  // -1E7 days lies some 27000 years before 1899. NaN, infinity and 1E300 cannot be converted to an
  // integer day at all, which C++ leaves undefined, so they have to be refused before such a
  // conversion.
  for (double v : {std::nan(""), HUGE_VAL, 1E300, -1E7}) {
    EXPECT_THROW(FormatDateTime(u"yyyy", v, Inv()), EConvertError) << v;
  }
}

TEST(StrToDate, OrderSeparatorsAndYears) {
  // The order of day, month and year comes from ShortDateFormat, so 3/5 is the 5th of March under
  // these settings, while the Russian ones read the day first.
  FormatSettings us = Inv();
  us.ShortDateFormat = u"M/d/yyyy";
  const FormatSettings ru = Ru();
  FormatSettings iso = Inv();
  iso.ShortDateFormat = u"yyyy-MM-dd";
  iso.DateSeparator = u'-';
  EXPECT_EQ(StrToDate(u"3/5/2024", us), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate(u" 05.03.2024 ", ru), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate(u"2024-03-05", iso), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate(u"5 . 3 . 2024", ru), EncodeDate(2024, 3, 5));
  // Two-digit years: within the 100 years that start 50 years before this year.
  int32_t y, m, d;
  // The expected years follow from today's date, so the test holds in any year. If it is 2030, the
  // window runs from 1980 to 2079 and "00" means 2000.
  DecodeDate(Now(), y, m, d);
  TDateTime v = StrToDate(u"01.01.00", ru);
  int32_t vy, vm, vd;
  DecodeDate(v, vy, vm, vd);
  EXPECT_GE(vy, y - 50);
  EXPECT_LT(vy, y + 50);
  EXPECT_EQ(vy % 100, 0);
  FormatSettings noWindow = ru;
  // A window of 0 means the current century, so in 2030 "99" is 2099 and not 1999.
  noWindow.TwoDigitYearCenturyWindow = 0;
  DecodeDate(StrToDate(u"01.01.99", noWindow), vy, vm, vd);
  EXPECT_EQ(vy, y / 100 * 100 + 99);
  // Day and month only: this year.
  DecodeDate(StrToDate(u"05.03", ru), vy, vm, vd);
  EXPECT_EQ(vy, y);
  EXPECT_EQ(vm, 3);
  // Refused in turn: empty text, a day and a month that do not exist, text after the date, a
  // foreign separator, a lone number and a five-digit year.
  for (const char* bad :
       {"", "31.02.2024", "13.13.2024", "05.03.2024x", "05-03-2024", "5", "05.03.20245"}) {
    TDateTime out;
    EXPECT_FALSE(TryStrToDate(Utf8ToString(bad), out, ru)) << bad;
  }
  try {
    StrToDate(u"31.02.2024", ru);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'31.02.2024' is not a valid date");
  }
}

TEST(StrToTime, ClockForms) {
  const FormatSettings& fs = Inv();
  // The marker may stand before or after the time. 12 am is hour 0 and 12 pm is hour 12, so with a
  // marker the hour must lie between 1 and 12, and "13 PM" and "0 AM" are refused below.
  const struct {
    const char* text;
    int h, n, s, ms;
  } good[] = {
      {"14:30", 14, 30, 0, 0},   {"9:05:07", 9, 5, 7, 0},  {"9:05:07.250", 9, 5, 7, 250},
      {"2:30 PM", 14, 30, 0, 0}, {"12:00 am", 0, 0, 0, 0}, {"PM 3", 15, 0, 0, 0},
      {"12 PM", 12, 0, 0, 0},    {" 7 ", 7, 0, 0, 0},
  };
  for (const auto& c : good)
    EXPECT_EQ(StrToTime(Utf8ToString(c.text), fs), EncodeTime(c.h, c.n, c.s, c.ms)) << c.text;
  for (const char* bad : {"", "25:00", "13 PM", "0 AM", "12:60", "1:2:3:4", "x"}) {
    TDateTime out;
    EXPECT_FALSE(TryStrToTime(Utf8ToString(bad), out, fs)) << bad;
  }
  EXPECT_THROW(StrToTime(u"25:00", fs), EConvertError);
}

TEST(StrToDateTime, DateTimeAndTimeOnly) {
  const FormatSettings fs = Ru();
  EXPECT_EQ(StrToDateTime(u"05.03.2024 14:30:15", fs), EncodeDateTime(2024, 3, 5, 14, 30, 15, 0));
  EXPECT_EQ(StrToDateTime(u"05.03.2024", fs), EncodeDate(2024, 3, 5));
  // Without a date the day part is 0, and the value is the time's fraction of a day alone.
  EXPECT_EQ(StrToDateTime(u"14:30", fs), EncodeTime(14, 30, 0, 0));
  // Before 1899-12-30 the time counts forward from the day.
  EXPECT_EQ(StrToDateTime(u"29.12.1899 06:00", fs), -1.25);
  TDateTime out;
  // A good date does not rescue a bad time: the whole text is refused.
  EXPECT_FALSE(TryStrToDateTime(u"05.03.2024 25:00", out, fs));
  try {
    StrToDateTime(u"nonsense", fs);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "'nonsense' is not a valid date and time");
  }
  // Round trip through the settings' own forms.
  const TDateTime dt = EncodeDateTime(2031, 12, 31, 23, 59, 58, 0);
  // dt has no milliseconds, which the long time form would not print, so nothing is lost on the
  // way and the values can be equal.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(dt, fs), fs), dt);
}

TEST(CurrToStr, ExactForms) {
  const FormatSettings& fs = Inv();
  EXPECT_EQ(U8(CurrToStr(Currency::FromRaw(15000), fs)), "1.5");
  EXPECT_EQ(U8(CurrToStr(Currency::FromRaw(1000000), fs)), "100");
  EXPECT_EQ(U8(CurrToStr(Currency::FromRaw(-1), fs)), "-0.0001");
  // Both ends of the range keep all four decimals, which shows that the value does not pass
  // through a double.
  EXPECT_EQ(U8(CurrToStr(Currency::MaxValue(), fs)), "922337203685477.5807");
  EXPECT_EQ(U8(CurrToStr(Currency::MinValue(), fs)), "-922337203685477.5808");
  EXPECT_EQ(U8(CurrToStr(Currency::FromRaw(15000), Ru())), "1,5");
  // 1.2345 goes down to 1.23 and 1.2355 up to 1.24: the third decimal decides.
  EXPECT_EQ(U8(CurrToStrF(Currency::FromRaw(12345), ffFixed, 2, fs)), "1.23");
  EXPECT_EQ(U8(CurrToStrF(Currency::FromRaw(12355), ffFixed, 2, fs)), "1.24");
  EXPECT_EQ(U8(CurrToStrF(Currency::FromRaw(-12350000), ffNumber, 2, fs)), "-1,235.00");
  EXPECT_EQ(U8(CurrToStrF(Currency::FromRaw(12350000), ffCurrency, 2, Ru())), "1\u00A0235,00 ₽");
  EXPECT_EQ(StrToCurr(u"1,25", Ru()), Currency::FromRaw(12500));
  EXPECT_THROW(StrToCurr(u"1.25", Ru()), EConvertError);
}

TEST(FormatSettingsTest, InvariantAndLocale) {
  const FormatSettings& fs = FormatSettings::Invariant();
  EXPECT_EQ(fs.DecimalSeparator, u'.');
  EXPECT_EQ(fs.ThousandSeparator, u',');
  EXPECT_EQ(fs.DateSeparator, u'/');
  EXPECT_EQ(fs.TimeSeparator, u':');
  EXPECT_EQ(U8(fs.LongMonthNames[0]), "January");
  EXPECT_EQ(U8(fs.ShortDayNames[0]), "Sun");
  // The plain C locales and a name the system does not know give the invariant values instead of
  // raising an error.
  for (const char* c : {"C", "POSIX", "C.UTF-8", "no_SUCH_locale"}) {
    const FormatSettings l = FormatSettings::FromLocale(c);
    EXPECT_EQ(l.DecimalSeparator, u'.') << c;
    EXPECT_EQ(l.ShortDateFormat, fs.ShortDateFormat) << c;
  }
  // The default can be replaced and restored.
  const FormatSettings saved = DefaultFormatSettings();
  // saved is a copy, so it keeps the old settings while the default is replaced. FloatToStr
  // without settings reads the default, and later tests need the old one back.
  SetDefaultFormatSettings(Ru());
  EXPECT_EQ(U8(FloatToStr(1.5)), "1,5");
  SetDefaultFormatSettings(saved);
}

}  // namespace

namespace ht::detail {
// Declared here by hand, so the names and parameter types must be kept in step with the
// definitions, or the test does not link.
String StrftimePatternToDelphi(std::string_view f);
Char StrftimeSeparator(std::string_view f, Char fallback);
std::string StrftimeWithoutSeconds(std::string_view f);
}  // namespace ht::detail

namespace {

TEST(FormatSettingsTest, LocalePatternsBecomeFormatDateTimePatterns) {
  using ht::detail::StrftimePatternToDelphi;
  // Months are written in capitals and minutes as nn, because a small mm could mean either.
  EXPECT_EQ(U8(StrftimePatternToDelphi("%d.%m.%Y")), "dd.MM.yyyy");
  EXPECT_EQ(U8(StrftimePatternToDelphi("%m/%d/%y")), "MM/dd/yy");
  EXPECT_EQ(U8(StrftimePatternToDelphi("%Y-%m-%d")), "yyyy-MM-dd");
  EXPECT_EQ(U8(StrftimePatternToDelphi("%H:%M:%S")), "HH:nn:ss");
  EXPECT_EQ(U8(StrftimePatternToDelphi("%I:%M:%S %p")), "hh:nn:ss AMPM");
  // %T stands for hours, minutes and seconds. The time zone has no counterpart and is dropped
  // together with the space before it.
  EXPECT_EQ(U8(StrftimePatternToDelphi("%T %Z")), "HH:nn:ss");
  // Words between the fields are quoted, since bare letters could be read as fields: the d of "de"
  // would print the day.
  EXPECT_EQ(U8(StrftimePatternToDelphi("%Y年%m月%d日")), "yyyy\"年\"MM\"月\"dd\"日\"");
  EXPECT_EQ(U8(StrftimePatternToDelphi("%e de %B")), "d \"de\" MMMM");
  // Short times drop the seconds with their separator, or with the word after them.
  using ht::detail::StrftimeWithoutSeconds;
  EXPECT_EQ(StrftimeWithoutSeconds("%H:%M:%S"), "%H:%M");
  EXPECT_EQ(StrftimeWithoutSeconds("%T"), "%H:%M");
  EXPECT_EQ(StrftimeWithoutSeconds("%r"), "%I:%M %p");
  EXPECT_EQ(StrftimeWithoutSeconds("%H時%M分%S秒"), "%H時%M分");
  // A pattern without seconds comes back unchanged.
  EXPECT_EQ(StrftimeWithoutSeconds("%H.%M"), "%H.%M");
  // The fallback differs from the expected character in both checks, so returning it cannot make
  // them pass.
  EXPECT_EQ(ht::detail::StrftimeSeparator("%d.%m.%Y", u'/'), u'.');
  EXPECT_EQ(ht::detail::StrftimeSeparator("%H:%M", u'?'), u':');
  // The converted pattern formats as the locale would.
  EXPECT_EQ(U8(FormatDateTime(StrftimePatternToDelphi("%d.%m.%Y %H:%M"),
                              EncodeDateTime(2024, 3, 5, 9, 7, 0, 0), Inv())),
            "05.03.2024 09:07");
}

}  // namespace
