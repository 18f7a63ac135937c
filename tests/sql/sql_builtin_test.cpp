// The built-in functions: values and kinds of their results, their failures, the
// state they keep in the execute context, and that every function the dialects
// register as a plain call has an implementation.
#include <gtest/gtest.h>

#include <regex>

#include "core/base/hash.h"
#include "core/templates/template.h"
#include "core/values/format.h"
#include "sql/execution/sql_expression_host.h"
#include "sql/execution/sql_select.h"
#include "sql/language/sql_builtins.h"
#include "sql/language/sql_context.h"
#include "stub_source.h"

namespace {

using namespace ht;

std::string U8(StringView s) {
  return StringToUtf8(s);
}

// "kind:value" of a result, "error:message" of a failure.
std::string Describe(const Variant& v) {
  // The kind is part of the expected text, so a function that starts returning int32 instead of
  // uint16 fails even when the number is the same.
  switch (v.VarType()) {
    case varEmpty:
      return "empty";
    case varNull:
      return "null";
    case varBoolean:
      return v.AsBoolean() ? "bool:1" : "bool:0";
    case varShortInt:
      return "int8:" + std::to_string(v.AsInt64());
    case varByte:
      return "uint8:" + std::to_string(v.AsInt64());
    case varWord:
      return "uint16:" + std::to_string(v.AsInt64());
    case varInteger:
      return "int32:" + std::to_string(v.AsInt64());
    case varLongWord:
      return "uint32:" + std::to_string(v.AsInt64());
    case varInt64:
      return "int64:" + std::to_string(v.AsInt64());
    case varDouble:
      // Fifteen significant digits hide the last bits of a double, so atan2(1, 1) * 4 can be
      // compared as text; a whole number prints without a fraction, as in "float:3".
      return "float:" + U8(FloatToStr(v.AsDouble(), FormatSettings::Invariant()));
    case varDate:
      // The time is printed down to milliseconds because last_day returns the last one of its day.
      // RandomValues cuts this text at fixed positions, so the layout must stay.
      return "date:" + U8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v.AsDateTime(),
                                         FormatSettings::Invariant()));
    case varUString:
      return "text:" + U8(v.StringRef());
    default:
      return "other";
  }
}

// Runs expressions under the invariant format settings, since expected texts such as "03/01/2024"
// and "2.5" depend on them. The default settings are shared by the whole process, so the earlier
// ones are put back after each test.
class SqlBuiltin : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = DefaultFormatSettings();
    SetDefaultFormatSettings(FormatSettings::Invariant());
  }
  void TearDown() override { SetDefaultFormatSettings(saved_); }

  // Builds a new host per call, so nothing kept in an execute context passes from one case to the
  // next. Parsing and calculation share the try block, so an engine error from either becomes
  // "error:" and its message. Tests that need the context afterwards create their own host.
  std::string Eval(const String& text, TSQLDialectClass d = TSQLDialectAll::Class()) {
    try {
      TSQLExpressionHost host(d);
      host.Parse(text);
      return Describe(host.Calc());
    } catch (const Exception& e) {
      return "error:" + U8(e.Message());
    }
  }

  FormatSettings saved_;
};

// Holds pointers to string literals: the expression in UTF-16 as the parser takes it, the expected
// text in UTF-8 as Describe returns it.
struct Case {
  const char16_t* expr;
  const char* want;
};

// Variadic because the preprocessor splits the braced cases at their commas and __VA_ARGS__ joins
// them again. EXPECT_EQ lets the remaining cases run after a mismatch, and the message names the
// expression that failed.
#define CHECK_CASES(...)                                         \
  for (const Case& c : std::initializer_list<Case>{__VA_ARGS__}) \
  EXPECT_EQ(Eval(c.expr), c.want) << U8(c.expr)

