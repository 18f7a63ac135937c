/*
 * Converts doubles and Currency values to text and back. Both kinds are first turned into a
 * DecimalRec, a string of decimal digits with an exponent, and from there on rounding and layout
 * work on digits alone. FloatToTextDecimal lays the digits out in one of the fixed formats, while
 * FormatFloatImpl picks a pattern section, scans it, rounds to what it can show and then writes
 * it. NaN and infinities have no digits and must be handled before a double is converted. Reading
 * goes the other way: the text is normalized to plain ASCII and given to std::from_chars, except
 * that currency text goes to Currency::TryParse.
 */
#include "core/values/float_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/base/math.h"

namespace ht {

using detail::kFloatDigits;

namespace {

// ---------------------------------------------------------------------------
// Decimal digits of a number: value = 0.d1 d2 ... dn * 10^Exponent. Zero has no
// digits. Digits never end in '0' after Normalize.

struct DecimalRec {
  // 123.45 is held as digits 12345 with exponent 3, and 0.05 as digit 5 with exponent -1.
  int Exponent = 0;
  bool Negative = false;
  int Count = 0;
  // Only the first Count characters are set, and there is no terminating zero.
  char Digits[40];

  bool IsZero() const { return Count == 0; }
  // Positions outside the stored digits read as '0', which lets the writers pad on either side
  // without tests of their own.
  char At(int i) const { return i >= 0 && i < Count ? Digits[i] : '0'; }
  void Normalize() {
    while (Count > 0 && Digits[Count - 1] == '0') --Count;
    // Zero has one form, with no digits and exponent 0. Negative is left as it was, so writers
    // must test IsZero before they put a minus.
    if (Count == 0) Exponent = 0;
  }
};

// Digits of the first, correct rounding of a double.
constexpr int kDecimalDigits = 18;

// Keeps at most `keep` digits, rounding half away from zero on the digits.
void RoundDigits(DecimalRec& r, int keep);

// The finite double as its correctly rounded 18-digit decimal, then rounded half
// away from zero to `precision` significant digits (as the x87 BCD store and the
// digit rounding after it do).
DecimalRec DoubleToDecimal(double v, int precision) {
  // Rounding in two steps matters for values near a half. 1.005 is stored slightly low, as
  // 1.00499999999999989 at 18 digits; at precision 15 it becomes 1.005, so two decimals later give
  // 1.01, not 1.00.
  DecimalRec r;
  r.Negative = std::signbit(v);
  if (v == 0) return r;
  if (precision < 1) precision = 1;
  char buf[64];
  // The last byte of the buffer is kept free because to_chars writes no terminator, and the
  // parsing below stops on one.
  const auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v),
                                 std::chars_format::scientific, kDecimalDigits - 1);
  *res.ptr = 0;
  // "d.ddde+XX"
  const char* p = buf;
  r.Digits[r.Count++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') r.Digits[r.Count++] = *p++;
  }
  int e = 0;
  if (*p == 'e') {
    ++p;
    const bool neg = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    while (*p >= '0' && *p <= '9') e = e * 10 + (*p++ - '0');
    if (neg) e = -e;
  }
  // The text has one digit before the point while the record has none, hence one more: 1.5e+02
  // becomes 0.15 with exponent 3.
  r.Exponent = e + 1;
  r.Normalize();
  RoundDigits(r, precision);
  return r;
}

DecimalRec CurrencyToDecimal(Currency c) {
  DecimalRec r;
  int64_t raw = c.Raw();
  r.Negative = raw < 0;
  // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive counterpart
  // does not fit the signed type.
  uint64_t m = raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
  if (m == 0) return r;
  char tmp[24];
  int n = 0;
  while (m) {
    tmp[n++] = char('0' + m % 10);
    m /= 10;
  }
  // The digits were produced lowest first and are reversed here.
  for (int i = 0; i < n; ++i) r.Digits[i] = tmp[n - 1 - i];
  r.Count = n;
  // The raw integer counts ten-thousandths. 12.5 is raw 125000, six digits, so the exponent is 2
  // and the digits shrink to 125.
  r.Exponent = n - 4;
  r.Normalize();
  return r;
}

