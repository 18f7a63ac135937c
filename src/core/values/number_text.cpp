#include "core/values/number_text.h"

#include <cmath>

#include "core/base/math.h"
#include "core/values/float_format.h"

namespace ht {

namespace {

// Value rounded to the nearest integer, halves to even, when it fits 64 bits.
int64_t RoundChecked(double v) {
  const double r = std::nearbyint(v);
  // 2^63 is the first value that does not fit; NaN fails both tests.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) RaiseIntOverflow();
  return int64_t(r);
}

}  // namespace

String FloatToStrDigits(double Value, int32_t Digits) {
  if (Digits >= 19) RaiseIntOverflow();
  int64_t m = 1;
  for (int32_t i = 0; i < Digits; ++i) m *= 10;
  const int64_t r = RoundChecked(Value);
  if (std::fabs(Value - double(r)) * double(m) < 0.5) return IntToStr(r);
  const int64_t n = RoundChecked(Value * double(m));
  if (n % m == 0) return IntToStr(n / m);
  String s = IntToStr(n);
  const size_t sign = s[0] == u'-' ? 1 : 0;
  if (s.size() - sign < size_t(Digits)) s.insert(sign, size_t(Digits) - (s.size() - sign), u'0');
  s.insert(s.size() - size_t(Digits), 1, u'.');
  while (s.back() == u'0') s.pop_back();
  return s;
}

String FormatFloatInv(StringView Format, double Value) {
  static const FormatSettings settings = [] {
    FormatSettings fs = FormatSettings::Invariant();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u' ';
    return fs;
  }();
  return FormatFloat(Format, Value, settings);
}

}  // namespace ht