// Month arithmetic clamps to the end of the month and keeps the time: 31 March 2024 10:30 less 13
// months is 28 February 2023 10:30. Weeks follow ISO 8601, so 3 January 2021 still lies in week 53
// and 30 December 2024 already in week 1, while weekday numbers start with Sunday as 1.
TEST_F(SqlBuiltin, DateAndTime) {
  // An unknown part name falls back to the day, so datepart(xyz, ...) on 9 March gives 9. The day
  // of the year for 1 March 2024 is 31 + 29 + 1 = 61, and 1 January 18:00 is 1.75, which rounds to
  // 2. A distance of 29 days is less than 30.4375 and counts as no month.
  CHECK_CASES(
      {u"year(to_date('2024-03-15'))", "uint16:2024"},
      {u"month(to_date('2024-03-15'))", "uint16:3"}, {u"day(to_date('15.03.2024'))", "uint16:15"},
      {u"add_months(to_date('2024-01-31'), 1)", "date:2024-02-29 00:00:00.000"},
      {u"add_months(to_date('2024-03-31 10:30', 'yyyy-mm-dd hh:nn'), -13)",
       "date:2023-02-28 10:30:00.000"},
      {u"add_months(to_date('2024-05-15'), 12)", "date:2025-05-15 00:00:00.000"},
      // 45 days are one month of 30.4375 days, whichever date comes first.
      {u"months_between(to_date('2024-01-01'), to_date('2024-02-15'))", "int32:1"},
      {u"months_between(to_date('2024-02-15'), to_date('2024-01-01'))", "int32:1"},
      {u"months_between(to_date('2024-01-01'), to_date('2024-01-30'))", "int32:0"},
      {u"last_day(to_date('2023-02-10'))", "date:2023-02-28 23:59:59.999"},
      {u"dow(to_date('2024-03-03'))", "text:Sunday"},
      {u"datefromparts(2024, 2, 29)", "date:2024-02-29 00:00:00.000"},
      {u"datefromparts(2023, 2, 29)", "error:Invalid argument to date encode"},
      {u"datefromparts(-1, 2, 1)", "error:Invalid argument to date encode"},
      {u"datepart(weekday, to_date('2024-03-03'))", "uint16:1"},
      {u"datepart(dw, to_date('2024-03-09'))", "uint16:7"},
      {u"datepart(xyz, to_date('2024-03-09'))", "uint16:9"},
      {u"datepart(yy, to_date('2024-03-09'))", "uint16:2024"},
      {u"datepart(m, to_date('2024-03-09'))", "uint16:3"},
      {u"datepart(week, to_date('2021-01-03'))", "uint16:53"},
      {u"datepart(week, to_date('2024-12-30'))", "uint16:1"},
      {u"datepart(dayofyear, to_date('2024-03-01'))", "int64:61"},
      // The time of day takes part, rounded half to even.
      {u"datepart(dayofyear, to_date('2024-01-01 18:00', 'yyyy-mm-dd hh:nn'))", "int64:2"},
      {u"datepart(hour, to_date('2024-03-01 13:45:10', 'yyyy-mm-dd hh:nn:ss'))", "uint16:13"},
      {u"datepart(mi, to_date('2024-03-01 13:45:10', 'yyyy-mm-dd hh:nn:ss'))", "uint16:45"},
      {u"datepart(ss, to_date('2024-03-01 13:45:10', 'yyyy-mm-dd hh:nn:ss'))", "uint16:10"},
      {u"datename(month, to_date('2024-03-01'))", "text:March"},
      {u"datename(weekday, to_date('2024-03-03'))", "text:Sunday"},
      {u"datename(dayofyear, to_date('2024-03-01'))", "text:61"},
      {u"datename(day, to_date('2024-03-01'))", "text:1"},
      {u"to_date('2024-13-01')",
       "error:Date/time string '2024-13-01' does not match mask 'yyyy-mm-dd'"},
      {u"day(null)", "error:Could not convert variant of type (Null) into type (Date)"},
      {u"day(10000000000)", "error:'10000000000' is not a valid date and time"});
}

