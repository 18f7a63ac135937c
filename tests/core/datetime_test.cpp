/*
 * Checks the date and time value, a double whose whole part counts days from 1899-12-30 and whose
 * fraction is the time of day. Encoding and decoding are tested against fixed values, at the edges
 * of the valid ranges, and against the C library over a long span of days.
 */
#include "core/base/datetime.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/base/exception.h"

namespace ht {
namespace {

TEST(DateTime, EncodeKnownDates) {
  struct Case {
    int y, m, d;
    double value;
  } cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 29, -1},   {1900, 1, 1, 2},        {1970, 1, 1, 25569},
      {2000, 2, 29, 36585},  {2026, 12, 17, 46373}, {1, 1, 1, -693593},    {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.value, y, m, d);
    // Packing year, month and day into one number, such as 20261217, lets a single comparison
    // cover the three fields and print them together.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.value;
  }
}

TEST(DateTime, InvalidArgumentsRaise) {
  struct Case {
    int y, m, d;
  } dates[] = {{2023, 2, 29}, {2000, 13, 1}, {2000, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {1900, 2, 29}, {2024, 4, 31}};
  for (const auto& c : dates) {
    try {
      EncodeDate(c.y, c.m, c.d);
      ADD_FAILURE() << c.y << "-" << c.m << "-" << c.d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
  }
  // Hour 24 is accepted solely as the exact end of the day, giving 1.0; one millisecond more is
  // refused.
  EXPECT_THROW(EncodeTime(24, 0, 0, 1), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  EXPECT_EQ(EncodeTime(24, 0, 0, 0), 1.0);
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateTime, NegativeValuesCountTheFractionForward) {
  int y, m, d, h, n, s, ms;
  // The whole part -1 selects 29 December 1899, and the fraction 0.25 then counts forward from
  // midnight to 06:00, despite the minus sign.
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST(DateTime, TimeRoundsToTheMillisecond) {
  int h, n, s, ms;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
  // 0.4 ms before midnight rounds to the next day
  int y, m, d;
  // Rounding has to carry into the date as well: 28 February becomes 29 February, since 2024 is a
  // leap year.
  DecodeDate(EncodeDate(2024, 2, 28) + (MSecsPerDay - 0.4) / MSecsPerDay, y, m, d);
  EXPECT_EQ(d, 29);
}

TEST(DateTime, DayOfWeekAndLeapYears) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 17)), 5);  // Thursday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 31)), 1);  // Sunday
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
}

TEST(DateTime, AgreesWithTheCLibraryOverFourCenturies) {
  // 80000 days are about 219 years on each side of 1970. The step of 37 shares no factor with 7,
  // so the samples pass through all weekdays.
  for (int64_t day = -80000; day < 80000; day += 37) {
    const std::time_t t = std::time_t(day) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    const TDateTime dt = UnixToDateTime(int64_t(t));
    int y, m, d;
    DecodeDate(dt, y, m, d);
    ASSERT_EQ(y * 10000 + m * 100 + d, (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday) << day;
    // The C library counts weekdays from Sunday as 0, DayOfWeek from Sunday as 1.
    ASSERT_EQ(DayOfWeek(dt), tm.tm_wday + 1);
    ASSERT_EQ(DateTimeToUnix(dt), int64_t(t));
  }
}

TEST(DateTime, NowIsLocalTime) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  int y, m, d;
  DecodeDate(Now(), y, m, d);
  EXPECT_EQ(y, tm.tm_year + 1900);
}

}  // namespace
}  // namespace ht
