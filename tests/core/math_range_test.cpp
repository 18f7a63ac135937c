// The roundings of doubles to int64_t outside the int64_t range and for NaN give
// INT64_MIN, the processor's answer, instead of undefined behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/math.h"

namespace ht {
namespace {

TEST(MathRange, OutOfRangeAndNaNGiveInt64Min) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double x : {std::nan(""), inf, -inf, 1E30, -1E30, 9223372036854775808.0, 1.33333e22}) {
    EXPECT_EQ(RoundHalfEven(x), INT64_MIN) << x;
    EXPECT_EQ(RoundHalfAway(x), INT64_MIN) << x;
    EXPECT_EQ(Trunc(x), INT64_MIN) << x;
  }
}

TEST(MathRange, ValuesInRangeAreUnchanged) {
  struct Case {
    double x;
    int64_t even, away, trunc;
  } cases[] = {
      {2.5, 2, 3, 2},
      {-2.5, -2, -3, -2},
      {3.5, 4, 4, 3},
      {-0.4, 0, 0, 0},
      {-9223372036854775808.0, INT64_MIN, INT64_MIN, INT64_MIN},
      {9223372036854774784.0, 9223372036854774784, 9223372036854774784, 9223372036854774784},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.x), c.even) << c.x;
    EXPECT_EQ(RoundHalfAway(c.x), c.away) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
}

}  // namespace
}  // namespace ht