// Positions are 1-based and 0 means not found, which is also the answer for an empty search text
// or a start of 0. A start moves the search but not the count: 'b' in 'abcb' from 3 is found at 4.
// Null is skipped by concat but is a conversion error for len.
TEST_F(SqlBuiltin, Text) {
  // chr keeps the low 16 bits, so 65601 - 65536 = 65 gives A. Replacing goes left to right without
  // overlap, hence 'aaa' becomes 'ba'. Padding repeats the fill and cuts it: five places of 'ab'
  // are 'ababa'. A text that is too long loses its end in lpad as well. initcap raises the first
  // letter of a word and leaves the others alone, and a digit does not count as part of the word,
  // so '1a' becomes '1A'.
  CHECK_CASES(
      {u"len('hello')", "int32:5"}, {u"char_length('')", "int32:0"},
      {u"len(null)", "error:Could not convert variant of type (Null) into type (UnicodeString)"},
      {u"charindex('b', 'abc')", "int32:2"}, {u"instr('abc', 'b')", "int32:2"},
      {u"charindex('b', 'abcb', 3)", "int32:4"}, {u"position('x', 'abc')", "int32:0"},
      {u"charindex('', 'abc')", "int32:0"}, {u"charindex('a', 'abc', 0)", "int32:0"},
      {u"charindex('c', 'abc', 4)", "int32:0"}, {u"instr('abcb', 'b', 3)", "int32:4"},
      {u"concat('a', null, 1, 'b')", "text:a1b"}, {u"replace('aXbXc', 'X', '--')", "text:a--b--c"},
      {u"replace('abc', 'b')", "text:ac"}, {u"replace('abc', '', 'z')", "text:abc"},
      {u"replace('aaa', 'aa', 'b')", "text:ba"}, {u"reverse('abc')", "text:cba"},
      {u"char(65)", "text:A"}, {u"chr(65601)", "text:A"}, {u"ascii_char(1041)", "text:\u0411"},

      {u"lpad('7', 3, '0')", "text:007"}, {u"rpad('ab', 5)", "text:ab   "},
      {u"lpad('abcdef', 3)", "text:abc"}, {u"rpad('abcdef', 3)", "text:abc"},
      {u"lpad('x', 6, 'ab')", "text:ababax"}, {u"rpad('x', 6, 'ab')", "text:xababa"},
      {u"lpad('x', 3, '')", "text:x"}, {u"lpad('x', -2)", "text:"},
      {u"lpad('x', 100000000)", "error:Function lpad result is too long"},
      {u"trim('  a b  ')", "text:a b"}, {u"ltrim('  a  ')", "text:a"},
      {u"rtrim('  a  ')", "text:a"}, {u"substr('abcdef', 0, 2)", "text:ab"},
      {u"substr('abc', 5)", "text:"}, {u"substr('abcdef', 3)", "text:cdef"},
      {u"substr('abcdef', 2, 0)", "text:"}, {u"substr('abcdef', 5, 10)", "text:ef"},
      {u"substr('abc')", "error:Function substr expects at least 2 arguments"},
      {u"lower('\u00C0B')", "text:\u00E0b"}, {u"upper('stra\u00DFe')", "text:STRASSE"},
      {u"nls_upper('ab')", "text:AB"}, {u"upper(12)", "text:12"},
      {u"initcap('hello wORLD-foo 1a \u00E9t\u00E9')", "text:Hello WORLD-Foo 1A \u00C9t\u00E9"},
      {u"soundex('Robert')", "text:R163"}, {u"soundex('Ashcraft')", "text:A261"},
      {u"soundex('Tymczak')", "text:T522"}, {u"soundex('Pfister')", "text:P236"},
      {u"soundex('a')", "text:A000"}, {u"soundex('')", "text:"});
}

// LEFT and RIGHT are join words to the expression parser; their implementations
// are reached directly.
TEST_F(SqlBuiltin, LeftAndRight) {
  TSQLExpressionHost host(TSQLDialectAll::Class());
  // Calls an implementation by its registered name without parsing a call. The clones belong to
  // the array a, while list holds plain pointers to them, so a has to live until the function has
  // returned.
  auto call = [&](StringView impl, const String& text, const String& n) {
    std::unique_ptr<TSQLExpression> a[2];
    const String args[2] = {text, n};
    std::vector<TSQLExpression*> list;
    for (int i = 0; i < 2; ++i) {
      host.Parse(args[i]);
      // The same host parses the next argument, so this one is cloned before its expression is
      // replaced.
      a[i] = host.Expression()->Clone();
      list.push_back(a[i].get());
    }
    const String name(impl);
    TSQLFuncArgs fa(name, list, &host.Context);
    Variant r;
    FindSQLBuiltinFunc(impl)(fa, r);
    return Describe(r);
  };
  // Counts are clamped: more than the length gives the whole text, and a negative count gives an
  // empty one.
  EXPECT_EQ(call(u"LEFT", u"'abc'", u"5"), "text:abc");
  EXPECT_EQ(call(u"LEFT", u"'abc'", u"2"), "text:ab");
  EXPECT_EQ(call(u"LEFT", u"'abc'", u"-1"), "text:");
  EXPECT_EQ(call(u"RIGHT", u"'abcdef'", u"2"), "text:ef");
  EXPECT_EQ(call(u"RIGHT", u"'abc'", u"5"), "text:abc");
  EXPECT_EQ(call(u"RIGHT", u"'abc'", u"0"), "text:");
}

