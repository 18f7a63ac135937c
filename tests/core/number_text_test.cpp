/*
 * Checks number-to-text conversion against literal strings. The digits tests cover rounding,
 * dropped zeros and the overflow exception. The last test replaces the default format settings and
 * must restore them for whatever runs later.
 */
#include "core/values/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/values/format.h"
#include "core/values/format_settings.h"

namespace ht {
namespace {

TEST(FloatToStrDigits, FixedPointWithBankersRounding) {
  // Ties need values exact in binary: 0.125 scales to 12.5 and goes to the even 12, 0.375 to 37.5
  // and goes to 38.
  struct Case {
    double v;
    // A negative count does not round to tens or hundreds: 7.25 with -2 gives 7.
    int digits;
    const char16_t* out;
  } cases[] = {
      {2.5, 0, u"2"},
      {3.5, 0, u"4"},
      {0.125, 2, u".12"},
      {0.375, 2, u".38"},
      {2.999, 2, u"3"},
      {3.14159, 2, u"3.14"},
      {0.05, 2, u".05"},
      {-0.05, 2, u"-.05"},
      {-3.14159, 3, u"-3.142"},
      {10, 2, u"10"},
      {1.10, 2, u"1.1"},
      {-0.001, 2, u"0"},
      {123456.789, 1, u"123456.8"},
      {0.000123, 6, u".000123"},
      {1e15, 5, u"1000000000000000"},
      {7.25, -2, u"7"},
      {1.5, 18, u"1.5"},
      {0.1, 17, u".1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrDigits(c.v, c.digits), c.out) << c.v << " " << c.digits;
}

TEST(FloatToStrDigits, OverflowRaises) {
  // 18 digits still work for 1.5; one more scales it to 1.5e19, past a signed 64-bit integer.
  EXPECT_THROW(FloatToStrDigits(1.5, 19), EIntOverflow);
  EXPECT_THROW(FloatToStrDigits(1e300, 2), EIntOverflow);
  EXPECT_THROW(FloatToStrDigits(NAN, 2), EIntOverflow);
  EXPECT_THROW(FloatToStrDigits(12345.5, 17), EIntOverflow);  // the scaled value does not fit
  try {
    FloatToStrDigits(1, 20);
  } catch (const EIntOverflow& e) {
    EXPECT_EQ(e.Message(), u"Integer overflow");
  }
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(FormatFloatInv, PointAndSpaceWhateverTheSettings) {
  FormatSettings fs = FormatSettings::Invariant();
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  const FormatSettings saved = DefaultFormatSettings();
  SetDefaultFormatSettings(fs);
  EXPECT_EQ(FormatFloatInv(u"#,##0.00", 1234567.891), u"1 234 567.89");
  EXPECT_EQ(FormatFloatInv(u"0.##", 2.5), u"2.5");
  // EXPECT failures do not leave the test, so this restore still runs after a mismatch.
  SetDefaultFormatSettings(saved);
}

}  // namespace
}  // namespace ht
