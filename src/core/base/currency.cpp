#include "core/base/currency.h"

#include <cmath>

#include "core/base/math_errors.h"

namespace ht {

namespace {

// Rounds n / d to the nearest integer, halves to even (d != 0).
__int128 DivRoundHalfEven(__int128 n, __int128 d) {
  __int128 q = n / d, r = n % d;
  if (r < 0) r = -r;
  const __int128 ad = d < 0 ? -d : d;
  const __int128 twice = r * 2;
  if (twice > ad || (twice == ad && (q % 2 != 0))) q += (n < 0) != (d < 0) ? -1 : 1;
  return q;
}

Currency Checked(__int128 v) {
  if (v < INT64_MIN || v > INT64_MAX) RaiseOverflow();
  return Currency::FromRaw(int64_t(v));
}

}  // namespace

Currency Currency::FromInt(int64_t v) {
  return Checked(__int128(v) * Scale);
}

bool Currency::TryFromDouble(double v, Currency& out) {
  if (!std::isfinite(v)) return false;
  const double scaled = std::nearbyint(v * double(Scale));
  // 2^63 is the first value that does not fit.
  if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) return false;
  out = FromRaw(int64_t(scaled));
  return true;
}

Currency Currency::FromDouble(double v) {
  if (std::isnan(v)) RaiseInvalidOp();
  Currency c;
  if (!TryFromDouble(v, c)) RaiseOverflow();
  return c;
}

int64_t Currency::Round() const {
  return int64_t(DivRoundHalfEven(units_, Scale));
}

String Currency::ToString() const {
  char buf[32];
  int p = 32;
  const bool neg = units_ < 0;
  uint64_t m = neg ? 0 - uint64_t(units_) : uint64_t(units_);
  uint64_t frac = m % Scale;
  m /= Scale;
  if (frac) {
    int digits = 4;
    while (frac % 10 == 0) {
      frac /= 10;
      --digits;
    }
    for (int i = 0; i < digits; ++i) {
      buf[--p] = char('0' + frac % 10);
      frac /= 10;
    }
    buf[--p] = '.';
  }
  do {
    buf[--p] = char('0' + m % 10);
    m /= 10;
  } while (m);
  if (neg) buf[--p] = '-';
  return AsciiToString(std::string_view(buf + p, size_t(32 - p)));
}

bool Currency::TryParse(StringView s, Currency& out, Char decimalSeparator) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] <= u' ') ++i;
  while (n > i && s[n - 1] <= u' ') --n;
  bool neg = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
  // Mantissa digits as an integer (leading zeros skipped, at most 40 significant
  // digits kept exactly; more integer digits are out of range anyway).
  __int128 mant = 0;
  int sig = 0, scale = 0;  // value = mant * 10^-scale
  bool any = false, point = false, sticky = false;
  int dropped = 0;  // integer digits that did not fit (value out of range)
  for (; i < n; ++i) {
    const Char c = s[i];
    if (c >= u'0' && c <= u'9') {
      any = true;
      if (sig < 36) {
        mant = mant * 10 + (c - u'0');
        if (mant) ++sig;
        if (point) ++scale;
      } else if (point) {
        if (c != u'0') sticky = true;
      } else {
        ++dropped;
      }
    } else if (c == decimalSeparator && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  int exp = 0;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) eneg = s[i++] == u'-';
    if (i >= n || s[i] < u'0' || s[i] > u'9') return false;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i)
      if (exp < 10000) exp = exp * 10 + (s[i] - u'0');
    if (eneg) exp = -exp;
  }
  if (i != n) return false;
  if (dropped) return false;
  // Value = mant * 10^(exp - scale); we need units = value * 10^4.
  int shift = exp - scale + 4;
  if (mant == 0) {
    out = FromRaw(0);
    return true;
  }
  if (shift >= 0) {
    if (shift > 20) return false;
    for (int k = 0; k < shift; ++k) {
      mant *= 10;
      if (mant > (__int128(1) << 64)) return false;
    }
  } else {
    if (-shift > 38) {
      out = FromRaw(0);
      return true;
    }
    __int128 d = 1;
    for (int k = 0; k < -shift; ++k) d *= 10;
    __int128 q = mant / d, r = mant % d;
    const __int128 twice = r * 2;
    if (twice > d || (twice == d && (sticky || q % 2 != 0))) ++q;
    mant = q;
  }
  if (neg) mant = -mant;
  if (mant < INT64_MIN || mant > INT64_MAX) return false;
  out = FromRaw(int64_t(mant));
  return true;
}

Currency Currency::operator-() const {
  return Checked(-__int128(units_));
}
Currency Currency::operator+(Currency o) const {
  return Checked(__int128(units_) + o.units_);
}
Currency Currency::operator-(Currency o) const {
  return Checked(__int128(units_) - o.units_);
}

Currency Currency::operator*(Currency o) const {
  return Checked(DivRoundHalfEven(__int128(units_) * o.units_, Scale));
}

Currency Currency::operator*(int64_t o) const {
  return Checked(__int128(units_) * o);
}

Currency Currency::operator/(Currency o) const {
  if (o.units_ == 0) RaiseZeroDivide();
  return Checked(DivRoundHalfEven(__int128(units_) * Scale, o.units_));
}

Currency Currency::operator/(int64_t o) const {
  if (o == 0) RaiseZeroDivide();
  return Checked(DivRoundHalfEven(units_, o));
}

void RaiseInvalidOp() {
  throw EInvalidOp(u"Invalid floating point operation");
}
void RaiseZeroDivide() {
  throw EZeroDivide(u"Floating point division by zero");
}
void RaiseOverflow() {
  throw EOverflow(u"Floating point overflow");
}
void RaiseDivByZero() {
  throw EDivByZero(u"Division by zero");
}
void RaiseIntOverflow() {
  throw EIntOverflow(u"Integer overflow");
}

}  // namespace ht