// Rounding without digits gives int64 and with digits a double. Halves go to the even neighbour,
// and 0.125 is exact in binary, so it is a true half and becomes 0.12. Results that do not fit
// raise an error: 1e20 is too large for int64, and floor(1e10) for its int32.
TEST_F(SqlBuiltin, Numbers) {
  // mod takes the sign of the dividend, and the smallest int64 with -1 needs care because the
  // plain C++ division overflows. log takes the base first, so log(1, 8) divides by ln(1) = 0. In
  // width_bucket(5, 0, 10, 5) buckets are 2 wide, and 5 falls into the third; below the range is
  // 0, and from the upper bound on it is 5 + 1 = 6. The separators of to_number are the decimal
  // sign, then the grouping sign.
  CHECK_CASES(
      {u"abs(-2.5)", "float:2.5"}, {u"abs(null)", "float:0"}, {u"abs('3')", "float:3"},
      {u"round(2.5)", "int64:2"}, {u"round(3.5)", "int64:4"}, {u"round(-2.5)", "int64:-2"},
      {u"round(1234.5678, 2)", "float:1234.57"}, {u"round(1234.5678, -2)", "float:1200"},
      {u"round(0.125, 2)", "float:0.12"},
      {u"round(1, 21)", "error:Rounding digits 21 out of range -20..20"},
      {u"round(10000000000 * 10000000000)", "error:Invalid floating point operation"},
      {u"trunc(-1.99)", "int64:-1"}, {u"trunc(1.2399, 2)", "float:1.23"},
      {u"trunc(-1.2399, 3)", "float:-1.239"}, {u"trunc(15.5, -1)", "float:15"},
      {u"ceil(1.2)", "int32:2"}, {u"ceiling(-1.2)", "int32:-1"}, {u"floor(-1.5)", "int32:-2"},
      {u"floor(1e10)", "error:Invalid floating point operation"}, {u"sign(-3)", "int8:-1"},
      {u"sign(0)", "int8:0"}, {u"sign(0.1)", "int8:1"}, {u"mod(-7, 3)", "int64:-1"},
      {u"mod(7, -3)", "int64:1"}, {u"reminder(10, 4)", "int64:2"},
      {u"mod(7, 0)", "error:Division by zero"}, {u"mod(-9223372036854775807 - 1, -1)", "int64:0"},
      {u"power(2, 10)", "float:1024"}, {u"power(0, -1)", "error:Floating point division by zero"},
      {u"sqrt(16)", "float:4"}, {u"sqrt(-1)", "error:Invalid floating point operation"},
      {u"ln(0)", "error:Floating point division by zero"},
      {u"ln(-1)", "error:Invalid floating point operation"},
      {u"exp(1000)", "error:Floating point overflow"}, {u"exp(0)", "float:1"},
      {u"log(2, 8)", "float:3"}, {u"log(1, 8)", "error:Floating point division by zero"},
      {u"log10(1000)", "float:3"}, {u"pi()", "float:3.14159265358979"},
      {u"cot(0)", "error:Floating point division by zero"},
      {u"atan2(1, 1) * 4", "float:3.14159265358979"}, {u"cos(0)", "float:1"},
      {u"tanh(0)", "float:0"}, {u"acos(2)", "error:Invalid floating point operation"},
      {u"width_bucket(5, 0, 10, 5)", "int64:3"}, {u"width_bucket(-1, 0, 10, 5)", "uint8:0"},
      {u"width_bucket(11, 0, 10, 5)", "int32:6"}, {u"width_bucket(10, 0, 10, 5)", "int64:6"},
      {u"width_bucket(1, 1, 1, 4)", "int64:5"}, {u"float('1 234,5', ',')", "float:1234.5"},
      {u"to_number('1.234,5', ',.')", "float:1234.5"}, {u"float('12', 'abc')", "text:12"},
      {u"float('3.5')", "float:3.5"}, {u"float(null)", "float:0"},
      {u"float('3.5', '')", "float:3.5"});
}

