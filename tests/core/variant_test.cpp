// Variant: the conversion, arithmetic, logic and comparison tables of variant.h,
// each tested as a table, plus arrays and object handles.
#include "core/values/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/base/math_errors.h"
#include "core/values/format.h"
#include "test_util.h"

namespace {

using namespace ht;

const FormatSettings& Inv() {
  return FormatSettings::Invariant();
}

using httest::U8;

// What an operation gave: its text, or the name of the error it raised.
std::string Outcome(const std::function<std::string()>& f) {
  // Integer and floating-point errors have separate names: 1 div 0 gives divbyzero, 1 / 0 gives
  // zerodivide. An exception of a type not caught here passes through and fails the test in the
  // framework.
  try {
    return f();
  } catch (const EVariantTypeCastError&) {
    return "cast";
  } catch (const EVariantOverflowError&) {
    return "overflow";
  } catch (const EVariantInvalidOpError&) {
    return "invalidop";
  } catch (const EDivByZero&) {
    return "divbyzero";
  } catch (const EZeroDivide&) {
    return "zerodivide";
  } catch (const EInvalidOp&) {
    return "fpinvalid";
  } catch (const EOverflow&) {
    return "fpoverflow";
  } catch (const EIntOverflow&) {
    return "intoverflow";
  }
}

// A value as "Type:text" (text through VarToStr with the invariant settings).
std::string Show(const Variant& v) {
  // The type is part of the text, so Integer 7 and Double 7 don't match. VarToStr gives empty text
  // for Null instead of raising, hence expected values such as "Null:" with nothing after the
  // colon.
  return U8(VarTypeAsText(v.VarType())) + ":" + U8(VarToStr(v, Inv()));
}

struct Obj {
  int x = 0;
};

// Each row gives one value and what its six conversions yield, as text or as an error name from
// Outcome. Reals go to integers with halves to even, so 2.5 gives 2 and 3.5 gives 4. True counts
// as -1. A number out of the target's range gives overflow, while text that can't be read gives
// cast.
TEST(VariantConversions, Table) {
  static Obj obj;
  const ScopedObjectHandle handle(&obj);
  // Text has narrower rules than numbers: "$FF" is read by the integer conversion but not by the
  // double one, and the text "42" isn't a date though the number 42 is. Currency raw values count
  // ten-thousandths, so 25000 is 2.5. A Single shows the short text 0.1 but widens to
  // 0.100000001490116.
  const struct {
    Variant v;
    const char *str, *integer, *dbl, *boolean, *curr, *date;
  } rows[] = {
      {Variant(), "", "0", "0", "False", "0", "0"},
      {Variant::Null(), "cast", "cast", "cast", "cast", "cast", "cast"},
      {Variant(true), "True", "-1", "-1", "True", "-1", "-1"},
      {Variant(false), "False", "0", "0", "False", "0", "0"},
      {Variant(42), "42", "42", "42", "True", "42", "42"},
      {Variant(0), "0", "0", "0", "False", "0", "0"},
      {Variant(int64_t(5000000000)), "5000000000", "overflow", "5000000000", "True", "5000000000",
       "5000000000"},
      {Variant(uint8_t(200)), "200", "200", "200", "True", "200", "200"},
      {Variant(int16_t(-7)), "-7", "-7", "-7", "True", "-7", "-7"},
      {Variant(std::numeric_limits<uint64_t>::max()), "18446744073709551615", "overflow",
       "1.84467440737096E19", "True", "overflow", "1.84467440737096E19"},
      {Variant(2.5), "2.5", "2", "2.5", "True", "2.5", "2.5"},
      {Variant(3.5), "3.5", "4", "3.5", "True", "3.5", "3.5"},
      {Variant(-0.5), "-0.5", "0", "-0.5", "True", "-0.5", "-0.5"},
      {Variant(1E10), "10000000000", "overflow", "10000000000", "True", "10000000000",
       "10000000000"},
      {Variant(1E20), "1E20", "overflow", "1E20", "True", "overflow", "1E20"},
      {Variant(std::nan("")), "NAN", "overflow", "NAN", "True", "overflow", "NAN"},
      {Variant(0.1f), "0.1", "0", "0.100000001490116", "True", "0.1", "0.100000001490116"},
      {Variant(Currency::FromRaw(15000)), "1.5", "2", "1.5", "True", "1.5", "1.5"},
      {Variant(Currency::FromRaw(25000)), "2.5", "2", "2.5", "True", "2.5", "2.5"},
      {Variant::FromDate(45000.75), "03/15/2023 18:00:00", "45001", "45000.75", "True", "45000.75",
       "45000.75"},
      {Variant::FromDate(45000), "03/15/2023", "45000", "45000", "True", "45000", "45000"},
      {Variant(u"42"), "42", "42", "42", "True", "42", "cast"},
      {Variant(u" 3.7 "), " 3.7 ", "4", "3.7", "True", "3.7", "cast"},
      {Variant(u"$FF"), "$FF", "255", "cast", "cast", "cast", "cast"},
      {Variant(u"true"), "true", "-1", "-1", "True", "-1", "cast"},
      {Variant(u"FALSE"), "FALSE", "0", "0", "False", "0", "cast"},
      {Variant(u"abc"), "abc", "cast", "cast", "cast", "cast", "cast"},
      {Variant(u""), "", "cast", "cast", "cast", "cast", "cast"},
      {Variant(u"2147483648"), "2147483648", "overflow", "2147483648", "True", "2147483648",
       "cast"},
      {Variant(u"1e20"), "1e20", "overflow", "1E20", "True", "overflow", "cast"},
      {Variant(u"03/15/2023 18:00"), "03/15/2023 18:00", "cast", "cast", "cast", "cast",
       "45000.75"},
      {Variant(u"18:00"), "18:00", "cast", "cast", "cast", "cast", "0.75"},
      {Variant::Array({1, 2}), "cast", "cast", "cast", "cast", "cast", "cast"},
      {Variant(handle.Handle()), "cast", "cast", "cast", "cast", "cast", "cast"},
  };
  for (const auto& r : rows) {
    const Variant& v = r.v;
    // The row index comes from the element's address, so r has to stay a reference into rows; the
    // address of a copy would give a meaningless difference.
    const std::string name = U8(VarTypeAsText(v.VarType())) + " row " + std::to_string(&r - rows);
    EXPECT_EQ(Outcome([&] { return U8(v.AsString(Inv())); }), r.str) << name;
    EXPECT_EQ(Outcome([&] { return std::to_string(v.AsInteger(Inv())); }), r.integer) << name;
    EXPECT_EQ(Outcome([&] { return U8(FloatToStr(v.AsDouble(Inv()), Inv())); }), r.dbl) << name;
    EXPECT_EQ(Outcome([&] { return std::string(v.AsBoolean(Inv()) ? "True" : "False"); }),
              r.boolean)
        << name;
    EXPECT_EQ(Outcome([&] { return U8(CurrToStr(v.AsCurrency(Inv()), Inv())); }), r.curr) << name;
    EXPECT_EQ(Outcome([&] { return U8(FloatToStr(v.AsDateTime(Inv()), Inv())); }), r.date) << name;
  }
}

// A bool assigned in place replaces any kind (a counted string released) with
// a Boolean; other kinds still assign through their constructors: a text
// pointer stays text, an integer an integer.
TEST(VariantConversions, AssigningABoolReplacesTheValue) {
  Variant v = String(u"text that is counted");
  v = true;
  EXPECT_TRUE(v.IsBoolean());
  EXPECT_TRUE(v.AsBoolean());
  v = 1.5 > 2.0;
  EXPECT_TRUE(v.IsBoolean());
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_TRUE(Variant::Identical(v, Variant(false)));
  // A pointer converts to bool implicitly in C++, so a plain bool assignment operator would take
  // this literal and store True.
  v = u"x";
  EXPECT_TRUE(v.IsString());
  v = int32_t(3);
  EXPECT_EQ(v.VarType(), varInteger);
}

TEST(VariantConversions, MessagesNameTheTypes) {
  // A null message marks a case that must not raise: 1.5 rounds to 2, which fits a Byte. The texts
  // also separate two kinds of failure, a value that has no conversion to the type and a number
  // outside the target's range, such as 300 for a Byte.
  const struct {
    std::function<void()> f;
    const char* message;
  } cases[] = {
      {[] { Variant::Null().AsInteger(); },
       "Could not convert variant of type (Null) into type (Integer)"},
      {[] { Variant(u"abc").AsDouble(Inv()); },
       "Could not convert variant of type (UnicodeString) into type (Double)"},
      {[] { Variant(int64_t(1) << 40).AsInteger(); },
       "Overflow while converting variant of type (Int64) into type (Integer)"},
      {[] { Variant::Array({1}).AsString(); },
       "Could not convert variant of type (Array Variant) into type (UnicodeString)"},
      {[] { Variant(1).AsObject(); },
       "Could not convert variant of type (Integer) into type (Object)"},
      {[] { Variant(1.5).ConvertTo(varByte).AsInteger(); }, nullptr},
      {[] { Variant(300).ConvertTo(varByte); },
       "Overflow while converting variant of type (Integer) into type (Byte)"},
      {[] { Variant(u"x").AsBoolean(Inv()); },
       "Could not convert variant of type (UnicodeString) into type (Boolean)"},
  };
  for (const auto& c : cases) {
    try {
      c.f();
      EXPECT_EQ(c.message, nullptr);
    } catch (const EVariantError& e) {
      // Stops before a std::string is built from a null pointer when a case raises unexpectedly.
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Show keeps the resulting type in the text, so both type and value are checked. Integer targets
// check their range: 70000 is past a Smallint's 32767, and -1 is below any unsigned type. Currency
// keeps four decimals, so 1.23456 becomes 1.2346. Null and Empty as targets discard the value, but
// a Null source can't become an Integer.
TEST(VariantConversions, ConvertToEachType) {
  const struct {
    Variant v;
    TVarType to;
    const char* want;
  } cases[] = {
      {Variant(u"42"), varByte, "Byte:42"},
      {Variant(-1), varByte, "overflow"},
      {Variant(70000), varSmallint, "overflow"},
      {Variant(u"-5"), varShortInt, "ShortInt:-5"},
      {Variant(65535), varWord, "Word:65535"},
      {Variant(-1), varLongWord, "overflow"},
      {Variant(4294967295.0), varLongWord, "LongWord:4294967295"},
      {Variant(u"0xFFFFFFFFFFFFFFFF"), varUInt64, "UInt64:18446744073709551615"},
      {Variant(1.5), varSingle, "Single:1.5"},
      {Variant(1E300), varSingle, "overflow"},
      {Variant(7), varDouble, "Double:7"},
      {Variant(u"1.23456"), varCurrency, "Currency:1.2346"},
      {Variant(45000), varDate, "Date:03/15/2023"},
      {Variant(0), varBoolean, "Boolean:False"},
      {Variant(1.25), varUString, "UnicodeString:1.25"},
      {Variant(1), varNull, "Null:"},
      {Variant(1), varEmpty, "Empty:"},
      {Variant(1), varObject, "cast"},
      {Variant::Null(), varInteger, "cast"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Outcome([&] { return Show(c.v.ConvertTo(c.to, Inv())); }), c.want)
        << U8(VarTypeAsText(c.to));
}

TEST(VariantConversions, TextFollowsTheSettings) {
  // A copy, so the changes below don't touch the settings the other tests use.
  FormatSettings ru = Inv();
  ru.DecimalSeparator = u',';
  ru.ShortDateFormat = u"dd.MM.yyyy";
  ru.DateSeparator = u'.';
  EXPECT_EQ(U8(Variant(1.5).AsString(ru)), "1,5");
  EXPECT_EQ(Variant(u"1,5").AsDouble(ru), 1.5);
  // With the comma as separator a dot isn't accepted as a second one; the text is refused rather
  // than read as 1.5 or 15.
  EXPECT_EQ(Outcome([&] { return U8(FloatToStr(Variant(u"1.5").AsDouble(ru), Inv())); }), "cast");
  EXPECT_EQ(Variant(u"15.03.2023").AsDateTime(ru), 45000);
  EXPECT_EQ(Variant(u"2,5").AsInteger(ru), 2);
  // The settings serve to read the text operand; the sum is already a Double, so AsDouble needs
  // none.
  EXPECT_EQ(VarAdd(Variant(u"1,5"), Variant(1), ru).AsDouble(), 2.5);
  EXPECT_EQ(U8(VarToStr(Variant::Null())), "");
}

struct BinCase {
  Variant a;
  const char* op;
  Variant b;
  const char* want;  // "Type:text" or an error name
};

Variant Apply(const char* op, const Variant& a, const Variant& b) {
  const std::string o = op;
  const FormatSettings& fs = Inv();
  if (o == "+") return VarAdd(a, b, fs);
  if (o == "-") return VarSub(a, b, fs);
  if (o == "*") return VarMul(a, b, fs);
  if (o == "/") return VarDiv(a, b, fs);
  if (o == "div") return VarIntDiv(a, b, fs);
  if (o == "mod") return VarMod(a, b, fs);
  if (o == "and") return VarAnd(a, b, fs);
  if (o == "or") return VarOr(a, b, fs);
  if (o == "xor") return VarXor(a, b, fs);
  if (o == "shl") return VarShl(a, b, fs);
  if (o == "shr") return VarShr(a, b, fs);
  // An unknown operator is a failure of its own, so a misspelt row can't pass even if it expects
  // the Empty value returned below.
  ADD_FAILURE() << o;
  return Variant();
}

// Evaluates each row inside Outcome, so a raised error is compared like a result and later rows
// still run.
void RunTable(const std::vector<BinCase>& rows) {
  for (const auto& r : rows)
    EXPECT_EQ(Outcome([&] { return Show(Apply(r.op, r.a, r.b)); }), r.want)
        << Show(r.a) << " " << r.op << " " << Show(r.b);
}

// Two texts join under + but are read as numbers by the other operators: "3" + "4" gives "34",
// "10" - "4" gives 6. Text with a number gives a Double. The text "True" counts as -1, so adding 1
// gives 0. Null spreads to the result, even over a zero divisor. Empty acts as zero or as empty
// text beside another value, but Empty + Empty stays Empty.
TEST(VariantArithmetic, Table) {
  static Obj obj;
  const ScopedObjectHandle handle(&obj);
  // Serial 45000 is 03/15/2023. A date plus or minus a number stays a Date, the difference of two
  // dates is a Double in days (45000 - 44999.5 = 0.5), and a date times a number is a plain
  // Double.
  const Variant d = Variant::FromDate(45000);
  // Integers widen instead of wrapping: 2147483647 + 1 becomes Int64, and a sum past Int64 becomes
  // a Double. div and mod round real operands first, so 7.5 div 2 is 8 div 2 = 4, and they cut
  // toward zero, so -7 div 2 is -3 with remainder -1. INT64_MIN div -1 doesn't fit Int64 and
  // raises. A product of finite values that overflows raises too, while an infinite operand gives
  // INF.
  RunTable({
      {Variant(2), "+", Variant(3), "Integer:5"},
      {Variant(2147483647), "+", Variant(1), "Int64:2147483648"},
      {Variant(-2147483647 - 1), "-", Variant(1), "Int64:-2147483649"},
      {Variant(INT64_MAX), "+", Variant(1), "Double:9.22337203685478E18"},
      {Variant(UINT64_MAX), "-", Variant(1), "UInt64:18446744073709551614"},
      {Variant(uint64_t(1)), "-", Variant(2), "Int64:-1"},
      {Variant(uint32_t(1)), "+", Variant(1), "Int64:2"},
      {Variant(int16_t(100)), "*", Variant(uint8_t(200)), "Integer:20000"},
      {Variant(int64_t(3037000500)), "*", Variant(int64_t(3037000500)),
       "Double:9.22337203700025E18"},
      {Variant(u"3"), "+", Variant(4), "Double:7"},
      {Variant(4), "+", Variant(u"3"), "Double:7"},
      {Variant(u"3"), "+", Variant(u"4"), "UnicodeString:34"},
      {Variant(u"10"), "-", Variant(u"4"), "Double:6"},
      {Variant(u"abc"), "+", Variant(4), "cast"},
      {Variant(u"a"), "-", Variant(u"b"), "cast"},
      {Variant(u"True"), "+", Variant(1), "Double:0"},
      {Variant::Null(), "+", Variant(1), "Null:"},
      {Variant(u"a"), "+", Variant::Null(), "Null:"},
      {Variant(), "+", Variant(1), "Integer:1"},
      {Variant(), "+", Variant(u"a"), "UnicodeString:a"},
      {Variant(), "+", Variant(), "Empty:"},
      {Variant(), "-", Variant(2.5), "Double:-2.5"},
      {Variant(true), "+", Variant(1), "Integer:0"},
      {Variant(true), "+", Variant(true), "Integer:-2"},
      {Variant(1.5), "+", Variant(1), "Double:2.5"},
      {Variant(0.1f), "+", Variant(0), "Double:0.100000001490116"},
      {Variant(Currency::FromRaw(15000)), "+", Variant(1), "Currency:2.5"},
      {Variant(Currency::FromRaw(15000)), "*", Variant(Currency::FromRaw(15000)), "Currency:2.25"},
      {Variant(Currency::FromRaw(15000)), "+", Variant(0.25), "Double:1.75"},
      {Variant(Currency::MaxValue()), "+", Variant(1), "fpoverflow"},
      {d, "+", Variant(1), "Date:03/16/2023"},
      {Variant(0.5), "+", d, "Date:03/15/2023 12:00:00"},
      {d, "-", Variant(1), "Date:03/14/2023"},
      {d, "-", Variant::FromDate(44999.5), "Double:0.5"},
      {d, "*", Variant(2), "Double:90000"},
      {Variant(7), "/", Variant(2), "Double:3.5"},
      {Variant(Currency::FromRaw(10000)), "/", Variant(Currency::FromRaw(40000)), "Double:0.25"},
      {Variant(1), "/", Variant(0), "zerodivide"},
      {Variant(0), "/", Variant(0.0), "fpinvalid"},
      {Variant(1E308), "*", Variant(10), "fpoverflow"},
      {Variant(HUGE_VAL), "*", Variant(10), "Double:INF"},
      {Variant::Null(), "/", Variant(0), "Null:"},
      {Variant(7), "div", Variant(2), "Integer:3"},
      {Variant(-7), "div", Variant(2), "Integer:-3"},
      {Variant(-7), "mod", Variant(2), "Integer:-1"},
      {Variant(int64_t(7)), "mod", Variant(4), "Int64:3"},
      {Variant(7.5), "div", Variant(2), "Int64:4"},
      {Variant(u"9"), "mod", Variant(u"4"), "Int64:1"},
      {Variant(1), "div", Variant(0), "divbyzero"},
      {Variant(1), "mod", Variant(), "divbyzero"},
      {Variant(INT64_MIN), "div", Variant(-1), "intoverflow"},
      {Variant(-2147483647 - 1), "div", Variant(-1), "Int64:2147483648"},
      {Variant::Null(), "div", Variant(1), "Null:"},
      {Variant::Array({1}), "+", Variant(1), "invalidop"},
      {Variant(handle.Handle()), "+", Variant(1), "invalidop"},
      {Variant(1), "*", Variant::Array({1}), "invalidop"},
  });
}

TEST(VariantArithmetic, Negation) {
  // The lowest Integer has no positive partner in 32 bits, so its negation is an Int64; the lowest
  // Int64 becomes a Double for the same reason. True is -1 and gives 1. A Single stays a Single.
  // Dates mirror around day 0, 12/30/1899, so day 1 becomes 12/29/1899.
  const struct {
    Variant v;
    const char* want;
  } cases[] = {
      {Variant(5), "Integer:-5"},
      {Variant(-2147483647 - 1), "Int64:2147483648"},
      {Variant(INT64_MIN), "Double:9.22337203685478E18"},
      {Variant(uint64_t(5)), "Int64:-5"},
      {Variant(true), "Integer:1"},
      {Variant(1.5), "Double:-1.5"},
      {Variant(1.5f), "Single:-1.5"},
      {Variant(u"2.5"), "Double:-2.5"},
      {Variant(Currency::FromRaw(1)), "Currency:-0.0001"},
      {Variant::FromDate(1), "Date:12/29/1899"},
      {Variant::Null(), "Null:"},
      {Variant(), "Empty:"},
      {Variant::Array({}), "invalidop"},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcome([&] { return Show(VarNeg(c.v, Inv())); }), c.want);
}

TEST(VariantLogic, Table) {
  // Null acts as unknown: False and Null is False because the other side can't change it, while
  // True and Null stays Null. The Integer 0 doesn't decide the matter this way, so Null and 0
  // gives Null.
  const Variant t(true), f(false), n = Variant::Null();
  // With an Integer operand the work is done on bits: True is -1, all bits set, so True and 1
  // gives Integer 1, and 12 and 10 gives 8. Text holding a number is taken as Int64. 1 shl 31
  // lands on the sign bit, and shr fills with zeros, so -1 shr 28 leaves the top four bits, 15.
  RunTable({
      {t, "and", n, "Null:"},
      {f, "and", n, "Boolean:False"},
      {n, "and", f, "Boolean:False"},
      {t, "or", n, "Boolean:True"},
      {n, "or", f, "Null:"},
      {n, "xor", t, "Null:"},
      {n, "and", n, "Null:"},
      {n, "and", Variant(0), "Null:"},
      {t, "and", f, "Boolean:False"},
      {t, "xor", f, "Boolean:True"},
      {Variant(u"True"), "and", t, "Boolean:True"},
      {Variant(), "or", t, "Boolean:True"},
      {Variant(12), "and", Variant(10), "Integer:8"},
      {Variant(12), "or", Variant(3), "Integer:15"},
      {Variant(5), "xor", Variant(1), "Integer:4"},
      {t, "and", Variant(1), "Integer:1"},
      {Variant(int64_t(0xF0F0F0F0F0)), "and", Variant(0xFF), "Int64:240"},
      {Variant(u"12"), "and", Variant(10), "Int64:8"},
      {Variant(1), "shl", Variant(4), "Integer:16"},
      {Variant(1), "shl", Variant(31), "Integer:-2147483648"},
      {Variant(int64_t(1)), "shl", Variant(40), "Int64:1099511627776"},
      {Variant(-1), "shr", Variant(28), "Integer:15"},
      {Variant(1), "shl", n, "Null:"},
      {Variant(1.5), "and", Variant::Array({}), "invalidop"},
  });
  // The operation flips a Boolean as a whole but an integer bit by bit: 0 gives -1 and 5 gives -6.
  // Empty is taken as Integer 0 here, and text that reads as a Boolean gives a Boolean.
  const struct {
    Variant v;
    const char* want;
  } nots[] = {
      {t, "Boolean:False"},
      {Variant(u"false"), "Boolean:True"},
      {Variant(0), "Integer:-1"},
      {Variant(int64_t(5)), "Int64:-6"},
      {n, "Null:"},
      {Variant(), "Integer:-1"},
      {Variant(uint64_t(0)), "UInt64:18446744073709551615"},
      {Variant(u"x"), "cast"},
  };
  for (const auto& c : nots) EXPECT_EQ(Outcome([&] { return Show(VarNot(c.v, Inv())); }), c.want);
}

const char* RelName(TVariantRelationship r) {
  switch (r) {
    case vrEqual:
      return "=";
    case vrLessThan:
      return "<";
    case vrGreaterThan:
      return ">";
    // Serves pairs that are unequal without an order, such as NaN with a number or Null with 1.
    default:
      return "<>";
  }
}

// Mixed kinds compare by value. The text "10" is above the number 9, though as texts "1" sorts
// before "9". INT64_MAX against 2^63 has to be exact: turned into a double it would round up to
// 2^63 and look equal. True is above False as a Boolean, but against the number 0 it counts as -1
// and is less.
TEST(VariantComparison, Table) {
  static Obj o1, o2;
  const ScopedObjectHandle h1(&o1), h2(&o2);
  // Beside a date, text has to be a whole valid date: February 30, a one-digit hour after an ISO
  // date and a trailing Z give cast. Two texts go by collation, where case breaks ties between
  // equal letters, giving a < A < b. Empty equals 0, False and empty text alike, yet differs from
  // Null.
  const struct {
    Variant a, b;
    const char* want;
  } rows[] = {
      {Variant(1), Variant(2), "<"},
      {Variant(2), Variant(2.0), "="},
      {Variant(INT64_MAX), Variant(9223372036854775807.0), "<"},  // the double is 2^63
      {Variant(UINT64_MAX), Variant(-1), ">"},
      {Variant(Currency::FromRaw(15000)), Variant(1.5), "="},
      {Variant(Currency::FromRaw(10001)), Variant(1), ">"},
      {Variant(Currency::FromRaw(-10000)), Variant(int64_t(-1)), "="},
      {Variant(0.1f), Variant(0.1), ">"},
      {Variant::FromDate(45000), Variant(45000), "="},
      {Variant(u"abc"), Variant(u"abd"), "<"},
      {Variant(u"a"), Variant(u"A"), "<"},
      {Variant(u"A"), Variant(u"b"), "<"},
      {Variant(u"abc"), Variant(u"abc"), "="},
      {Variant(u"Abc"), Variant(u"abc"), ">"},
      {Variant(u"10"), Variant(9), ">"},
      {Variant(9), Variant(u"10"), "<"},
      {Variant(u"abc"), Variant(1), "cast"},
      {Variant(u"true"), Variant(true), "="},
      {Variant(u"03/15/2023"), Variant::FromDate(45000), "="},
      {Variant::FromDate(45000.5), Variant(u"03/15/2023 12:00"), "="},
      {Variant::FromDate(45000), Variant(u"soon"), "cast"},
      // Dates as SQL, JSON and data files write them, whatever the settings.
      {Variant::FromDate(45000), Variant(u"2023-03-16"), "<"},
      {Variant(u"2023-03-15"), Variant::FromDate(45000), "="},
      {Variant::FromDate(45000.25), Variant(u"2023-03-15 06:00"), "="},
      {Variant::FromDate(45000.25), Variant(u"2023-03-15T06:00:01"), "<"},
      {Variant::FromDate(45000), Variant(u"2023-02-30"), "cast"},
      {Variant::FromDate(45000), Variant(u"2023-03-15 6:00"), "cast"},
      {Variant::FromDate(45000), Variant(u"2023-03-15 06:00:00Z"), "cast"},
      {Variant::Null(), Variant::Null(), "="},
      {Variant::Null(), Variant(1), "<>"},
      {Variant(), Variant::Null(), "<>"},
      {Variant(), Variant(), "="},
      {Variant(), Variant(0), "="},
      {Variant(), Variant(u""), "="},
      {Variant(), Variant(u"a"), "<"},
      {Variant(), Variant(false), "="},
      {Variant(), Variant(-1.5), ">"},
      {Variant(true), Variant(false), ">"},
      {Variant(true), Variant(-1), "="},
      {Variant(true), Variant(0), "<"},
      {Variant(std::nan("")), Variant(1), "<>"},
      {Variant(h1.Handle()), Variant(h1.Handle()), "="},
      {Variant(h1.Handle()), Variant(h2.Handle()), "<>"},
      {Variant(h1.Handle()), Variant(1), "<>"},
      {Variant::Array({1}), Variant(1), "invalidop"},
      {Variant::Array({1}), Variant::Null(), "<>"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Outcome([&] { return std::string(RelName(VarCompareValue(r.a, r.b, Inv()))); }),
              r.want)
        << Show(r.a) << " vs " << Show(r.b);
  }
}

TEST(VariantComparison, OrderingTestsWithNull) {
  const Variant n = Variant::Null(), one(1);
  // Null has no order against a value, so less and greater are both false here; a caller can't
  // conclude one from the denial of the other.
  EXPECT_FALSE(VarLess(n, one));
  EXPECT_FALSE(VarGreater(n, one));
  EXPECT_FALSE(VarLessEqual(one, n));
  // Null equals Null, and that equality alone makes this true.
  EXPECT_TRUE(VarLessEqual(n, n));
  EXPECT_TRUE(VarEquals(n, n));
  EXPECT_FALSE(VarEquals(n, one));
  EXPECT_TRUE(VarGreaterEqual(Variant(2), one));
  EXPECT_TRUE(VarLess(Variant(u"B"), Variant(u"c")));
  static Obj o;
  const ScopedObjectHandle h(&o);
  // VarCompareValue calls a handle equal to itself, but asking for an order raises even then.
  EXPECT_THROW(VarLess(Variant(h.Handle()), Variant(h.Handle())), EVariantInvalidOpError);
  // Collation is linguistic, not by code unit: "ё" sorts next to "е", before "ж".
  EXPECT_TRUE(VarLess(Variant(u"\u0451"), Variant(u"\u0436")));
  // Compared as String the same letters go by code unit, 0x0451 above 0x0436, the reverse of the
  // Variant order.
  EXPECT_TRUE(u"\u0451" > String(u"\u0436"));
}

TEST(VariantArrays, BoundsCopiesAndErrors) {
  Variant a = Variant::Array({1, u"two", 3.0}, 1);
  EXPECT_EQ(a.VarType(), varArray | varVariant);
  EXPECT_EQ(U8(VarTypeAsText(a.VarType())), "Array Variant");
  EXPECT_EQ(a.ArrayLowBound(), 1);
  EXPECT_EQ(a.ArrayHighBound(), 3);
  EXPECT_EQ(a.ArrayLength(), 3);
  EXPECT_EQ(U8(a.ArrayGet(2).AsString()), "two");
  Variant b = a;  // a value: changing the copy leaves the original alone
  b.ArrayPut(1, Variant(100));
  EXPECT_EQ(a.ArrayGet(1).AsInteger(), 1);
  EXPECT_EQ(b.ArrayGet(1).AsInteger(), 100);
  a.ArrayPut(3, Variant::Array({Variant(u"nested")}));
  EXPECT_EQ(U8(a.ArrayGet(3).ArrayGet(0).AsString()), "nested");
  EXPECT_EQ(b.ArrayGet(3).AsDouble(), 3.0);
  EXPECT_THROW(a.ArrayGet(0), EVariantBadIndexError);
  EXPECT_THROW(a.ArrayGet(4), EVariantBadIndexError);
  // This is the smallest int: less the low bound 1 it no longer fits 32 bits, and the check must
  // still report a bad index. It is written as a subtraction because 2147483648 alone doesn't fit
  // an int.
  EXPECT_THROW(b.ArrayPut(-2147483647 - 1, Variant()), EVariantBadIndexError);
  EXPECT_THROW(Variant(1).ArrayLength(), EVariantNotAnArrayError);
  const Variant empty = Variant::Array({});
  EXPECT_EQ(empty.ArrayLength(), 0);
  // The high bound is the low bound plus the length less one: 0 + 0 - 1.
  EXPECT_EQ(empty.ArrayHighBound(), -1);
  const Variant bytes = Variant::Array({uint8_t(1), uint8_t(2)}, 0, varByte);
  EXPECT_EQ(U8(VarTypeAsText(bytes.VarType())), "Array Byte");
  // Two elements starting at INT32_MAX would put the high bound past the int range, so creation
  // itself raises.
  EXPECT_THROW(Variant::Array({1, 2}, INT32_MAX), EVariantBadIndexError);
}

TEST(VariantValues, CopiesAndIdentity) {
  const Variant s(String(u"shared text"));
  const Variant t = s;
  EXPECT_EQ(&s.StringRef(), &t.StringRef());  // strings are shared, not copied
  Variant moved = t;
  Variant target = std::move(moved);
  EXPECT_TRUE(moved.IsEmpty());
  EXPECT_TRUE(Variant::Identical(target, s));
  EXPECT_TRUE(Variant::Identical(Variant(u""), Variant(String())));
  // Identical is stricter than comparison: types must match, the two zeros differ, and arrays with
  // equal elements differ when their low bounds do.
  EXPECT_FALSE(Variant::Identical(Variant(1), Variant(int64_t(1))));
  EXPECT_FALSE(Variant::Identical(Variant(0.0), Variant(-0.0)));
  EXPECT_TRUE(Variant::Identical(Variant::Array({1, u"x"}), Variant::Array({1, u"x"})));
  EXPECT_FALSE(Variant::Identical(Variant::Array({1}), Variant::Array({1}, 1)));
  Variant x = Variant(u"a");
  Variant& alias = x;
  x = alias;  // self-assignment keeps the value
  EXPECT_EQ(U8(x.AsString()), "a");
  // The kind follows the C++ type, not the size of the number: 1 becomes a Byte, a Word or a
  // UInt64 by its declared type. A single character becomes text.
  EXPECT_EQ(Variant(Char(u'Z')).VarType(), varUString);
  EXPECT_EQ(Variant(uint8_t(1)).VarType(), varByte);
  EXPECT_EQ(Variant(int8_t(1)).VarType(), varShortInt);
  EXPECT_EQ(Variant(uint16_t(1)).VarType(), varWord);
  EXPECT_EQ(Variant(int16_t(1)).VarType(), varSmallint);
  EXPECT_EQ(Variant(1u).VarType(), varLongWord);
  EXPECT_EQ(Variant(1).VarType(), varInteger);
  EXPECT_EQ(Variant(1LL).VarType(), varInt64);
  EXPECT_EQ(Variant(1ULL).VarType(), varUInt64);
  EXPECT_TRUE(Variant(1ULL).IsOrdinal());
  EXPECT_TRUE(Variant(1.5f).IsFloat());
  EXPECT_TRUE(Variant(Currency()).IsNumeric());
  // A date isn't numeric by this test, though it converts to a number and compares with one.
  EXPECT_FALSE(Variant::FromDate(1).IsNumeric());
}

TEST(VariantObjects, HandlesAreCheckedAndNeverReused) {
  Obj a, b;
  // The registry is shared by the whole process, so the test measures against this count rather
  // than zero.
  const size_t before = ObjectRegistry::Count();
  ObjectHandle ha = ObjectRegistry::Register(&a);
  EXPECT_FALSE(ha.IsNil());
  EXPECT_EQ(ObjectRegistry::Register(&a), ha);  // one object, one handle
  const ObjectHandle hb = ObjectRegistry::Register(&b);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(ObjectRegistry::Resolve<Obj>(ha), &a);
  EXPECT_EQ(ObjectRegistry::Resolve<int>(ha), nullptr);  // registered as another type
  const Variant v(ha);
  EXPECT_EQ(v.VarType(), varObject);
  EXPECT_EQ(U8(VarTypeAsText(v.VarType())), "Object");
  EXPECT_EQ(ObjectRegistry::Resolve<Obj>(v.AsObject()), &a);
  // One call is enough after two Register calls for the same object: registrations aren't counted.
  // The object itself lives on; just its handle ends.
  ObjectRegistry::Unregister(ha);
  EXPECT_FALSE(ObjectRegistry::IsAlive(ha));
  EXPECT_EQ(ObjectRegistry::Resolve<Obj>(v.AsObject()), nullptr);  // a stale value is harmless
  // The same address gets a new handle, so the old one held in v can't come to mean the new
  // registration.
  const ObjectHandle again = ObjectRegistry::Register(&a);
  EXPECT_NE(again, ha);
  ObjectRegistry::Unregister(again);
  ObjectRegistry::Unregister(hb);
  ObjectRegistry::Unregister(hb);  // twice is harmless
  // The object a was registered three times and b once; equal counts show that nothing is left
  // behind and that the second removal of hb took nothing else.
  EXPECT_EQ(ObjectRegistry::Count(), before);
  // A null object gets the nil handle and takes no place in the registry, as the last count
  // confirms.
  EXPECT_TRUE(ObjectRegistry::Register<Obj>(nullptr).IsNil());
  EXPECT_EQ(ObjectRegistry::Resolve<Obj>(ObjectHandle()), nullptr);
  {
    const ScopedObjectHandle scoped(&a);
    EXPECT_EQ(ObjectRegistry::Resolve<Obj>(scoped.Handle()), &a);
  }
  EXPECT_EQ(ObjectRegistry::Count(), before);
}

}  // namespace
