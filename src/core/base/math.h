// Rounding and comparison with the original arithmetic.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace ht {

// x toward zero as an int64_t. NaN and values outside the int64_t range give
// INT64_MIN, the processor's "integer indefinite" (a plain cast would be undefined).
inline int64_t TruncToInt64(double x) {
  return x >= -9223372036854775808.0 && x < 9223372036854775808.0 ? int64_t(x) : INT64_MIN;
}

// Round to nearest, halves to even (the default rounding of the original).
// Out of range and NaN: INT64_MIN, as for all three roundings here.
inline int64_t RoundHalfEven(double x) {
  return TruncToInt64(std::nearbyint(x));
}

// Halves away from zero: truncation of x - 0.5 for negative x, of x + 0.5 otherwise.
inline int64_t RoundHalfAway(double x) {
  return x < 0 ? TruncToInt64(x - 0.5) : TruncToInt64(x + 0.5);
}

// Toward zero.
inline int64_t Trunc(double x) {
  return TruncToInt64(x);
}

// Equality within Epsilon; Epsilon 0 means a tolerance relative to the smaller
// magnitude (1E-12 for doubles, 1E-4 for singles), never below that resolution.
inline bool SameValueF(double a, double b, double Epsilon = 0) {
  constexpr double kResolution = 1E-12;
  if (Epsilon == 0)
    Epsilon = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * kResolution, kResolution);
  return a > b ? (a - b) <= Epsilon : (b - a) <= Epsilon;
}
inline bool SameValueF(float a, float b, float Epsilon = 0) {
  constexpr float kResolution = 1E-4f;
  if (Epsilon == 0)
    Epsilon = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * kResolution, kResolution);
  return a > b ? (a - b) <= Epsilon : (b - a) <= Epsilon;
}

// (a * b) / c with a 64-bit intermediate, rounded half away from zero; -1 when c
// is 0 or the result does not fit 32 bits.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = int64_t(a) * b;
  const bool neg = (p < 0) != (c < 0);
  const uint64_t up = p < 0 ? uint64_t(-p) : uint64_t(p);
  const uint64_t uc = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
  const uint64_t q = (up + uc / 2) / uc;
  if (q > uint64_t(INT32_MAX) + (neg ? 1 : 0)) return -1;
  return neg ? int32_t(-int64_t(q)) : int32_t(q);
}

}  // namespace ht