// The bit functions work on unsigned 32-bit values: -1 is 0xFFFFFFFF, and shifting it right by 28
// leaves 15. The shift count wraps at 32, so a shift by 33 moves 1 by one place and gives 2.
// HextoDec accepts a leading 0x as well as a trailing h.
TEST_F(SqlBuiltin, BitsAndConversion) {
  CHECK_CASES({u"bin_and(-1, 255)", "uint32:255"}, {u"bitand(12, 10)", "uint32:8"},
              {u"bin_shr(-1, 28)", "uint32:15"}, {u"bin_shl(1, 33)", "uint32:2"},
              {u"bin_or(1, 2)", "uint32:3"}, {u"bin_xor(3, 1)", "uint32:2"},
              {u"bin_and('x', 1)",
               "error:Could not convert variant of type (UnicodeString) into type (Integer)"},
              {u"format(3.14159, '0.00')", "text:3.14"}, {u"to_char(2.5)", "text:2.5"},
              {u"format(to_date('2024-03-01'))", "text:03/01/2024"},
              {u"to_char(to_date('2024-03-01'), 'yyyy-mm-dd')", "text:2024-03-01"},
              {u"format('x')",
               "error:Could not convert variant of type (UnicodeString) into type (Double)"},
              {u"grouping(a)", "int8:0"}, {u"HextoDec('0x1F')", "int32:31"},
              {u"hextodec(null)", "int32:0"}, {u"HextoDec('FFh')", "int32:255"});
  // The expected value comes from the hash function itself, cast to the signed kind that the SQL
  // function returns.
  EXPECT_EQ(Eval(u"hash('abc')"), "int32:" + std::to_string(int32_t(CalcStrHash(u"abc"))));
}

TEST_F(SqlBuiltin, RandomValues) {
  const std::string a = Eval(u"gen_uuid()"), b = Eval(u"gen_uuid()");
  // The pattern fixes the version digit 4 and the variant digit 8, 9, A or B of a random UUID,
  // besides the braces and upper case.
  EXPECT_TRUE(std::regex_match(
      a,
      std::regex("text:\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}")))
      << a;
  EXPECT_NE(a, b);
  for (int i = 0; i < 100; ++i) {
    TSQLExpressionHost host(TSQLDialectAll::Class());
    host.Parse(u"rand()");
    const double r = host.Calc().AsDouble();
    // The range is half open: 0 may occur, 1 may not.
    ASSERT_TRUE(r >= 0 && r < 1) << r;
  }
  const std::string now = Eval(u"current_timestamp"), today = Eval(u"current_date");
  // "date:" and yyyy-mm-dd are 5 + 10 = 15 characters, so this compares the days. The time starts
  // at 16, after the blank.
  EXPECT_EQ(now.substr(0, 15), today.substr(0, 15));
  EXPECT_EQ(today.substr(16), "00:00:00.000");
  // A time without a date lies on day zero of the date type, which is 30 December 1899.
  EXPECT_EQ(Eval(u"current_time").substr(0, 16), "date:1899-12-30 ");
}

