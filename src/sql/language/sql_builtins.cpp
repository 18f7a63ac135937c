/*
 * Implements the scalar SQL functions and the lookup that finds them by name. A call reaches an Fn
 * routine with its arguments in TSQLFuncArgs, counted from 0, and the routine leaves its result in
 * Res; small helpers convert arguments to text, numbers or dates on the way. Results that are too
 * long, out of range or not finite are mostly caught by shared checks that raise instead of
 * returning a value. The table kScalar ties SQL names to routines, and FindSQLBuiltinFunc searches
 * it before the table of text functions. The random engine, one per thread, is the state kept
 * between calls.
 */
#include "sql/language/sql_builtins.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/base/date_parse.h"
#include "core/base/hash.h"
#include "core/base/math.h"
#include "core/base/math_errors.h"
#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_context.h"
#include "sql/language/sql_expression.h"
#include "sql/language/sql_values.h"

namespace ht {

namespace sqlfn {

String Text(const TSQLFuncArgs& A, int32_t i) {
  return A.Value(i).AsString();
}

double Num(const TSQLFuncArgs& A, int32_t i) {
  return SQLVarToFloat(A.Value(i));
}

int32_t Int(const TSQLFuncArgs& A, int32_t i) {
  return A.Value(i).AsInteger();
}

// Length is in UTF-16 units, and a length equal to the limit still passes. Replace and pad call
// this with the size they are about to build, so an oversized result raises before its memory is
// taken.
void CheckLength(const TSQLFuncArgs& A, size_t Length) {
  if (Length > SQLMaxFunctionText)
    throw ESQLException(Format(u"Function %s result is too long", {A.Name}));
}

}  // namespace sqlfn

namespace {

using namespace sqlfn;

// date(x), limited to the calendar's years 1 to 9999.
TDateTime DateArg(const TSQLFuncArgs& A, int32_t i) {
  const TDateTime d = A.Value(i).AsDateTime();
  // The negated test also turns away NaN, for which both comparisons are false. The upper bound is
  // exclusive so that a time of day on the last day, 2958465, still passes.
  if (!(d >= -693593.0 && d < 2958466.0))
    throw EConvertError(Format(u"'%s' is not a valid date and time", {FloatToStr(d)}));
  return d;
}

// A float result of the math routines: NaN is an invalid operation, an infinity
// a pole (division by zero) or an overflow.
double Checked(double r, bool Pole = false) {
  if (std::isnan(r)) RaiseInvalidOp();
  if (std::isinf(r)) {
    // A pole yields an infinity too, so it has to be told apart before the infinity is taken for
    // an overflow.
    if (Pole) RaiseZeroDivide();
    RaiseOverflow();
  }
  return r;
}

// The range is tested before the cast because converting a double that does not fit an integer is
// undefined in C++. NaN fails the negated test as well.
int32_t ToInt32(double r) {
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) RaiseInvalidOp();
  return int32_t(r);
}

// The upper bound is 2^63 and exclusive: the largest 64-bit integer, 2^63 - 1, has no exact
// double, and 2^63 itself would not fit.
int64_t ToInt64(double r) {
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) RaiseInvalidOp();
  return int64_t(r);
}

// Each thread seeds its own engine on first use, so no lock is needed. GEN_UUID and RAND draw from
// the same sequence.
std::mt19937_64& Random() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

// --- date and time ------------------------------------------------------------------

void FnCurrentDate(TSQLFuncArgs&, Variant& Res) {
  Res = Variant::FromDate(Date());
}

void FnCurrentTime(TSQLFuncArgs&, Variant& Res) {
  Res = Variant::FromDate(Time());
}

void FnCurrentTimestamp(TSQLFuncArgs&, Variant& Res) {
  Res = Variant::FromDate(Now());
}

// The date moved by Months months, the day clamped to the target month, the time
// of day kept.
TDateTime IncMonth(TDateTime d, int32_t Months) {
  int32_t y, m, day;
  DecodeDate(d, y, m, day);
  const int32_t sign = Months >= 0 ? 1 : -1;
  // Division and remainder both take the sign of Months, so m ends between -10 and 23 and one
  // correction by 12 is enough. For 31 March 2024 and -4 months, m becomes -1, then 11 in 2023,
  // and the day is clamped to 30.
  y += Months / 12;
  m += Months % 12;
  if (m < 1 || m > 12) {
    y += sign;
    m -= sign * 12;
  }
  day = std::min(day, DaysInAMonth(y, m));
  TDateTime r = EncodeDate(y, m, day);
  // In a TDateTime before day 0 the fraction still counts forward from midnight: 06:00 on day -2
  // is -2.25. The time is therefore taken as a positive fraction and subtracted when the new date
  // is negative.
  const double t = std::fabs(d - std::trunc(d));
  return r >= 0 ? r + t : r - t;
}

