// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day.
//
// Encoding and decoding follow the original arithmetic exactly, negative values
// included (-1.25 is 1899-12-29 06:00: the fraction counts forward whatever the sign).
#pragma once

#include <cstdint>

namespace ht {

using TDateTime = double;

inline constexpr int32_t HoursPerDay = 24;
inline constexpr int32_t MinsPerDay = 24 * 60;
inline constexpr int32_t SecsPerDay = 24 * 60 * 60;
inline constexpr int32_t MSecsPerDay = SecsPerDay * 1000;
// Days from 0001-01-01 (day 1) to 1899-12-30.
inline constexpr int32_t DateDelta = 693594;
// Days between 1899-12-30 and 1970-01-01.
inline constexpr int32_t UnixDateDelta = 25569;

struct TTimeStamp {
  int32_t Time;  // milliseconds since midnight
  int32_t Date;  // one plus the number of days since 0001-01-01
};

bool IsLeapYear(int32_t Year);
int32_t DaysInAMonth(int32_t Year, int32_t Month);

// Raise EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(int32_t Year, int32_t Month, int32_t Day);
TDateTime EncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec);
bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, TDateTime& Date);
bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, TDateTime& Time);
TDateTime EncodeDateTime(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Min,
                         int32_t Sec, int32_t MSec);

TTimeStamp DateTimeToTimeStamp(TDateTime DateTime);
TDateTime TimeStampToDateTime(const TTimeStamp& ts);

// Year, Month and Day are 0 for dates before 0001-01-01. DecodeDateFully also gives
// the day of week (1 = Sunday) and returns whether the year is a leap year.
bool DecodeDateFully(TDateTime DateTime, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& DOW);
void DecodeDate(TDateTime DateTime, int32_t& Year, int32_t& Month, int32_t& Day);
void DecodeTime(TDateTime DateTime, int32_t& Hour, int32_t& Min, int32_t& Sec, int32_t& MSec);
void DecodeDateTime(TDateTime DateTime, int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour,
                    int32_t& Min, int32_t& Sec, int32_t& MSec);
// 1 = Sunday ... 7 = Saturday.
int32_t DayOfWeek(TDateTime DateTime);

// Local wall-clock time (localtime_r), to the millisecond.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Seconds since 1970-01-01 UTC <-> TDateTime (no time-zone shift).
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime dt);

}  // namespace ht
