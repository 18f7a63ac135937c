#include "core/base/datetime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "core/base/exception.h"
#include "core/base/math.h"

namespace ht {

namespace {

constexpr int32_t kMonthDays[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

}  // namespace

bool IsLeapYear(int32_t Year) {
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int32_t DaysInAMonth(int32_t Year, int32_t Month) {
  if (Month < 1 || Month > 12) return 0;
  return kMonthDays[IsLeapYear(Year)][Month];
}

bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return false;
  const int32_t* table = kMonthDays[IsLeapYear(Year)];
  if (Day < 1 || Day > table[Month]) return false;
  for (int32_t m = 1; m < Month; ++m) Day += table[m];
  const int32_t i = Year - 1;
  Date = double(i * 365 + i / 4 - i / 100 + i / 400 + Day - DateDelta);
  return true;
}

bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, TDateTime& Time) {
  const bool valid = (Hour >= 0 && Hour < 24 && Min >= 0 && Min < 60 && Sec >= 0 && Sec < 60 &&
                      MSec >= 0 && MSec < 1000) ||
                     (Hour == 24 && Min == 0 && Sec == 0 && MSec == 0);
  if (!valid) return false;
  Time = double(Hour * 3600000 + Min * 60000 + Sec * 1000 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day) {
  TDateTime d;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError(u"Invalid argument to date encode");
  return d;
}

TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec) {
  TDateTime t;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError(u"Invalid argument to time encode");
  return t;
}

TDateTime EncodeDateTime(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Min,
                         int32_t Sec, int32_t MSec) {
  const TDateTime d = EncodeDate(Year, Month, Day);
  const TDateTime t = EncodeTime(Hour, Min, Sec, MSec);
  return d >= 0 ? d + t : d - t;
}

TTimeStamp DateTimeToTimeStamp(TDateTime DateTime) {
  const int64_t ms = RoundHalfEven(DateTime * MSecsPerDay);
  TTimeStamp ts;
  ts.Date = int32_t(DateDelta + ms / MSecsPerDay);
  ts.Time = int32_t((ms < 0 ? -ms : ms) % MSecsPerDay);
  return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp& ts) {
  const double days = double(ts.Date - DateDelta);
  const double frac = double(ts.Time) / MSecsPerDay;
  return days < 0 ? days - frac : days + frac;
}

bool DecodeDateFully(TDateTime DateTime, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& DOW) {
  constexpr int32_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  int32_t t = DateTimeToTimeStamp(DateTime).Date;
  if (t <= 0) {
    Year = Month = Day = DOW = 0;
    return false;
  }
  DOW = t % 7 + 1;
  --t;
  int32_t y = 1;
  while (t >= D400) {
    t -= D400;
    y += 400;
  }
  int32_t i = t / D100, d = t % D100;
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  i = d / D4;
  d %= D4;
  y += i * 4;
  i = d / D1;
  d %= D1;
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  const bool leap = IsLeapYear(y);
  const int32_t* table = kMonthDays[leap];
  int32_t m = 1;
  while (d >= table[m]) {
    d -= table[m];
    ++m;
  }
  Year = y;
  Month = m;
  Day = d + 1;
  return leap;
}

void DecodeDate(TDateTime DateTime, int32_t& Year, int32_t& Month, int32_t& Day) {
  int32_t dow;
  DecodeDateFully(DateTime, Year, Month, Day, dow);
}

void DecodeTime(TDateTime DateTime, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec) {
  int32_t t = DateTimeToTimeStamp(DateTime).Time;
  Hour = t / 3600000;
  t %= 3600000;
  Min = t / 60000;
  t %= 60000;
  Sec = t / 1000;
  MSec = t % 1000;
}

void DecodeDateTime(TDateTime DateTime, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour,
                    int32_t& Min, int32_t& Sec, int32_t& MSec) {
  DecodeDate(DateTime, Year, Month, Day);
  DecodeTime(DateTime, Hour, Min, Sec, MSec);
}

int32_t DayOfWeek(TDateTime DateTime) { return DateTimeToTimeStamp(DateTime).Date % 7 + 1; }

TDateTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = int32_t(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         EncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), ms < 0 ? 0 : ms);
}

TDateTime Date() { return std::floor(Now()); }

TDateTime Time() {
  const TDateTime n = Now();
  return n - std::floor(n);
}

TDateTime UnixToDateTime(int64_t seconds) {
  return double(seconds) / SecsPerDay + UnixDateDelta;
}

int64_t DateTimeToUnix(TDateTime dt) {
  return RoundHalfEven((dt - UnixDateDelta) * SecsPerDay);
}

}  // namespace ht
