// Number and date text with the classic run-time library semantics: Format,
// FloatToStr / FloatToStrF, FormatFloat, FormatDateTime, the string-to-value
// readers and the currency forms. Every routine takes FormatSettings; the
// argument defaults to the process default (core/format_settings.h).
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
// Errors: EConvertError with the classic messages
//   "Format '%s' invalid or incompatible with argument", "No argument for format '%s'",
//   "'%s' is not a valid floating point value", "'%s' is not a valid date",
//   "'%s' is not a valid time", "'%s' is not a valid date and time".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/exception.h"
#include "core/format_settings.h"
#include "core/string.h"

namespace ht {

class Variant;

// One argument of Format. It borrows strings: build the list in the call
// (Format(u"%s=%d", {name, 5})) and do not keep it beyond the strings it views.
struct TVarRec {
  enum Kind : uint8_t {
    vtInteger,   // int32_t
    vtBoolean,   // bool
    vtChar,      // one UTF-16 unit
    vtExtended,  // double
    vtString,    // UTF-16 text (borrowed)
    vtPointer,   // address, for %p
    vtCurrency,  // Currency
    vtInt64,     // int64_t
    vtUInt64,    // uint64_t
    vtVariant,   // a Variant (borrowed), converted as the specifier needs
  };
  Kind VType = vtInteger;
  union {
    int32_t VInteger = 0;
    bool VBoolean;
    Char VChar;
    double VExtended;
    const void* VPointer;
    const Variant* VVariant;
    int64_t VCurrency;  // raw scaled value
    int64_t VInt64;
    uint64_t VUInt64;
  };
  StringView VString;

  TVarRec(bool v) : VType(vtBoolean) { VBoolean = v; }
  TVarRec(Char v) : VType(vtChar) { VChar = v; }
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, Char> &&
           !std::is_same_v<T, char>) TVarRec(T v) {
    if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
      VType = vtInteger;
      VInteger = int32_t(v);
    } else if constexpr (!std::is_signed_v<T> && sizeof(T) < 4) {
      VType = vtInteger;
      VInteger = int32_t(v);
    } else if constexpr (std::is_signed_v<T> || sizeof(T) <= 4) {
      VType = vtInt64;
      VInt64 = int64_t(v);
    } else {
      VType = vtUInt64;
      VUInt64 = uint64_t(v);
    }
  }
  TVarRec(double v) : VType(vtExtended) { VExtended = v; }
  TVarRec(float v) : VType(vtExtended) { VExtended = v; }
  TVarRec(Currency v) : VType(vtCurrency) { VCurrency = v.Raw(); }
  TVarRec(StringView v) : VType(vtString), VString(v) {}
  TVarRec(const String& v) : VType(vtString), VString(v) {}
  TVarRec(const Char* v) : VType(vtString), VString(v ? StringView(v) : StringView()) {}
  TVarRec(const void* v) : VType(vtPointer) { VPointer = v; }
  TVarRec(const Variant& v) : VType(vtVariant) { VVariant = &v; }
  TVarRec(std::nullptr_t) : VType(vtPointer) { VPointer = nullptr; }
  TVarRec(const char*) = delete;  // UTF-8 bytes: convert to String first
};

// Format(fmt, args): "%" [index ":"] ["-"] [width] ["." precision] type, where
// index, width and precision may be "*" (taken from the next Integer argument),
// and type is one of (any case):
//   d  Integer / Int64 / UInt64 in decimal; precision = minimum digits
//   u  the same read as unsigned (Integer as 32 bits)
//   x  hexadecimal, upper case (Integer as 32 bits); precision = minimum digits
//   e  scientific, precision = significant digits (default 15), exponent of 3+ digits
//   f  fixed, precision = decimals (default 2)
//   g  general (shortest of fixed and scientific), precision = significant digits (15)
//   n  like f with thousands separators
//   m  money (CurrencyString, CurrencyFormat / NegCurrFormat), precision default CurrencyDecimals
//   s  string or character; precision = maximum length
//   p  pointer as 16 hexadecimal digits
// "%%" is a percent sign. Width pads with blanks on the left, or on the right with
// "-". An index sets the argument of this and the following specifiers.
// e, f, g, n, m take Extended and Currency arguments only; d, u, x integers only.
// A Variant argument is converted for the specifier: AsInt64 (AsUInt64 for a
// UInt64) for d, u, x; Currency stays Currency and anything else AsDouble for
// e, f, g, n, m; VarToStr for s (Null gives ""); p takes no Variant. Conversion
// failures raise the Variant's errors.
String Format(StringView fmt, std::span<const TVarRec> args,
              const FormatSettings& fs = DefaultFormatSettings());
String Format(StringView fmt, std::initializer_list<TVarRec> args,
              const FormatSettings& fs = DefaultFormatSettings());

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