void FnAddMonths(TSQLFuncArgs& A, Variant& Res) {
  const TDateTime d = DateArg(A, 0);
  Res = Variant::FromDate(IncMonth(d, Int(A, 1)));
}

int64_t Milliseconds(TDateTime d) {
  const TTimeStamp ts = DateTimeToTimeStamp(d);
  return int64_t(ts.Date) * MSecsPerDay + ts.Time;
}

// Counts whole average months of 2629800000 ms, which is 30.4375 days, and not calendar months;
// the order of the two dates does not matter. From 1 February to 1 March 2023 is 28 days and gives
// 0, while 31 days give 1.
void FnMonthsBetween(TSQLFuncArgs& A, Variant& Res) {
  const int64_t a = Milliseconds(DateArg(A, 0)), b = Milliseconds(DateArg(A, 1));
  const int64_t diff = a > b ? a - b : b - a;
  Res = int32_t(diff / 2629800000LL);
}

void FnLastDay(TSQLFuncArgs& A, Variant& Res) {
  int32_t y, m, d;
  DecodeDate(DateArg(A, 0), y, m, d);
  Res = Variant::FromDate(EncodeDate(y, m, DaysInAMonth(y, m)) + EncodeTime(23, 59, 59, 999));
}

void FnDow(TSQLFuncArgs& A, Variant& Res) {
  // DayOfWeek counts from 1 for Sunday and the name array from 0, so Monday, day 2, reads index 1.
  Res = DefaultFormatSettings().LongDayNames[size_t(DayOfWeek(DateArg(A, 0)) - 1)];
}

void FnDateFromParts(TSQLFuncArgs& A, Variant& Res) {
  const uint16_t y = uint16_t(Int(A, 0)), m = uint16_t(Int(A, 1));
  Res = Variant::FromDate(EncodeDate(y, m, Int(A, 2)));
}

void FnDay(TSQLFuncArgs& A, Variant& Res) {
  int32_t y, m, d;
  DecodeDate(DateArg(A, 0), y, m, d);
  Res = uint16_t(d);
}

void FnMonth(TSQLFuncArgs& A, Variant& Res) {
  int32_t y, m, d;
  DecodeDate(DateArg(A, 0), y, m, d);
  Res = uint16_t(m);
}

void FnYear(TSQLFuncArgs& A, Variant& Res) {
  int32_t y, m, d;
  DecodeDate(DateArg(A, 0), y, m, d);
  Res = uint16_t(y);
}

// ISO 8601 week of the year: the week that holds the date's Thursday, counted in
// that Thursday's year.
int32_t IsoWeek(TDateTime d) {
  const int32_t isoDow = (DayOfWeek(d) + 5) % 7 + 1;  // Monday 1 .. Sunday 7
  // Moves to the Thursday of the same Monday-to-Sunday week, whose year owns the week. Friday 1
  // January 2021 has isoDow 5 and moves to 31 December 2020, 365 days after 1 January 2020; 365 /
  // 7 cut to 52, plus 1, is week 53.
  const TDateTime thursday = std::trunc(d) - isoDow + 4;
  int32_t y, m, day;
  DecodeDate(thursday, y, m, day);
  return int32_t((thursday - EncodeDate(y, 1, 1)) / 7) + 1;
}

enum class TDatePart { Year, Month, Week, DayOfYear, Weekday, Hour, Minute, Second, Day };

