// Currency: scaled 64-bit arithmetic, banker's rounding and text.
#include "core/base/currency.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/base/math_errors.h"

namespace {

using ht::Currency;

// Builds a value straight from its stored count of ten-thousandths, so C(15000) is 1.5. No double
// is involved, which keeps binary rounding out of the expected results.
Currency C(int64_t raw) {
  return Currency::FromRaw(raw);
}

TEST(Currency, FromDoubleRoundsHalvesToEven) {
  // The scaled value is rounded to a whole raw unit, with ties going to the even neighbour:
  // 0.00025 scales to 2.5 and gives 2, 0.00035 scales to 3.5 and gives 4.
  const struct {
    double v;
    int64_t raw;
  } cases[] = {
      {1.5, 15000},
      {0.00005, 0},
      {0.00025, 2},
      {-0.00025, -2},
      {0.00035, 4},
      {-2.5, -25000},
      {0.1, 1000},
      {0.12345, 1234},
      {0.12355, 1236},
      {0.00015, 1},                              // the double is just below 0.00015
      {922337203685477.0, 9223372036854769664},  // the product is rounded to a double first
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::FromDouble(c.v).Raw(), c.raw) << c.v;
  EXPECT_THROW(Currency::FromDouble(1E15), ht::EOverflow);
  EXPECT_THROW(Currency::FromDouble(-1E300), ht::EOverflow);
  EXPECT_THROW(Currency::FromDouble(std::nan("")), ht::EInvalidOp);
  EXPECT_THROW(Currency::FromDouble(HUGE_VAL), ht::EOverflow);
  Currency out;
  // 9.3e14 scales to 9.3e18, just above the 64-bit limit of about 9.22e18. The Try form reports
  // this by its result instead of throwing EOverflow.
  EXPECT_FALSE(Currency::TryFromDouble(9.3e14, out));
  EXPECT_EQ(C(15000).ToDouble(), 1.5);
  EXPECT_EQ(C(1).ToDouble(), 0.0001);
}

TEST(Currency, Arithmetic) {
  EXPECT_EQ(C(15000) + C(25000), C(40000));
  EXPECT_EQ(C(15000) - C(25000), C(-10000));
  EXPECT_EQ(-C(15000), C(-15000));
  // Multiplying two raw values scales twice, so the product is divided by 10000 again: 15000 *
  // 15000 / 10000 = 22500.
  EXPECT_EQ(C(15000) * C(15000), C(22500));  // 1.5 * 1.5 = 2.25
  EXPECT_EQ(C(1) * C(5000), C(0));           // 0.00005 -> 0 (even)
  EXPECT_EQ(C(3) * C(5000), C(2));           // 0.00015 -> 0.0002
  EXPECT_EQ(C(-3) * C(5000), C(-2));
  EXPECT_EQ(C(10000) / C(30000), C(3333));  // 1 / 3
  EXPECT_EQ(C(20000) / C(30000), C(6667));
  // Dividing by a plain integer needs no rescaling: 10000 / 8 = 1250. The int64_t casts select
  // this overload.
  EXPECT_EQ(C(10000) / int64_t(8), C(1250));
  EXPECT_EQ(C(1) / int64_t(2), C(0));
  EXPECT_EQ(C(3) / int64_t(2), C(2));
  EXPECT_EQ(C(25000) * int64_t(4), C(100000));
  EXPECT_EQ(Currency::FromInt(-7), C(-70000));
  EXPECT_EQ(C(25000).Round(), 2);
  EXPECT_EQ(C(35000).Round(), 4);
  EXPECT_EQ(C(-25000).Round(), -2);
  EXPECT_EQ(C(-25001).Round(), -3);
  EXPECT_EQ(C(-29999).Trunc(), -2);
  EXPECT_LT(C(-1), C(0));
  Currency a = C(10000);
  a += C(5000);
  a *= C(20000);
  EXPECT_EQ(a, C(30000));
}

TEST(Currency, OverflowAndDivisionByZero) {
  EXPECT_THROW(Currency::MaxValue() + C(1), ht::EOverflow);
  EXPECT_THROW(Currency::MinValue() - C(1), ht::EOverflow);
  // The negative range reaches one raw unit further than the positive one, so the lowest value has
  // no negation.
  EXPECT_THROW(-Currency::MinValue(), ht::EOverflow);
  EXPECT_THROW(Currency::MaxValue() * C(20000), ht::EOverflow);
  EXPECT_THROW(Currency::MaxValue() * int64_t(2), ht::EOverflow);
  EXPECT_THROW(C(1) / C(0), ht::EZeroDivide);
  EXPECT_THROW(C(1) / int64_t(0), ht::EZeroDivide);
  EXPECT_THROW(Currency::FromInt(INT64_MAX / 1000), ht::EOverflow);
  // The raw product is far beyond 64 bits, but after dividing by 10000 it fits again. Overflow
  // therefore has to be judged on the final result, not on the intermediate product.
  EXPECT_EQ(Currency::MaxValue() * C(10000), Currency::MaxValue());
}

TEST(Currency, InvariantText) {
  const struct {
    int64_t raw;
    const char* text;
  } cases[] = {{15000, "1.5"},
               {1000000, "100"},
               {-1, "-0.0001"},
               {0, "0"},
               {INT64_MAX, "922337203685477.5807"},
               {INT64_MIN, "-922337203685477.5808"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ht::StringToUtf8(C(c.raw).ToString()), c.text);
    Currency back;
    ASSERT_TRUE(Currency::TryParse(ht::Utf8ToString(c.text), back)) << c.text;
    EXPECT_EQ(back, C(c.raw));
  }
  // Text is rounded from its exact decimal digits, so "0.00015" is a true tie and gives 2, while
  // the double of the same spelling gives 1 above. Digits beyond the tie still count: 0.00005
  // rounds to 0, but 0.000050001 is over the half and gives 1.
  const struct {
    const char* text;
    int64_t raw;
  } parsed[] = {{" 12.34 ", 123400},
                {"+1", 10000},
                {"0.00005", 0},
                {"0.00015", 2},
                {"0.000150001", 2},
                {"0.000050001", 1},
                {"1.5e2", 1500000},
                {"15E-5", 2},
                {".5", 5000},
                {"-0", 0},
                {"000000000000000000000001", 10000}};
  for (const auto& c : parsed) {
    Currency v;
    ASSERT_TRUE(Currency::TryParse(ht::Utf8ToString(c.text), v)) << c.text;
    EXPECT_EQ(v.Raw(), c.raw) << c.text;
  }
  // 922337203685477.5808 is a single raw unit above the maximum, and "1e" has no exponent digits.
  // A comma is refused here because the default decimal separator is the point.
  for (const char* bad : {"", "abc", "1,5", "922337203685477.5808", "1e20", "1e", "1.2.3", "- 1"}) {
    Currency v;
    EXPECT_FALSE(Currency::TryParse(ht::Utf8ToString(bad), v)) << bad;
  }
  Currency v;
  EXPECT_TRUE(Currency::TryParse(u"1,5", v, u','));
  EXPECT_EQ(v, C(15000));
}

}  // namespace
