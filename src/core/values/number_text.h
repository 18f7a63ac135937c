// Decimal text of numbers with "." as separator, whatever the user's locale.
#pragma once

#include <cstdint>

#include "core/base/math_errors.h"
#include "core/base/string.h"

namespace ht {

// Fixed-point text of Value with at most Digits decimals, halves to even, trailing
// zeros of the fraction dropped, no "0" before the point: (3.14159, 2) = "3.14",
// (0.05, 2) = ".05", (2.999, 2) = "3", (2.5, 0) = "2". Raises EIntOverflow when
// Digits is 19 or more or the scaled value does not fit 64 bits (also for NaN and
// infinities).
String FloatToStrDigits(double Value, int32_t Digits);

// FormatFloat of Value with "." as decimal separator and a space as thousands
// separator, whatever the process settings.
String FormatFloatInv(StringView Format, double Value);

}  // namespace ht