// Keeps at most `keep` digits, rounding half away from zero on the digits.
void RoundDigits(DecimalRec& r, int keep) {
  if (r.Count <= keep) return;
  // A negative count means the value is below a tenth of the last kept place, as with 0.004 at one
  // decimal, so it becomes zero. A count of 0 goes on, because the first digit may still round up:
  // 0.06 at one decimal gives 0.1.
  if (keep < 0) {
    r.Count = 0;
    r.Exponent = 0;
    return;
  }
  const bool up = r.Digits[keep] >= '5';
  r.Count = keep;
  if (up) {
    // Nines that carry are cut off, since missing digits read as zeros: 1.996 at three digits
    // becomes the single digit 2. If all of them carry, as in 9.96 at two digits, a lone 1 remains
    // and the exponent grows, giving 10.
    int i = keep - 1;
    while (i >= 0 && r.Digits[i] == '9') --i;
    if (i < 0) {
      r.Digits[0] = '1';
      r.Count = 1;
      ++r.Exponent;
    } else {
      ++r.Digits[i];
      r.Count = i + 1;
    }
  }
  r.Normalize();
}

// Rounds to `decimals` digits after the decimal point (half away from zero).
void RoundDecimals(DecimalRec& r, int decimals) {
  if (r.IsZero()) return;
  RoundDigits(r, r.Exponent + decimals);
}

void AppendUIntImpl(String& out, uint64_t v, int minDigits = 1) {
  char buf[24];
  int p = 24;
  // The body runs at least once, so 0 is written as "0" even with a minimum of 0 digits.
  do {
    buf[--p] = char('0' + v % 10);
    v /= 10;
  } while (v);
  for (int n = 24 - p; n < minDigits; ++n) out += u'0';
  for (; p < 24; ++p) out += Char(buf[p]);
}

// Integer digits of r (at least "0") with optional thousands separators.
void AppendIntegerPart(String& out, const DecimalRec& r, Char thousands) {
  if (r.Exponent <= 0) {
    out += u'0';
    return;
  }
  for (int i = 0; i < r.Exponent; ++i) {
    out += Char(r.At(i));
    // Digits still to come before the point: in 1234567 a separator follows where 6 and 3 are
    // left, giving 1,234,567.
    const int left = r.Exponent - 1 - i;
    if (thousands && left > 0 && left % 3 == 0) out += thousands;
  }
}

void AppendFraction(String& out, const DecimalRec& r, int decimals, Char sep) {
  if (decimals <= 0) return;
  out += sep;
  // For 0.05 the exponent is -1, so the first position asked for lies before the digits and reads
  // as '0', then comes the 5.
  for (int i = 0; i < decimals; ++i) out += Char(r.At(r.Exponent + i));
}

bool AppendSpecial(String& out, double v) {
  if (std::isnan(v)) {
    out += u"NAN";
    return true;
  }
  if (std::isinf(v)) {
    out += v < 0 ? u"-INF" : u"INF";
    return true;
  }
  return false;
}

// General form of r (already rounded to `precision` digits, normalized).
void FormatGeneral(String& out, const DecimalRec& r, int precision, int expDigits,
                   const FormatSettings& fs) {
  if (r.IsZero()) {
    out += u'0';
    return;
  }
  if (r.Negative) out += u'-';
  // 0.0001 has exponent -3 and is written out, while 0.00001 has -4 and becomes "1E-5". On the
  // large side, a number with more integer digits than the precision uses the E form.
  if (r.Exponent > precision || r.Exponent < -3) {
    out += Char(r.Digits[0]);
    if (r.Count > 1) {
      out += fs.DecimalSeparator;
      for (int i = 1; i < r.Count; ++i) out += Char(r.Digits[i]);
    }
    out += u'E';
    // The E form has one digit before the point, the record none. A positive exponent gets no plus
    // sign here, unlike in FormatExponent.
    int e = r.Exponent - 1;
    if (e < 0) {
      out += u'-';
      e = -e;
    }
    AppendUIntImpl(out, uint64_t(e), expDigits);
    return;
  }
  if (r.Exponent <= 0) {
    out += u'0';
    out += fs.DecimalSeparator;
    // 0.00123 has exponent -2, so two zeros go between the separator and the digits.
    for (int i = r.Exponent; i < 0; ++i) out += u'0';
    for (int i = 0; i < r.Count; ++i) out += Char(r.Digits[i]);
    return;
  }
  // Digits 12 with exponent 4 are filled up with zeros to 1200.
  for (int i = 0; i < r.Exponent; ++i) out += Char(r.At(i));
  if (r.Count > r.Exponent) {
    out += fs.DecimalSeparator;
    for (int i = r.Exponent; i < r.Count; ++i) out += Char(r.Digits[i]);
  }
}

