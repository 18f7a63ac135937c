// Number text with the classic run-time library semantics: FloatToStr /
// FloatToStrF, FormatFloat and its "#,##0.00" pattern language, the
// string-to-number readers and the currency forms. Every routine takes
// FormatSettings; the argument defaults to the process default
// (core/values/format_settings.h).
//
// A double becomes text through its correctly rounded 18-digit decimal, which is
// then rounded half away from zero to the digits asked for: 15 significant digits
// for FloatToStr, FormatFloat and the "%f %n %m" conversions, the precision for
// FloatToStrF, and then the decimals a pattern asks for. So 0.1 + 0.2 is "0.3",
// FormatFloat("0.00", 2.675) is "2.68" (2.675 counts as 2.67500000000000),
// FormatFloat("0", -2.5) is "-3" and FloatToStrF(1234.5, ffExponent, 4, 2) is
// "1.235E+03". Currency values are exact and round half away the same way.
//
// NaN and infinities are written "NAN", "INF" and "-INF" by every float routine.
//
// Errors: EConvertError "'%s' is not a valid floating point value".
#pragma once

#include <cstdint>

#include "core/base/currency.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/format_settings.h"

namespace ht {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// FloatToStrF(ffGeneral, 15, 0): 1E15 -> "1E15", 0.1 -> "0.1", 1/3 -> "0.333333333333333",
// 0.00001 -> "1E-5", 123456789012345678 -> "1.23456789012346E17".
String FloatToStr(double value, const FormatSettings& fs = DefaultFormatSettings());
// Precision: significant digits (1..18). Digits: ffGeneral / ffExponent minimum
// exponent digits (0..4); ffFixed / ffNumber / ffCurrency decimals (0..18). Fixed
// forms of values with more than Precision integer digits are written as ffGeneral.
String FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                   const FormatSettings& fs = DefaultFormatSettings());

// The pattern language: up to three sections "positive;negative;zero" (an empty or
// missing section falls back to the first; the first section writes a minus sign
// for negative values). In a section: "0" digit (always written), "#" digit
// (written when significant), "." decimal separator (first one), "," thousands
// separators on, "E+" "E-" "e+" "e-" followed by up to four "0" scientific with a
// minimum exponent width ("+" shows the plus sign), '...' and "..." literal text,
// any other character literal. An empty pattern gives FloatToStr. Values of 1E18
// and above without a scientific section are written as FloatToStr does.
String FormatFloat(StringView pattern, double value,
                   const FormatSettings& fs = DefaultFormatSettings());
String FormatCurr(StringView pattern, Currency value,
                  const FormatSettings& fs = DefaultFormatSettings());

// Blanks around the number, optional sign, digits with DecimalSeparator, optional
// exponent; no thousands separators. "INF", "-INF" and "NAN" (any case) read as such.
bool TryStrToFloat(StringView s, double& value, const FormatSettings& fs = DefaultFormatSettings());
double StrToFloat(StringView s, const FormatSettings& fs = DefaultFormatSettings());

// CurrToStrF(ffGeneral, 0): "1.5", "100", "-0.0001".
String CurrToStr(Currency value, const FormatSettings& fs = DefaultFormatSettings());
String CurrToStrF(Currency value, TFloatFormat format, int digits,
                  const FormatSettings& fs = DefaultFormatSettings());
// As TryStrToFloat with exact decimals (rounded to four, halves to even);
// "'%s' is not a valid floating point value" on failure, as the original.
bool TryStrToCurr(StringView s, Currency& value,
                  const FormatSettings& fs = DefaultFormatSettings());
Currency StrToCurr(StringView s, const FormatSettings& fs = DefaultFormatSettings());

// The digit writers that Format and the date routines share with the routines
// above; not for use outside the values library.
namespace detail {

// Significant digits of FloatToStr and of the "%e %g" conversions by default.
inline constexpr int kFloatDigits = 15;

// v in decimal, zero-padded on the left to minDigits.
void AppendUInt(String& out, uint64_t v, int minDigits = 1);
// FloatToStrF's and CurrToStrF's text of the value, appended.
void FloatToText(String& out, double value, TFloatFormat format, int precision, int digits,
                 const FormatSettings& fs);
void CurrToText(String& out, Currency value, TFloatFormat format, int precision, int digits,
                const FormatSettings& fs);

}  // namespace detail

}  // namespace ht