// The part is the word written as the first argument: its name is read from the expression node
// and the expression is not calculated. Case is ignored. Note that m is the month, n the minute
// and w the weekday, not the week. A word outside the lists, or an expression without a node,
// selects Day and raises nothing.
TDatePart DatePartOf(const TSQLFuncArgs& A) {
  const TSQLExpression& e = A.Expr(0);
  const String p = e.Node ? UnicodeLower(e.Node->Name) : String();
  auto is = [&](std::initializer_list<StringView> names) { return StrInArray(p, names); };
  if (is({u"year", u"yyyy", u"yy"})) return TDatePart::Year;
  if (is({u"month", u"mm", u"m"})) return TDatePart::Month;
  if (is({u"week"})) return TDatePart::Week;
  if (is({u"dayofyear"})) return TDatePart::DayOfYear;
  if (is({u"weekday", u"dw", u"w"})) return TDatePart::Weekday;
  if (is({u"hour", u"hh"})) return TDatePart::Hour;
  if (is({u"minute", u"mi", u"n"})) return TDatePart::Minute;
  if (is({u"second", u"ss"})) return TDatePart::Second;
  return TDatePart::Day;
}

int64_t DayOfYear(TDateTime d) {
  int32_t y, m, day;
  DecodeDate(d, y, m, day);
  return RoundHalfEven(d - EncodeDate(y, 1, 1)) + 1;
}

// Week follows ISO 8601, where weeks begin on Monday, but Weekday counts from Sunday as 1. A
// Sunday is thus weekday 1 and yet the last day of its week number.
void FnDatePart(TSQLFuncArgs& A, Variant& Res) {
  const TDatePart part = DatePartOf(A);
  const TDateTime d = DateArg(A, 1);
  int32_t y, m, day, h, n, s, ms;
  DecodeDateTime(d, y, m, day, h, n, s, ms);
  switch (part) {
    case TDatePart::Year:
      Res = uint16_t(y);
      break;
    case TDatePart::Month:
      Res = uint16_t(m);
      break;
    case TDatePart::Week:
      Res = uint16_t(IsoWeek(d));
      break;
    case TDatePart::DayOfYear:
      Res = DayOfYear(d);
      break;
    case TDatePart::Weekday:
      Res = uint16_t(DayOfWeek(d));
      break;
    case TDatePart::Hour:
      Res = uint16_t(h);
      break;
    case TDatePart::Minute:
      Res = uint16_t(n);
      break;
    case TDatePart::Second:
      Res = uint16_t(s);
      break;
    case TDatePart::Day:
      Res = uint16_t(day);
      break;
  }
}

// Takes the same parts as DATEPART but returns text. Only the month and the weekday become words,
// taken from the default format settings; the other parts are the numbers in decimal.
void FnDateName(TSQLFuncArgs& A, Variant& Res) {
  const TDatePart part = DatePartOf(A);
  const TDateTime d = DateArg(A, 1);
  int32_t y, m, day, h, n, s, ms;
  DecodeDateTime(d, y, m, day, h, n, s, ms);
  const FormatSettings& fs = DefaultFormatSettings();
  switch (part) {
    case TDatePart::Year:
      Res = IntToStr(y);
      break;
    case TDatePart::Month:
      Res = fs.LongMonthNames[size_t(m - 1)];
      break;
    case TDatePart::Week:
      Res = IntToStr(IsoWeek(d));
      break;
    case TDatePart::DayOfYear:
      Res = IntToStr(DayOfYear(d));
      break;
    case TDatePart::Weekday:
      Res = fs.LongDayNames[size_t(DayOfWeek(d) - 1)];
      break;
    case TDatePart::Hour:
      Res = IntToStr(h);
      break;
    case TDatePart::Minute:
      Res = IntToStr(n);
      break;
    case TDatePart::Second:
      Res = IntToStr(s);
      break;
    case TDatePart::Day:
      Res = IntToStr(day);
      break;
  }
}

void FnToDate(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0);
  const String mask = A.Count() > 1 ? Text(A, 1) : String();
  Res = Variant::FromDate(StrToDateTimeMask(s, mask));
}

// --- text ---------------------------------------------------------------------------

void FnLen(TSQLFuncArgs& A, Variant& Res) {
  // Counts UTF-16 units, so a character outside the basic plane counts as 2.
  Res = int32_t(Text(A, 0).size());
}

// The 1-based position of Sought in S at or after Start; 0 when there is none.
int32_t Position(const String& Sought, const String& S, int32_t Start) {
  return Pos(Sought, S, Start);
}

// CHARINDEX takes the sought text first and INSTR takes it second; swapping the two reads would
// silently search the wrong way round. Both start at position 1 unless a third argument is given.
void FnCharIndex(TSQLFuncArgs& A, Variant& Res) {
  const String sought = Text(A, 0), s = Text(A, 1);
  Res = Position(sought, s, A.Count() > 2 ? Int(A, 2) : 1);
}