void FormatExponent(String& out, const DecimalRec& r, int precision, int expDigits,
                    const FormatSettings& fs) {
  if (r.Negative && !r.IsZero()) out += u'-';
  out += Char(r.At(0));
  // Here the mantissa is padded to the full precision: 1.5 at precision 4 is written as 1.500.
  if (precision > 1) {
    out += fs.DecimalSeparator;
    for (int i = 1; i < precision; ++i) out += Char(r.At(i));
  }
  out += u'E';
  int e = r.IsZero() ? 0 : r.Exponent - 1;
  out += e < 0 ? u'-' : u'+';
  if (e < 0) e = -e;
  AppendUIntImpl(out, uint64_t(e), expDigits);
}

void FormatCurrencyLayout(String& out, const String& number, bool negative,
                          const FormatSettings& fs) {
  const String& c = fs.CurrencyString;
  // The number arrives without a sign; the negative layouts place the minus or the parentheses
  // themselves. Format numbers not listed use the default layout, which also serves 0.
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1:
        out += number + c;
        return;
      case 2:
        out += c + u' ' + number;
        return;
      case 3:
        out += number + u' ' + c;
        return;
      default:
        out += c + number;
        return;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1:
      out += u'-' + c + number;
      return;
    case 2:
      out += c + u'-' + number;
      return;
    case 3:
      out += c + number + u'-';
      return;
    case 4:
      out += u'(' + number + c + u')';
      return;
    case 5:
      out += u'-' + number + c;
      return;
    case 6:
      out += number + u'-' + c;
      return;
    case 7:
      out += number + c + u'-';
      return;
    case 8:
      out += u'-' + number + u' ' + c;
      return;
    case 9:
      out += u'-' + c + u' ' + number;
      return;
    case 10:
      out += number + u' ' + c + u'-';
      return;
    case 11:
      out += c + u' ' + number + u'-';
      return;
    case 12:
      out += c + u' ' + u'-' + number;
      return;
    case 13:
      out += number + u'-' + u' ' + c;
      return;
    case 14:
      out += u'(' + c + u' ' + number + u')';
      return;
    case 15:
      out += u'(' + number + u' ' + c + u')';
      return;
    default:
      out += u'(' + c + number + u')';
      return;
  }
}

// Fixed, number and currency forms of r (r not yet rounded to decimals).
void FormatFixedFamily(String& out, DecimalRec r, TFloatFormat format, int decimals,
                       const FormatSettings& fs) {
  // Works on its own copy, because the caller's record is const and must keep its digits.
  RoundDecimals(r, decimals);
  // Tested after rounding, so -0.004 with two decimals is "0.00" without a minus.
  const bool negative = r.Negative && !r.IsZero();
  String number;
  AppendIntegerPart(number, r, format == ffFixed ? Char(0) : fs.ThousandSeparator);
  AppendFraction(number, r, decimals, fs.DecimalSeparator);
  if (format == ffCurrency) {
    FormatCurrencyLayout(out, number, negative, fs);
    return;
  }
  if (negative) out += u'-';
  out += number;
}

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

