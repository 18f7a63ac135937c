// Reading dates and times written to a mask.
#pragma once

#include "core/base/datetime.h"
#include "core/base/string.h"

namespace ht {

// The date-time value that s holds according to Mask.
//
// Mask elements: "d"/"dd" day, "m"/"mm" month number, "mmm" a month name of which
// three characters are read, "mmmm" a whole month name (English or Russian, any
// grammatical case), "MMM" a whole English month name, "yy"/"yyyy" year (a two-digit
// year above 59 is 19xx, otherwise 20xx; "yyyy" also reads a two-digit year when
// only two digits are there), "h"/"hh" hour, "nn" minute, "ss" second, "pm" the
// am/pm marker; any other mask character skips one character of s. A single "d",
// "m" or "h" reads one digit when the next character of s is not a digit.
//
// An empty s gives 0. An empty Mask is chosen from the length of s and its third
// character (dd.mm.yyyy, yyyy-mm-dd, mm/dd/yyyy, dd-mmm-yyyy and their forms with a
// time); a form not among them gives 0. The mask "cisco" reads the clock text of
// network devices ("*14:30:00.123 UTC Tue Mar 5 2024").
//
// Raises EConvertError "Date/time string 'S' does not match mask 'MASK'" when a
// field is not a number or out of range, and "Invalid argument to date encode" for
// an impossible date (30 February, year 0).
TDateTime StrToDateTimeMask(StringView s, StringView Mask);

}  // namespace ht
