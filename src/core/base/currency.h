// Currency: a fixed-point number with four decimals, held as a 64-bit integer
// scaled by 10,000 (so 1.5 is stored as 15000).
//
// Range: -922337203685477.5808 .. 922337203685477.5807. Results outside it raise
// EOverflow ("Floating point overflow"); NaN raises EInvalidOp.
//
// Rounding is to the nearest unit of 0.0001, halves to even (banker's rounding),
// both when a double is converted (FromDouble) and when a product or quotient has
// more than four decimals. Additions and subtractions are exact.
//
// Text: ToString / TryParse are the invariant forms ("." as decimal separator);
// the settings-driven CurrToStr / StrToCurr live in core/values/format.h.
#pragma once

#include <compare>
#include <cstdint>

#include "core/base/string.h"

namespace ht {

class Currency {
 public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  // The value whose scaled representation is units (FromRaw(15000) == 1.5).
  static constexpr Currency FromRaw(int64_t units) {
    Currency c;
    c.units_ = units;
    return c;
  }
  static Currency FromInt(int64_t v);
  // Nearest currency value, halves to even; EInvalidOp for NaN, EOverflow out of range.
  static Currency FromDouble(double v);
  static bool TryFromDouble(double v, Currency& out);

  static constexpr Currency MinValue() { return FromRaw(INT64_MIN); }
  static constexpr Currency MaxValue() { return FromRaw(INT64_MAX); }

  constexpr int64_t Raw() const { return units_; }
  // Correctly rounded quotient units / 10000.
  double ToDouble() const { return double(units_) / double(Scale); }
  // Whole part toward zero, and rounding to an integer with halves to even.
  constexpr int64_t Trunc() const { return units_ / Scale; }
  int64_t Round() const;

  // Invariant text: "-12.5", "0.0001", "100" (no trailing zeros, "." separator).
  String ToString() const;
  // Invariant parse: optional blanks, sign, digits with an optional decimal
  // separator, optional exponent (E[+-]n), blanks. More than four decimals are
  // rounded halves to even. False for anything else or out of range.
  static bool TryParse(StringView s, Currency& out, Char decimalSeparator = u'.');

  Currency operator-() const;
  Currency operator+(Currency o) const;
  Currency operator-(Currency o) const;
  // Exact product / quotient rounded to four decimals, halves to even.
  Currency operator*(Currency o) const;
  Currency operator*(int64_t o) const;
  // Division by zero raises EZeroDivide.
  Currency operator/(Currency o) const;
  Currency operator/(int64_t o) const;
  Currency& operator+=(Currency o) { return *this = *this + o; }
  Currency& operator-=(Currency o) { return *this = *this - o; }
  Currency& operator*=(Currency o) { return *this = *this * o; }
  Currency& operator/=(Currency o) { return *this = *this / o; }

  friend constexpr bool operator==(Currency a, Currency b) = default;
  friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) = default;

 private:
  int64_t units_ = 0;
};

}  // namespace ht