void FloatToTextDecimal(String& out, const DecimalRec& full, bool isCurrency, double value,
                        TFloatFormat format, int precision, int digits, const FormatSettings& fs) {
  // `full` holds the value at `precision` digits for doubles, exactly for currency.
  switch (format) {
    case ffExponent: {
      DecimalRec r = full;
      // Currency arrives exact and is cut to the precision here; doubles were already rounded when
      // converted.
      if (isCurrency) RoundDigits(r, precision);
      FormatExponent(out, r, precision, Clamp(digits, 0, 4), fs);
      return;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency:
      // Digits past the precision are unknown for a double, so a plain form would show made-up
      // zeros. 123456 at precision 5 falls back to 1.2346E5.
      if (!isCurrency && full.Exponent > precision) {
        FormatGeneral(out, full, precision, 0, fs);
        return;
      }
      FormatFixedFamily(out, full, format, Clamp(digits, 0, 18), fs);
      return;
    case ffGeneral:
    default: {
      DecimalRec r = full;
      if (isCurrency) RoundDigits(r, precision);
      FormatGeneral(out, r, precision, Clamp(digits, 0, 4), fs);
      (void)value;
      return;
    }
  }
}

void FloatToTextImpl(String& out, double value, TFloatFormat format, int precision, int digits,
                     const FormatSettings& fs) {
  // Must come before the conversion, whose parser expects digits in the to_chars result.
  if (AppendSpecial(out, value)) return;
  // The conversion yields 18 digits, so a higher precision could add nothing.
  precision = Clamp(precision, 1, 18);
  FloatToTextDecimal(out, DoubleToDecimal(value, precision), false, value, format, precision,
                     digits, fs);
}

void CurrToTextImpl(String& out, Currency value, TFloatFormat format, int precision, int digits,
                    const FormatSettings& fs) {
  FloatToTextDecimal(out, CurrencyToDecimal(value), true, 0, format, precision, digits, fs);
}

// ---------------------------------------------------------------------------
// FormatFloat

struct Section {
  // A view into the caller's pattern, which must outlive the section. "#,##0.00" scans to
  // DigitCount 6, DecimalIndex 4, FirstDigit 1 and LastDigit 2.
  StringView text;
  int DigitCount = 0;     // digit placeholders of the mantissa
  int DecimalIndex = -1;  // placeholders before the decimal point
  int FirstDigit = 0;     // integer digits always written
  int LastDigit = 0;      // decimals always written
  bool ThousandSep = false;
  bool Scientific = false;
};

// Splits a pattern at ";" outside quotes.
int SplitSections(StringView pattern, StringView (&sections)[3]) {
  int n = 0;
  size_t start = 0;
  Char quote = 0;
  // Goes one step past the end so that the last section is closed by the same code. An empty
  // pattern therefore yields one empty section.
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size()) {
      const Char c = pattern[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == u'\'' || c == u'"') {
        quote = c;
        continue;
      }
      if (c != u';') continue;
    }
    if (n < 3) sections[n++] = pattern.substr(start, i - start);
    start = i + 1;
    // Text after a third ";" is ignored.
    if (n == 3) break;
  }
  return n;
}

bool IsExponentMarker(StringView s, size_t i) {
  // Without a sign after it, an E is ordinary text.
  return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() &&
         (s[i + 1] == u'+' || s[i + 1] == u'-');
}

Section ScanSection(StringView text) {
  Section s;
  s.text = text;
  int firstZero = 32767, lastZero = 0;
  bool inExponent = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == u'\'' || c == u'"') {
      // Quoted characters must not count as placeholders. ApplySection skips quotes by the same
      // rule, which keeps its placeholder numbers in step with these counts.
      const size_t close = text.find(c, i + 1);
      i = close == StringView::npos ? text.size() : close;
      continue;
    }
    if (inExponent) continue;
    switch (c) {
      case u'0':
      case u'#':
        if (c == u'0') {
          // Remembers the leftmost and rightmost '0'; every place between them and the point is
          // mandatory, even where the pattern has '#'.
          if (s.DigitCount < firstZero) firstZero = s.DigitCount;
          lastZero = s.DigitCount + 1;
        }
        ++s.DigitCount;
        break;
      case u'.':
        if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
        break;
      case u',':
        // Where the comma stands before the point does not matter; one is enough to group by
        // thousands.
        if (s.DecimalIndex < 0) s.ThousandSep = true;
        break;
      default:
        if (IsExponentMarker(text, i)) {
          s.Scientific = true;
          inExponent = true;  // the rest of the section is the exponent and literals
        }
        break;
    }
  }
  // Without a point, all placeholders belong to the integer part.
  if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
  s.FirstDigit = firstZero == 32767 ? 0 : s.DecimalIndex - firstZero;
  if (s.FirstDigit < 0) s.FirstDigit = 0;
  // In "0.0#" the last '0' ends at place 2 and the point is at 1, so one decimal is mandatory and
  // the second is optional.
  s.LastDigit = lastZero - s.DecimalIndex;
  if (s.LastDigit < 0) s.LastDigit = 0;
  return s;
}

