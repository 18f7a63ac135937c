// Date and time text with the classic run-time library semantics: FormatDateTime
// and its "yyyy-mm-dd hh:nn" pattern language, DateToStr / TimeToStr /
// DateTimeToStr, and the readers StrToDate / StrToTime / StrToDateTime. Every
// routine takes FormatSettings; the argument defaults to the process default.
//
// Errors: EConvertError "'%s' is not a valid date", "'%s' is not a valid time",
// "'%s' is not a valid date and time".
#pragma once

#include "core/base/datetime.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/format_settings.h"

namespace ht {

// FormatDateTime patterns (letters in any case unless noted):
//   c        ShortDateFormat, then a blank and LongTimeFormat unless the time is midnight
//   d dd     day; ddd / dddd short / long day name; ddddd ShortDateFormat; dddddd LongDateFormat
//   m mm     month (minutes right after an h / hh); mmm / mmmm short / long month name
//   yy yyyy  two- / four-digit year
//   h hh     hour (12-hour clock when an am/pm specifier follows before the next h)
//   n nn     minute;  s ss second;  z zzz millisecond
//   t tt     ShortTimeFormat / LongTimeFormat
//   am/pm a/p  the letters as written, first half before noon; ampm TimeAMString / TimePMString
//   /        DateSeparator;  :  TimeSeparator;  '...' "..."  literal text
// An empty pattern is "c". Values that are not finite or lie far outside the years
// 1..9999 raise EConvertError "'%s' is not a valid date and time".
String FormatDateTime(StringView pattern, TDateTime value,
                      const FormatSettings& fs = DefaultFormatSettings());
String DateToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());
String TimeToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());
String DateTimeToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());

// Dates are read as two or three numbers separated by DateSeparator in the order of
// ShortDateFormat (the first of y, m, d in it); a missing year is the current one;
// one- and two-digit years follow TwoDigitYearCenturyWindow. Times are
// hour[:min[:sec[.msec]]] with TimeSeparator and DecimalSeparator and an optional
// AM/PM marker (TimeAMString / TimePMString or "AM" / "PM") before or after.
bool TryStrToDate(StringView s, TDateTime& value,
                  const FormatSettings& fs = DefaultFormatSettings());
bool TryStrToTime(StringView s, TDateTime& value,
                  const FormatSettings& fs = DefaultFormatSettings());
bool TryStrToDateTime(StringView s, TDateTime& value,
                      const FormatSettings& fs = DefaultFormatSettings());
TDateTime StrToDate(StringView s, const FormatSettings& fs = DefaultFormatSettings());
TDateTime StrToTime(StringView s, const FormatSettings& fs = DefaultFormatSettings());
TDateTime StrToDateTime(StringView s, const FormatSettings& fs = DefaultFormatSettings());

}  // namespace ht