// The choice functions calculate just the arguments they need: the 1 / 0 in coalesce, nvl2, iif
// and decode would raise an error if it were evaluated. An empty text is not Null, so coalesce
// stops at it. iif wants a real boolean, and the number 1 takes the else branch. Between equal
// values greatest and least keep the earlier one, hence the double 3 from maxvalue(1, 3.0, 3).
TEST_F(SqlBuiltin, PatternsAndChoices) {
  // Regular expressions start at a 1-based position: from 4 in 'a1b22c333' the numbers 22 and 333
  // remain. Empty matches are not counted, and a dot does not match a line feed. A missing
  // occurrence gives Null, but occurrence 0 is an error. string_split treats each character of its
  // second argument as a separator and skips empty pieces, so piece 2 of 'a,,b' is b.
  CHECK_CASES({u"regexp_count('a1b22c333', '[0-9]+')", "int32:3"},
              {u"regexp_count('a1b22c333', '[0-9]+', 4)", "int32:2"},
              {u"regexp_count('a1b22c333', '[0-9]+', 1, 'i')", "int32:3"},
              {u"regexp_count('x', 'a*')", "int32:0"}, {u"regexp_count('ABC', 'b')", "int32:0"},
              {u"regexp_count('a' || chr(10) || 'b', '.')", "int32:2"},
              {u"regexp_substr('a1b22c333', '[0-9]+', 1, 2)", "text:22"},
              {u"regexp_substr('a1b22c333', '[0-9]+', 3)", "text:22"},
              {u"regexp_substr('a1b22c333', '[0-9]+', 1, 5)", "null"},
              {u"regexp_substr('a1', '[0-9]+', 1, 0)", "error:Argument out of range"},
              {u"regexp_replace('a1b22', '[0-9]+', '#')", "text:a#b#"},
              {u"regexp_replace('a1b22', '[0-9]+')", "text:ab"},
              {u"regexp_replace('a1b22', '[0-9]+', '#', 3)", "text:a1b#"},
              {u"regexp_replace('ab', '(a)(b)', '$2$1')", "text:ba"},
              {u"regexp_count('a', '(')",
               "error:Error in regular expression at offset 1: missing closing parenthesis"},
              {u"regexp_replace('a', 'a', '$9')", "error:unknown substring"},
              {u"coalesce(null, '', 'x')", "text:"}, {u"coalesce(null, null)", "null"},
              {u"coalesce(null, 2, 1 / 0)", "int64:2"}, {u"nvl(null, 2)", "int64:2"},
              {u"isnull('', 2)", "text:"}, {u"nvl2(null, 'a', 'b')", "text:b"},
              {u"nvl2(1, 'a', 1 / 0)", "text:a"}, {u"nullif(1, 1)", "null"},
              {u"nullif(1, 2)", "int64:1"}, {u"iif(1 = 1, 'y', 1 / 0)", "text:y"},
              {u"iif(null, 'y', 'n')", "text:n"}, {u"iif(1, 'y', 'n')", "text:n"},
              {u"decode(2, 1, 'a', 2, 'b')", "text:b"}, {u"decode(3, 1, 'a', 2, 'b')", "null"},
              {u"decode(3, 1, 'a', 'z')", "text:z"}, {u"decode(1, 1, 'a', 1 / 0, 'b')", "text:a"},
              {u"greatest(1, 3, 2)", "int64:3"}, {u"maxvalue(1, 3.0, 3)", "float:3"},
              {u"least('b', 'a', 'c')", "text:a"}, {u"minvalue(2, 1)", "int64:1"},
              {u"string_split('a,,b', ',', 2)", "text:b"},
              {u"string_split('x;y', ';', 3)", "text:"}, {u"string_split(null, ';')", "text:"},
              {u"string_split('a b', ' ', 0)", "text:"}, {u"string_split(' a;b ', '; ')", "text:a"},
              {u"string_split('a', ';', 2000000000)", "text:"});
}

// Words match whole and without regard to case, and a hyphen separates words. Terms joined by AND
// must all occur: 'apple AND pie red' fails on 'red apple' because pie is absent, although red is
// there. highlight keeps the case of the text and escapes its HTML characters, but inserts the
// markers as they are.
TEST_F(SqlBuiltin, ContainsAndHighlight) {
  CHECK_CASES({u"contains('Red apple pie', 'APP')", "bool:1"},
              {u"contains('pineapple', 'apple')", "bool:0"},
              {u"contains('red apple', 'apple AND pie')", "bool:0"},
              {u"contains('red apple pie', 'apple and pie')", "bool:1"},
              {u"contains('red apple', 'apple OR pie')", "bool:1"},
              {u"contains('red apple', 'pear pie')", "bool:0"},
              {u"contains('red apple', 'apple AND pie red')", "bool:0"},
              {u"contains('a-b', 'b')", "bool:1"}, {u"contains('x', '')", "bool:0"},
              {u"highlight('apple pie', '[', ']', 'pie')", "text:apple [pie]"},
              {u"highlight('Pie a pie', '[', ']', 'PIE')", "text:[Pie] a [pie]"},
              {u"highlight('a<b pie', '<b>', '</b>', 'pie')", "text:a&lt;b <b>pie</b>"},
              {u"highlight('apple', '[', ']', '')", "text:apple"},
              {u"highlight('pineapple', '[', ']', 'apple')", "text:pineapple"});

  // The relevance score and the terms stay in the execute context.
  TSQLExpressionHost host(TSQLDialectAll::Class());
  // One host serves the rest of the test, because its Context has to survive from one parse to the
  // next.
  host.Parse(u"contains('red apple and apple pie', 'apple')");
  EXPECT_TRUE(host.Calc().AsBoolean());
  EXPECT_EQ(host.Context.Relevance, 4.0f);  // two hits within the first 79 characters
  // The hundred x and the blank put the word beyond the first 79 characters, where a hit scores 1
  // instead of 2.
  host.Parse(u"contains('" + String(100, u'x') + u" apple', 'apple')");
  EXPECT_TRUE(host.Calc().AsBoolean());
  EXPECT_EQ(host.Context.Relevance, 1.0f);
  // Two queries have run by now and a single term is stored: each CONTAINS starts the list again.
  ASSERT_EQ(host.Context.ContainsQuery.size(), 1u);
  host.Parse(u"contains('x', 'a AND b c OR d')");
  host.Calc();
  ASSERT_EQ(host.Context.ContainsQuery.size(), 4u);
  // AND marks the terms on both of its sides, so a and b are required; c, which follows without an
  // operator, and d after OR are optional.
  EXPECT_TRUE(host.Context.ContainsQuery[0].IsAnd);
  EXPECT_TRUE(host.Context.ContainsQuery[1].IsAnd);
  EXPECT_FALSE(host.Context.ContainsQuery[2].IsAnd);
  EXPECT_FALSE(host.Context.ContainsQuery[3].IsAnd);
  // Terms are stored in upper case, which serves the comparison without regard to case.
  EXPECT_EQ(host.Context.ContainsQuery[3].s, u"D");
  // HIGHLIGHT with three arguments marks the terms of the last CONTAINS query.
  host.Parse(u"highlight('a b c d e', '*', '*')");
  // The letter e stays plain because it was not among the four terms.
  EXPECT_EQ(host.Calc().AsString(), u"*a* *b* *c* *d* e");
}