// Writes one section for r (already rounded as the section needs).
void ApplySection(String& out, const Section& sec, const DecimalRec& r, bool writeMinus,
                  const FormatSettings& fs) {
  // Integer and fraction digit strings.
  std::string intDigits, fracDigits;
  int exponent = 0;
  if (sec.Scientific) {
    const int total = sec.DigitCount > 0 ? sec.DigitCount : 1;
    for (int i = 0; i < sec.DecimalIndex; ++i) intDigits += r.At(i);
    for (int i = sec.DecimalIndex; i < total; ++i) fracDigits += r.At(i);
    // The mantissa takes as many integer digits as the pattern has places. 1234 in "00.0E+0"
    // splits into 12 and 3, and the exponent 4 - 2 leaves 2: 12.3E+2.
    exponent = r.IsZero() ? 0 : r.Exponent - sec.DecimalIndex;
    // Leading zeros beyond the mandatory ones go (only a zero value has them).
    while (int(intDigits.size()) > sec.FirstDigit && !intDigits.empty() && intDigits[0] == '0')
      intDigits.erase(0, 1);
  } else {
    // A value below 1 gives no integer digits; the padding to FirstDigit below then decides
    // between "0.5" for "0.0" and ".5" for "#.0".
    for (int i = 0; i < r.Exponent; ++i) intDigits += r.At(i);
    const int decimals = sec.DigitCount - sec.DecimalIndex;
    for (int i = 0; i < decimals; ++i) fracDigits += r.At(r.Exponent + i);
  }
  while (int(intDigits.size()) < sec.FirstDigit) intDigits.insert(0, 1, '0');
  while (int(fracDigits.size()) > sec.LastDigit && fracDigits.back() == '0') fracDigits.pop_back();

  // The minus goes before everything in the section, literal text included.
  if (writeMinus) out += u'-';
  const int intLen = int(intDigits.size());
  const Char thousands = sec.ThousandSep ? fs.ThousandSeparator : Char(0);
  auto putIntDigit = [&](int j) {
    out += Char(intDigits[size_t(j)]);
    const int left = intLen - 1 - j;
    if (thousands && left > 0 && left % 3 == 0) out += thousands;
  };
  bool intWritten = false;
  auto flushInteger = [&] {
    // Serves patterns such as ".00" that have no integer placeholder: 12.5 still gets its 12 in
    // front of the point. The flag keeps digits already placed from being written twice.
    if (intWritten) return;
    intWritten = true;
    for (int j = 0; j < intLen; ++j) putIntDigit(j);
  };

  const StringView text = sec.text;
  int placeholder = 0;
  bool pointSeen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == u'\'' || c == u'"') {
      const size_t close = text.find(c, i + 1);
      const size_t end = close == StringView::npos ? text.size() : close;
      out.append(text.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    if (sec.Scientific && IsExponentMarker(text, i)) {
      flushInteger();
      out += c;
      const bool plus = text[i + 1] == u'+';
      i += 2;
      int zeros = 0;
      // The zeros set the minimum exponent width, up to 4: 1234 in "0.00E+00" gives 1.23E+03.
      while (i < text.size() && text[i] == u'0') {
        ++zeros;
        ++i;
      }
      // Steps back because the literal loop below begins by advancing.
      --i;
      if (zeros > 4) zeros = 4;
      // A negative exponent shows its sign with "E-" as well as "E+"; only "E+" adds a plus.
      if (exponent < 0)
        out += u'-';
      else if (plus)
        out += u'+';
      AppendUIntImpl(out, uint64_t(exponent < 0 ? -exponent : exponent), zeros);
      // The rest of the section is literal text.
      for (++i; i < text.size(); ++i) {
        const Char d = text[i];
        if (d == u'\'' || d == u'"') {
          const size_t close = text.find(d, i + 1);
          const size_t end = close == StringView::npos ? text.size() : close;
          out.append(text.substr(i + 1, end - i - 1));
          i = end;
        } else {
          out += d;
        }
      }
      break;
    }
    switch (c) {
      case u'0':
      case u'#': {
        if (placeholder < sec.DecimalIndex) {
          // Aligns the digits to the right of the integer places. With four places and the value
          // 12, k is -2 and -1 for the first two, which write nothing, then 0 and 1.
          const int k = placeholder - (sec.DecimalIndex - intLen);
          if (placeholder == 0) {
            intWritten = true;
            // The first place also takes the digits that have no place of their own: 1234 in "0"
            // has k = 3 here and writes all four.
            for (int j = 0; j <= k; ++j) putIntDigit(j);
          } else if (k >= 0) {
            putIntDigit(k);
          }
        } else {
          flushInteger();
          const size_t f = size_t(placeholder - sec.DecimalIndex);
          // Optional zeros were removed from the end earlier, so their places write nothing.
          if (f < fracDigits.size()) out += Char(fracDigits[f]);
        }
        ++placeholder;
        break;
      }
      case u'.':
        if (!pointSeen) {
          pointSeen = true;
          flushInteger();
          // With "0.##" the value 5 has no decimals left and is written without a separator.
          if (!fracDigits.empty()) out += fs.DecimalSeparator;
        }
        break;
      case u',':
        break;
      default:
        out += c;
        break;
    }
  }
  flushInteger();
}