void FnInstr(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0), sought = Text(A, 1);
  Res = Position(sought, s, A.Count() > 2 ? Int(A, 2) : 1);
}

// Res serves as scratch space for each argument until the joined text replaces it. Null and Empty
// arguments are skipped, so 'a', Null, 'b' gives 'ab', and a call with nothing but Nulls gives
// empty text, not Null.
void FnConcat(TSQLFuncArgs& A, Variant& Res) {
  String r;
  for (int32_t i = 0; i < A.Count(); ++i) {
    A.Expr(i).Calc(Res);
    if (Res.IsEmptyOrNull()) continue;
    r += Res.AsString();
    CheckLength(A, r.size());
  }
  Res = std::move(r);
}

void FnReplace(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0), from = Text(A, 1);
  const String to = A.Count() > 2 ? Text(A, 2) : String();
  // An empty search text matches everywhere without moving forward, so the counting loop below
  // would never end.
  if (from.empty()) {
    Res = s;
    return;
  }
  // The result can only grow when the new text is longer, and then its exact size is known before
  // building it. Replacing X by '---' in 'aXbX' gives 4 + 2 * (3 - 1) = 8 units.
  if (to.size() > from.size()) {
    size_t hits = 0;
    for (size_t p = s.find(from); p != String::npos; p = s.find(from, p + from.size())) ++hits;
    CheckLength(A, s.size() + hits * (to.size() - from.size()));
  }
  Res = ReplaceStr(s, from, to);
}

void FnReverse(TSQLFuncArgs& A, Variant& Res) {
  String s = Text(A, 0);
  std::reverse(s.begin(), s.end());
  Res = std::move(s);
}

void FnChar(TSQLFuncArgs& A, Variant& Res) {
  Res = String(1, Char(uint16_t(Int(A, 0))));
}

void FnLeft(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0);
  const int32_t n = Int(A, 1);
  // A count beyond the end needs no test here, since substr stops at the end of the text.
  Res = n <= 0 ? String() : s.substr(0, size_t(n));
}

void FnRight(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0);
  const int32_t n = Int(A, 1);
  // The size is compared before subtracting because s.size() - n is unsigned and would wrap around
  // for a larger n.
  if (n <= 0)
    Res = String();
  else if (size_t(n) >= s.size())
    Res = s;
  else
    Res = s.substr(s.size() - size_t(n));
}

// The second argument is the final length, not the number of units to add. A longer text loses its
// right end for LPAD as well as RPAD, a negative length gives empty text, and an empty pad text
// leaves a short text as it is.
void Pad(TSQLFuncArgs& A, Variant& Res, bool Left) {
  String t = Text(A, 0);
  const int32_t n = Int(A, 1);
  if (n >= 0 && t.size() < size_t(n)) {
    const String p = A.Count() > 2 ? Text(A, 2) : String(u" ");
    if (!p.empty()) {
      CheckLength(A, size_t(n));
      String fill;
      fill.reserve(size_t(n) - t.size());
      // Repeats the pad text and cuts its last copy to fit. LPAD('7', 4, 'ab') needs 3 units,
      // takes 'ab' and then 'a', and returns 'aba7'.
      while (fill.size() < size_t(n) - t.size())
        fill.append(p, 0, std::min(p.size(), size_t(n) - t.size() - fill.size()));
      t = Left ? fill + t : t + fill;
    }
  } else if (n >= 0 && t.size() > size_t(n)) {
    t.resize(size_t(n));
  } else if (n < 0) {
    t.clear();
  }
  Res = std::move(t);
}

void FnLPad(TSQLFuncArgs& A, Variant& Res) {
  Pad(A, Res, true);
}

void FnRPad(TSQLFuncArgs& A, Variant& Res) {
  Pad(A, Res, false);
}

void FnTrim(TSQLFuncArgs& A, Variant& Res) {
  Res = Trim(Text(A, 0));
}