TEST_F(SqlBuiltin, ProgressBar) {
  // Builds the expected HTML. Width and label are separate because they are rounded differently: 1
  // of 3 gives a width of 33 and a label of 33.3.
  auto bar = [](const char16_t* width, const String& background, const char16_t* label) {
    return "text:" + U8(String(u"<div style=\"position:relative\"><div style=\"position:absolute;"
                               u"left:0px;height:100%;text-align: center;color:gray;width:") +
                        width + u"%;" + background +
                        u"\"></div><span style=\"position:relative;"
                        u"z-index: 2\">" +
                        label + u"%</span></div>");
  };
  EXPECT_EQ(Eval(u"progressbar(30, 60)"), bar(u"50", u"background:#cceeaa;", u"50"));
  // Shares above the maximum stop at 100, and a maximum of 0 counts as full instead of dividing by
  // zero. A negative share is passed on unchanged, as the last case shows.
  EXPECT_EQ(Eval(u"progressbar(150, 100)"), bar(u"100", u"background:#cceeaa;", u"100"));
  EXPECT_EQ(Eval(u"progressbar(5, 0)"), bar(u"100", u"background:#cceeaa;", u"100"));
  EXPECT_EQ(Eval(u"progressbar(1, 3, 'red', 'red')"), bar(u"33", u"background:red;", u"33.3"));
  // The gradient ends at the colour reached at 25 percent of the way from red to blue: red falls
  // from 255 to 191 (bf) and blue rises from 0 to 64 (40). Two equal colours give a plain
  // background instead.
  EXPECT_EQ(Eval(u"progressbar(1, 4, 'red', 'blue')"),
            bar(u"25", u"background:linear-gradient(to right,red 0%,#bf0040 100%);", u"25"));
  EXPECT_EQ(Eval(u"progressbar(-1, 4)"), bar(u"-25", u"background:#cceeaa;", u"-25"));
}

// Covers variable lookup, the template cache and the SQL function over one statement. The table is
// joined to its rows by hand, so no schema is needed.
TEST_F(SqlBuiltin, TemplateReadsTheCurrentRow) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(u"select template('{{name}}: {{t.qty}} {{missing}}') from goods t");
  // The statement belongs to q, and the context below points to it, so q is declared first and
  // outlives both.
  TSQLSelectStatement& st = *q.Statements[0];
  auto src = std::make_shared<sqltest::MemSource>();
  src->Col(u"name", ftString).Col(u"qty", ftInteger);
  src->Row({Variant(u"pen"), Variant(3)}).Row({Variant(u"ink"), Variant::Null()});
  st.Tables[0].Datasource = src;
  TSQLExecuteContext ctx(&st);
  String v;
  // Names are found without regard to case and may carry the table alias. An unknown alias or
  // column returns false and raises no error.
  EXPECT_TRUE(ctx.GetTemplateVariable(u"T.QTY", v));
  EXPECT_EQ(v, u"3");
  EXPECT_FALSE(ctx.GetTemplateVariable(u"x.qty", v));
  EXPECT_FALSE(ctx.GetTemplateVariable(u"t.nothing", v));
  // The reference is kept on purpose: rendering it again after the row has moved shows that values
  // are read at render time and not when the template is parsed.
  THtTemplate& t = ctx.TemplateFor(u"{{name}}: {{t.qty}}");
  EXPECT_EQ(&t, &ctx.TemplateFor(u"{{name}}: {{t.qty}}"));  // parsed once
  EXPECT_EQ(t.Render(nullptr), u"pen: 3");
  src->Next();
  // The second row has Null in qty, which renders as nothing.
  EXPECT_EQ(t.Render(nullptr), u"ink: ");
  // Through the function, with the context of the statement.
  auto* call = dynamic_cast<TSQLFuncStatement*>(st.Columns[0].Expression->Node->Statement.get());
  ASSERT_TRUE(call);
  // The argument stays owned by the parsed call; the list just borrows it.
  std::vector<TSQLExpression*> args{call->Expressions[0].get()};
  TSQLFuncArgs a(call->Name, args, &ctx);
  Variant res;
  call->Func(a, res);
  // Two blanks remain at the end: one follows the colon, the other stood between the Null quantity
  // and the unknown name, and both of those render as nothing.
  EXPECT_EQ(res.AsString(), u"ink:  ");
}