String FormatFloatImpl(StringView pattern, const DecimalRec& base, double value, bool isCurrency,
                       const FormatSettings& fs) {
  String out;
  StringView sections[3];
  const int n = SplitSections(pattern, sections);
  // Sections are in the order positive, negative, zero. A missing or empty one falls back to the
  // first, so with "0.00" alone all three kinds share it.
  int index = base.IsZero() ? 2 : base.Negative ? 1 : 0;
  if (index >= n || sections[index].empty()) index = 0;
  if (n == 0 || sections[index].empty()) {
    if (isCurrency) {
      // 19 digits cover the largest raw currency value, so nothing is rounded away.
      FormatGeneral(out, base, 19, 0, fs);
    } else {
      FloatToTextImpl(out, value, ffGeneral, kFloatDigits, 0, fs);
    }
    return out;
  }
  const Section sec = ScanSection(sections[index]);
  DecimalRec r = base;
  // Rounding has to happen before ApplySection, which only picks digits and never rounds.
  if (sec.Scientific) {
    RoundDigits(r, sec.DigitCount > 0 ? sec.DigitCount : 1);
  } else {
    // A double of 10^18 or more ignores the pattern and is written in general form.
    if (!isCurrency && r.Exponent > 18) {
      FloatToTextImpl(out, value, ffGeneral, kFloatDigits, 0, fs);
      return out;
    }
    RoundDecimals(r, sec.DigitCount - sec.DecimalIndex);
  }
  // A negative section supplies its own sign, as in "0.00;(0.00)" where -5 gives (5.00). Only the
  // first section gets a minus, and not when the value rounded to zero.
  const bool writeMinus = index == 0 && base.Negative && !r.IsZero();
  ApplySection(out, sec, r, writeMinus, fs);
  return out;
}

}  // namespace

namespace detail {

// Makes the local digit writer reachable from other sources; the date formatter uses it for its
// numbers.
void AppendUInt(String& out, uint64_t v, int minDigits) {
  AppendUIntImpl(out, v, minDigits);
}

void FloatToText(String& out, double value, TFloatFormat format, int precision, int digits,
                 const FormatSettings& fs) {
  FloatToTextImpl(out, value, format, precision, digits, fs);
}

void CurrToText(String& out, Currency value, TFloatFormat format, int precision, int digits,
                const FormatSettings& fs) {
  CurrToTextImpl(out, value, format, precision, digits, fs);
}

}  // namespace detail

String FloatToStr(double value, const FormatSettings& fs) {
  String out;
  FloatToTextImpl(out, value, ffGeneral, kFloatDigits, 0, fs);
  return out;
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                   const FormatSettings& fs) {
  String out;
  FloatToTextImpl(out, value, format, precision, digits, fs);
  return out;
}

String FormatFloat(StringView pattern, double value, const FormatSettings& fs) {
  // FormatFloatImpl needs digits, so NaN and infinities leave here and ignore the pattern.
  if (std::isnan(value) || std::isinf(value)) {
    String out;
    AppendSpecial(out, value);
    return out;
  }
  return FormatFloatImpl(pattern, DoubleToDecimal(value, kFloatDigits), value, false, fs);
}