void FnSubstr(TSQLFuncArgs& A, Variant& Res) {
  const bool hasCount = A.Count() > 2;
  const int32_t count = hasCount ? Int(A, 2) : 0;
  const String s = Text(A, 0);
  int64_t start = Int(A, 1);
  // A start below 1 becomes 1 without shortening the count, so SUBSTR('abcd', 0, 2) is 'ab'.
  if (start < 1) start = 1;
  // A start past the end has to be caught here, because substr throws when its position exceeds
  // the size.
  if (start > int64_t(s.size()) || (hasCount && count <= 0)) {
    Res = String();
    return;
  }
  Res = hasCount ? s.substr(size_t(start - 1), size_t(count)) : s.substr(size_t(start - 1));
}

void FnLower(TSQLFuncArgs& A, Variant& Res) {
  Res = UnicodeLower(Text(A, 0));
}

void FnUpper(TSQLFuncArgs& A, Variant& Res) {
  Res = UnicodeUpper(Text(A, 0));
}

// Raises the first letter of each run of letters and keeps the others as written. Any non-letter
// starts a new run, so "o'neil 2nd" becomes "O'Neil 2Nd".
void FnInitCap(TSQLFuncArgs& A, Variant& Res) {
  const String s = Text(A, 0);
  String r;
  r.reserve(s.size());
  bool afterLetter = false;
  for (size_t i = 0; i < s.size();) {
    UChar32 c;
    // Reads a whole code point and advances i past it, by two units for a surrogate pair, which is
    // why the loop header has no increment.
    U16_NEXT(s.data(), i, s.size(), c);
    const bool letter = u_isalpha(c);
    AppendCodePoint(r, char32_t(letter && !afterLetter ? u_toupper(c) : c));
    afterLetter = letter;
  }
  Res = std::move(r);
}

// American Soundex of the given length: the first character in upper case, then
// the codes of the following consonants, equal neighbours merged (H and W do not
// separate them, vowels do), padded with zeros.
String Soundex(StringView s, size_t Length) {
  // Indexed by letter from a to z: 0 marks vowels and Y, which add no digit but separate equal
  // codes, and -1 marks H and W, which do not separate them.
  static constexpr int8_t kCodes[26] = {0, 1, 2, 3, 0, 1, 2, -1, 0, 2,  2, 4, 5,
                                        5, 0, 1, 2, 6, 2, 3, 0,  1, -1, 2, 0, 2};
  auto score = [](Char c) -> int {
    if (c >= u'a' && c <= u'z') return kCodes[c - u'a'];
    if (c >= u'A' && c <= u'Z') return kCodes[c - u'A'];
    return 0;
  };
  if (s.empty()) return String();
  String r(1, AsciiUpperChar(s[0]));
  // Starting from the first letter's own code merges it with an equal neighbour: in 'Pfister' the
  // f has the code of P and is dropped, giving P236.
  int prev = score(s[0]);
  for (size_t i = 1; i < s.size() && r.size() < Length; ++i) {
    const int sc = score(s[i]);
    if (sc > 0 && sc != prev) r += Char(u'0' + sc);
    // H and W leave prev alone, so in 'Ashcraft' the c after s and h still counts as a repeat and
    // the result is A261. Characters other than ASCII letters score 0 and separate like vowels.
    if (sc != -1) prev = sc;
  }
  r.resize(Length, u'0');
  return r;
}

void FnSoundex(TSQLFuncArgs& A, Variant& Res) {
  Res = Soundex(Text(A, 0), 4);
}