TEST_F(SqlBuiltin, GroupingReadsTheContext) {
  TSQLExpressionHost host(TSQLDialectAll::Class());
  host.Parse(u"grouping(x)");
  EXPECT_EQ(Describe(host.Calc()), "int8:0");
  // The expression is not parsed again, so the second result proves that the flag is read during
  // calculation.
  host.Context.IsGrouping = true;
  EXPECT_EQ(Describe(host.Calc()), "int8:1");
}

// Nested calls cannot build texts without bound.
TEST_F(SqlBuiltin, TextResultsAreBounded) {
  String e = u"'aaaa'";
  // Each level turns one a into four, so 16 levels over four letters would reach 4^17, about 17
  // billion characters. The error has to come before such a text is built.
  for (int i = 0; i < 16; ++i) e = u"replace(" + e + u", 'a', 'aaaa')";
  EXPECT_EQ(Eval(e), "error:Function replace result is too long");
  e = u"rpad('a', 10000000, 'b')";
  // A text of 10,000,000 characters is still allowed, while joining two of them to 20,000,000 is
  // refused.
  EXPECT_EQ(Eval(u"len(" + e + u")"), "int32:10000000");
  EXPECT_EQ(Eval(u"concat(" + e + u", " + e + u")"), "error:Function concat result is too long");
}

// An aggregate inside another one takes a slot of its own while the outer one
// is computing (the slots may move then).
TEST_F(SqlBuiltin, NestedAggregates) {
  EXPECT_EQ(Eval(u"count(count(1))"), "int32:1");
  // With the single implied row the inner values are 1 + 2 + 3 + 1 = 7, and sum returns them as a
  // double.
  EXPECT_EQ(Eval(u"sum(count(1) + max(2) + avg(3) + min(count(distinct 4)))"), "float:7");
  // Five inner aggregates claim slots while max is being calculated, which makes it likelier that
  // the storage has to grow in the middle of the work.
  EXPECT_EQ(Eval(u"max(sum(1) + sum(2) + sum(3) + sum(4) + sum(5))"), "float:15");
}

// Compares what the dialects register with the implementation tables, so a function added to a
// dialect under a misspelled implementation name fails here and not at its first use in a query.
TEST(SqlBuiltinRegistry, EveryPlainCallHasAnImplementation) {
  for (TSQLDialectClass d : SQLDialectClasses()) {
    std::vector<const TSQLFunction*> fns;
    d->GetFunctions(fns);
    for (const TSQLFunction* f : fns) {
      EXPECT_FALSE(f->Pending()) << U8(d->ClassName()) << " " << U8(f->Name);
      // Functions without an implementation name are passed over here; for the others the bound
      // pointer must be the one that the lookup by name returns.
      if (!f->ImplName.empty()) {
        EXPECT_TRUE(f->Func) << U8(d->ClassName()) << " " << U8(f->Name);
        EXPECT_EQ(f->Func, FindSQLBuiltinFunc(f->ImplName)) << U8(f->Name);
      }
    }
  }
  // Goes through the tables directly as well, which also covers entries that no dialect refers to.
  for (auto table : {SQLScalarBuiltins(), SQLTextBuiltins()})
    for (const TSQLBuiltin& b : table) EXPECT_TRUE(b.Func) << U8(b.Name);
}

}  // namespace