String FormatCurr(StringView pattern, Currency value, const FormatSettings& fs) {
  return FormatFloatImpl(pattern, CurrencyToDecimal(value), 0, true, fs);
}

String CurrToStr(Currency value, const FormatSettings& fs) {
  String out;
  CurrToTextImpl(out, value, ffGeneral, 19, 0, fs);
  return out;
}

String CurrToStrF(Currency value, TFloatFormat format, int digits, const FormatSettings& fs) {
  String out;
  CurrToTextImpl(out, value, format, 19, digits, fs);
  return out;
}

namespace {

// Normalizes a number text into ASCII for from_chars: sign, digits, ".", exponent.
// Returns false when the text is not a number of that shape.
bool NormalizeNumber(StringView s, Char decimalSeparator, std::string& out, bool& special,
                     double& specialValue) {
  // Trims control characters as well as blanks at both ends; text with nothing else is refused.
  size_t i = 0, n = s.size();
  while (i < n && s[i] <= u' ') ++i;
  while (n > i && s[n - 1] <= u' ') --n;
  special = false;
  if (i >= n) return false;
  out.clear();
  {
    const StringView t = s.substr(i, n - i);
    auto same = [&](StringView w) { return SameTextAscii(t, w); };
    if (same(u"NAN")) {
      special = true;
      specialValue = std::nan("");
      return true;
    }
    if (same(u"INF") || same(u"+INF")) {
      special = true;
      specialValue = HUGE_VAL;
      return true;
    }
    if (same(u"-INF")) {
      special = true;
      specialValue = -HUGE_VAL;
      return true;
    }
  }
  if (s[i] == u'+' || s[i] == u'-') {
    // A plus is dropped because from_chars does not accept one in front of a number.
    if (s[i] == u'-') out += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < n; ++i) {
    const Char c = s[i];
    if (c >= u'0' && c <= u'9') {
      out += char(c);
      digits = true;
    } else if (c == decimalSeparator && !point) {
      // from_chars knows only '.', whatever separator the settings use.
      out += '.';
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is needed, before or after the point: "5." and ".5" pass, "-" and "." do
  // not.
  if (!digits) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    out += 'e';
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) out += char(s[i++]);
    // "1e" is refused here, since an exponent needs a digit.
    if (i >= n || s[i] < u'0' || s[i] > u'9') return false;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') out += char(s[i++]);
  }
  // Anything left over fails the text, thousands separators included.
  return i == n;
}

[[noreturn]] void InvalidFloat(StringView s) {
  String msg = u"'";
  msg += s;
  msg += u"' is not a valid floating point value";
  throw EConvertError(msg);
}

}  // namespace

bool TryStrToFloat(StringView s, double& value, const FormatSettings& fs) {
  std::string a;
  bool special;
  double sv;
  if (!NormalizeNumber(s, fs.DecimalSeparator, a, special, sv)) return false;
  if (special) {
    value = sv;
    return true;
  }
  double v = 0;
  const auto res = std::from_chars(a.data(), a.data() + a.size(), v);
  if (res.ptr != a.data() + a.size()) return false;
  // from_chars uses this one code for both directions and leaves v unchanged, so the sign of the
  // exponent has to tell them apart: "1e-400" gives 0 and "1e400" fails.
  if (res.ec == std::errc::result_out_of_range) {
    // Too small: zero with its sign; too large: not a value.
    const size_t e = a.find('e');
    if (e == std::string::npos || a[e + 1] != '-') return false;
    v = a[0] == '-' ? -0.0 : 0.0;
  } else if (res.ec != std::errc()) {
    return false;
  }
  value = v;
  return true;
}

double StrToFloat(StringView s, const FormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) InvalidFloat(s);
  return v;
}

bool TryStrToCurr(StringView s, Currency& value, const FormatSettings& fs) {
  // Currency text is parsed directly and does not pass through a double on the way.
  return Currency::TryParse(s, value, fs.DecimalSeparator);
}

Currency StrToCurr(StringView s, const FormatSettings& fs) {
  Currency c;
  // InvalidFloat throws, so the value returned below was set by a successful parse.
  if (!TryStrToCurr(s, c, fs)) InvalidFloat(s);
  return c;
}

}  // namespace ht