// Two 64-bit draws fill the 16 bytes, and the version and variant bits then overwrite six of the
// random ones. The result is 38 units: braces, upper-case hex digits and dashes in the 8-4-4-4-12
// grouping.
void FnGenUuid(TSQLFuncArgs&, Variant& Res) {
  uint8_t b[16];
  for (int i = 0; i < 16; i += 8) {
    const uint64_t v = Random()();
    for (int k = 0; k < 8; ++k) b[i + k] = uint8_t(v >> (8 * k));
  }
  b[6] = uint8_t((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = uint8_t((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String r = u"{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) r += u'-';
    r += kHex[b[i] >> 4];
    r += kHex[b[i] & 15];
  }
  r += u'}';
  Res = std::move(r);
}

// --- numbers ---------------------------------------------------------------------------

template <double (*F)(double)>
void Math1(TSQLFuncArgs& A, Variant& Res) {
  Res = Checked(F(Num(A, 0)));
}

double Cot(double x) {
  const double t = std::tan(x);
  // Raised here because 1 / 0 would reach Checked as an infinity and be reported as an overflow.
  if (t == 0) RaiseZeroDivide();
  return 1 / t;
}

void FnAbs(TSQLFuncArgs& A, Variant& Res) {
  Res = std::fabs(Num(A, 0));
}

void FnAtan2(TSQLFuncArgs& A, Variant& Res) {
  const double y = Num(A, 0), x = Num(A, 1);
  Res = Checked(std::atan2(y, x));
}

// The logarithms: 0 is a pole, a negative argument an invalid operation.
double Ln(double x) {
  return Checked(std::log(x), x == 0);
}

void FnLn(TSQLFuncArgs& A, Variant& Res) {
  Res = Ln(Num(A, 0));
}

void FnLog10(TSQLFuncArgs& A, Variant& Res) {
  const double x = Num(A, 0);
  Res = Checked(std::log10(x), x == 0);
}

// The base comes first: LOG(2, 8) is 3. Base 1 has the logarithm 0 and is refused as a division by
// zero before the quotient is formed.
void FnLog(TSQLFuncArgs& A, Variant& Res) {
  const double base = Num(A, 0), x = Num(A, 1);
  const double lb = Ln(base), lx = Ln(x);
  if (lb == 0) RaiseZeroDivide();
  Res = Checked(lx / lb);
}

void FnSqrt(TSQLFuncArgs& A, Variant& Res) {
  Res = Checked(std::sqrt(Num(A, 0)));
}

void FnPower(TSQLFuncArgs& A, Variant& Res) {
  const double base = Num(A, 0), e = Num(A, 1);
  // Zero to a negative power is the pole. A negative base with a fractional exponent gives NaN and
  // so an invalid operation.
  Res = Checked(std::pow(base, e), base == 0 && e < 0);
}

// CEIL and FLOOR return a 32-bit integer and raise beyond its range, whereas ROUND and TRUNC with
// one argument return a 64-bit one.
void FnCeil(TSQLFuncArgs& A, Variant& Res) {
  Res = ToInt32(std::ceil(Num(A, 0)));
}

void FnFloor(TSQLFuncArgs& A, Variant& Res) {
  Res = ToInt32(std::floor(Num(A, 0)));
}

// Multiplies in steps because powers of ten up to 10^22 are exact in a double; the callers go no
// higher than 20. A zero or negative n gives 1.
double Pow10(int32_t n) {
  double r = 1;
  for (int32_t i = 0; i < n; ++i) r *= 10;
  return r;
}

// nearbyint follows the current rounding mode, by default half to even, so ROUND(2.5) is 2 and
// ROUND(3.5) is 4. With one argument the result is a 64-bit integer, with digits a double.
// Negative digits round left of the point: ROUND(1250, -2) makes 12.5, then 12, then 1200.
void FnRound(TSQLFuncArgs& A, Variant& Res) {
  const double x = Num(A, 0);
  if (A.Count() < 2) {
    Res = ToInt64(std::nearbyint(x));
    return;
  }
  const int32_t digits = Int(A, 1);
  if (digits < -20 || digits > 20)
    throw ERangeError(Format(u"Rounding digits %d out of range -20..20", {digits}));
  const double f = Pow10(digits < 0 ? -digits : digits);
  if (digits >= 0) {
    const double scaled = x * f;
    // Beyond 2^52 a double holds no fraction at this scale.
    Res = std::fabs(scaled) >= 4503599627370496.0 ? x : std::nearbyint(scaled) / f;
  } else {
    Res = std::nearbyint(x / f) * f;
  }
}

// Cuts toward zero: TRUNC(-2.79, 1) scales to about -27.9, cuts to -27 and returns -2.7. Negative
// digits count as 0.
void FnTrunc(TSQLFuncArgs& A, Variant& Res) {
  const double x = Num(A, 0);
  if (A.Count() < 2) {
    Res = ToInt64(std::trunc(x));
    return;
  }
  // The factor 10^digits; more than 18 digits cut nothing a double could hold.
  const int32_t digits = std::clamp(Int(A, 1), 0, 18);
  const double f = Pow10(digits);
  const double scaled = x * f;
  Res = std::fabs(scaled) >= 4503599627370496.0 ? x : std::trunc(scaled) / f;
}

void FnSign(TSQLFuncArgs& A, Variant& Res) {
  const double x = Num(A, 0);
  Res = int8_t(x > 0 ? 1 : x < 0 ? -1 : 0);
}

void FnMod(TSQLFuncArgs& A, Variant& Res) {
  const int64_t a = A.Value(0).AsInt64(), b = A.Value(1).AsInt64();
  if (b == 0) RaiseDivByZero();
  // The smallest 64-bit integer % -1 overflows, which is undefined, and a remainder by -1 is 0
  // anyway. Otherwise the sign follows the dividend: MOD(-7, 3) is -1.
  Res = b == -1 ? int64_t(0) : a % b;
}

void FnPi(TSQLFuncArgs&, Variant& Res) {
  Res = 3.141592653589793;
}

void FnRand(TSQLFuncArgs&, Variant& Res) {
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
  // result can be 0 but never reaches 1.
  Res = double(Random()() >> 11) * 0x1.0p-53;
}

void FnWidthBucket(TSQLFuncArgs& A, Variant& Res) {
  const double v = Num(A, 0), low = Num(A, 1), high = Num(A, 2);
  if (v < low) {
    Res = uint8_t(0);
    return;
  }
  const int32_t buckets = Int(A, 3);
  if (v > high) {
    // Adds in unsigned arithmetic because the largest bucket count plus 1 would overflow a signed
    // integer.
    Res = int32_t(uint32_t(buckets) + 1u);
    return;
  }
  // low = v = high: the value stands on the upper bound.
  if (high == low) {
    Res = int64_t(buckets) + 1;
    return;
  }
  // Bucket numbers start at 1: for 35 between 0 and 100 in 4 buckets, 4 * 35 / 100 = 1.4 is cut to
  // 1 and gives bucket 2. A value equal to high gives buckets + 1, as do values above it.
  Res = ToInt64(std::trunc(double(buckets) * (v - low) / (high - low))) + 1;
}

void FnFloat(TSQLFuncArgs& A, Variant& Res) {
  A.Expr(0).Calc(Res);
  if (A.Count() < 2) {
    Res = SQLVarToFloat(Res);
    return;
  }
  const Variant v = Res;
  // The second argument holds up to two separator characters, with a space standing in for the
  // second. Empty text acts like a missing argument, and more than two characters return the value
  // unconverted.
  const String s = Text(A, 1);
  if (s.empty())
    Res = SQLVarToFloat(v);
  else if (s.size() == 1)
    Res = SQLVarToFloatSep(v, s[0], u' ');
  else if (s.size() == 2)
    Res = SQLVarToFloatSep(v, s[0], s[1]);
  else
    Res = v;
}

// --- bits ---------------------------------------------------------------------------------

void FnBinAnd(TSQLFuncArgs& A, Variant& Res) {
  const uint32_t a = uint32_t(Int(A, 0)), b = uint32_t(Int(A, 1));
  Res = a & b;
}

void FnBinOr(TSQLFuncArgs& A, Variant& Res) {
  const uint32_t a = uint32_t(Int(A, 0)), b = uint32_t(Int(A, 1));
  Res = a | b;
}

void FnBinXor(TSQLFuncArgs& A, Variant& Res) {
  const uint32_t a = uint32_t(Int(A, 0)), b = uint32_t(Int(A, 1));
  Res = a ^ b;
}

void FnBinShl(TSQLFuncArgs& A, Variant& Res) {
  const uint32_t a = uint32_t(Int(A, 0));
  // Only the low five bits of the count are used, because shifting a 32-bit value by 32 or more is
  // undefined; a count of 32 shifts by 0.
  Res = uint32_t(a << (Int(A, 1) & 31));
}

void FnBinShr(TSQLFuncArgs& A, Variant& Res) {
  const uint32_t a = uint32_t(Int(A, 0));
  // The value is unsigned, so zeros come in from the left: BIN_SHR(-1, 28) is 15.
  Res = uint32_t(a >> (Int(A, 1) & 31));
}

// --- conversion and other ---------------------------------------------------------------

void FnFormat(TSQLFuncArgs& A, Variant& Res) {
  const Variant v = A.Value(0);
  // The value's own type picks the formatter. Anything but a date variant, including text that
  // looks like a date, is read as a number.
  const bool isDate = v.VarType() == varDate;
  if (A.Count() < 2) {
    Res = isDate ? DateToStr(v.AsDateTime()) : FloatToStr(v.AsDouble());
    return;
  }
  const String f = Text(A, 1);
  Res = isDate ? FormatDateTime(f, v.AsDateTime()) : FormatFloat(f, v.AsDouble());
}

void FnHash(TSQLFuncArgs& A, Variant& Res) {
  Res = int32_t(CalcStrHash(Text(A, 0)));
}

void FnGrouping(TSQLFuncArgs& A, Variant& Res) {
  // The argument is not read; the answer depends on the context alone, and without a context it is
  // 0.
  Res = int8_t(A.Context && A.Context->IsGrouping ? 1 : 0);
}

// Names must be in upper case, since the lookup compares them exactly. The parameter type of Math1
// picks the double overload of functions such as std::acos.
constexpr TSQLBuiltin kScalar[] = {
    {u"CURRENT_DATE", FnCurrentDate},
    {u"CURRENT_TIME", FnCurrentTime},
    {u"CURRENT_TIMESTAMP", FnCurrentTimestamp},
    {u"ADD_MONTHS", FnAddMonths},
    {u"MONTHS_BETWEEN", FnMonthsBetween},
    {u"LAST_DAY", FnLastDay},
    {u"DOW", FnDow},
    {u"DATEFROMPARTS", FnDateFromParts},
    {u"DAY", FnDay},
    {u"MONTH", FnMonth},
    {u"YEAR", FnYear},
    {u"DATEPART", FnDatePart},
    {u"DATENAME", FnDateName},
    {u"TO_DATE", FnToDate},
    {u"LEN", FnLen},
    {u"CHARINDEX", FnCharIndex},
    {u"INSTR", FnInstr},
    {u"CONCAT", FnConcat},
    {u"REPLACE", FnReplace},
    {u"REVERSE", FnReverse},
    {u"CHAR", FnChar},
    {u"LEFT", FnLeft},
    {u"RIGHT", FnRight},
    {u"LPAD", FnLPad},
    {u"RPAD", FnRPad},
    {u"TRIM", FnTrim},
    {u"SUBSTR", FnSubstr},
    {u"LOWER", FnLower},
    {u"UPPER", FnUpper},
    {u"INITCAP", FnInitCap},
    {u"SOUNDEX", FnSoundex},
    {u"GEN_UUID", FnGenUuid},
    {u"ABS", FnAbs},
    {u"ACOS", Math1<std::acos>},
    {u"ASIN", Math1<std::asin>},
    {u"ATAN", Math1<std::atan>},
    {u"ATAN2", FnAtan2},
    {u"COS", Math1<std::cos>},
    {u"SIN", Math1<std::sin>},
    {u"TAN", Math1<std::tan>},
    {u"COT", Math1<Cot>},
    {u"COSH", Math1<std::cosh>},
    {u"SINH", Math1<std::sinh>},
    {u"TANH", Math1<std::tanh>},
    {u"EXP", Math1<std::exp>},
    {u"LN", FnLn},
    {u"LOG10", FnLog10},
    {u"SQRT", FnSqrt},
    {u"LOG", FnLog},
    {u"POWER", FnPower},
    {u"CEIL", FnCeil},
    {u"FLOOR", FnFloor},
    {u"ROUND", FnRound},
    {u"TRUNC", FnTrunc},
    {u"SIGN", FnSign},
    {u"MOD", FnMod},
    {u"PI", FnPi},
    {u"RAND", FnRand},
    {u"WIDTH_BUCKET", FnWidthBucket},
    {u"FLOAT", FnFloat},
    {u"BIN_AND", FnBinAnd},
    {u"BIN_OR", FnBinOr},
    {u"BIN_XOR", FnBinXor},
    {u"BIN_SHL", FnBinShl},
    {u"BIN_SHR", FnBinShr},
    {u"FORMAT", FnFormat},
    {u"HASH", FnHash},
    {u"GROUPING", FnGrouping},
};

}  // namespace

std::span<const TSQLBuiltin> SQLScalarBuiltins() {
  return kScalar;
}

// Searches linearly and returns the first match, so a scalar function hides a text function of the
// same name. The caller has to supply the name in the tables' spelling and handle nullptr for an
// unknown one.
TSQLFunc FindSQLBuiltinFunc(StringView ImplName) {
  for (auto table : {SQLScalarBuiltins(), SQLTextBuiltins()})
    for (const TSQLBuiltin& b : table)
      if (b.Name == ImplName) return b.Func;
  return nullptr;
}

}  // namespace ht
