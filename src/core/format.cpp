/*
 * Turns numbers, currency amounts and dates into text and back, taking separators, names and
 * layouts from the FormatSettings passed in. Number output goes through one decimal record: a
 * double or currency value becomes digits and an exponent, is rounded on those digits, and is then
 * laid out by the general, exponent, fixed or pattern writers. Format parses its specifiers and
 * hands numeric arguments to the same writers. Date output walks a pattern letter by letter, with
 * settings able to pull in further patterns, while date input moves a small scanner over the text.
 * The throwing parsers wrap Try versions that report failure by returning false.
 */
#include "core/format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "core/math.h"
#include "core/variant.h"

namespace ht {

namespace {

// ---------------------------------------------------------------------------
// Decimal digits of a number: value = 0.d1 d2 ... dn * 10^Exponent. Zero has no
// digits. Digits never end in '0' after Normalize.

struct DecimalRec {
  // Position of the decimal point relative to the first digit: 123.45 is digits 12345 with
  // Exponent 3, and 0.05 is digit 5 with Exponent -1.
  int Exponent = 0;
  // Stays set when the value is zero or rounds to zero, so writers test IsZero before they write a
  // minus.
  bool Negative = false;
  int Count = 0;
  // Not zero-terminated; Count is the length. A double fills 18 places and a currency amount at
  // most 19.
  char Digits[40];

  bool IsZero() const { return Count == 0; }
  // Places outside the stored digits read as '0', on both sides. Writers can therefore ask for any
  // integer or decimal place: 1200 is stored as 12, and its last two digits come from here.
  char At(int i) const { return i >= 0 && i < Count ? Digits[i] : '0'; }
  void Normalize() {
    while (Count > 0 && Digits[Count - 1] == '0') --Count;
    // A value rounded away to nothing gets the same form as a true zero.
    if (Count == 0) Exponent = 0;
  }
};

// Significant digits used for doubles when the caller gives no precision, and for the fixed,
// number and currency specifiers of Format.
constexpr int kFloatDigits = 15;
// Digits of the first, correct rounding of a double.
constexpr int kDecimalDigits = 18;

// Keeps at most `keep` digits, rounding half away from zero on the digits.
void RoundDigits(DecimalRec& r, int keep);

// The finite double as its correctly rounded 18-digit decimal, then rounded half
// away from zero to `precision` significant digits (as the x87 BCD store and the
// digit rounding after it do).
DecimalRec DoubleToDecimal(double v, int precision) {
  // Needs a finite value; callers deal with NAN and infinities through AppendSpecial first.
  DecimalRec r;
  r.Negative = std::signbit(v);
  if (v == 0) return r;
  if (precision < 1) precision = 1;
  char buf[64];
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
  // The text has one digit before its point and the record has none, hence the plus one: 1234.5 is
  // 1.2345e+03 in buf and 0.12345 * 10^4 here.
  r.Exponent = e + 1;
  r.Normalize();
  // This second rounding hides binary noise. The double nearest 1.005 lies slightly below it, but
  // at 15 digits it becomes 1005 again, so a later rounding to two decimals gives 1.01.
  RoundDigits(r, precision);
  return r;
}

// Exact, without rounding. Raw() counts ten-thousandths: 12.5 is raw 125000, whose six digits give
// Exponent 2, and Normalize shortens them to 125.
DecimalRec CurrencyToDecimal(Currency c) {
  DecimalRec r;
  int64_t raw = c.Raw();
  r.Negative = raw < 0;
  // Negated as unsigned, because the lowest 64-bit value has no positive signed counterpart.
  uint64_t m = raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
  if (m == 0) return r;
  char tmp[24];
  int n = 0;
  while (m) {
    // Digits come out lowest first and are turned round by the loop below.
    tmp[n++] = char('0' + m % 10);
    m /= 10;
  }
  for (int i = 0; i < n; ++i) r.Digits[i] = tmp[n - 1 - i];
  r.Count = n;
  r.Exponent = n - 4;
  r.Normalize();
  return r;
}

// Keeps at most `keep` digits, rounding half away from zero on the digits.
void RoundDigits(DecimalRec& r, int keep) {
  if (r.Count <= keep) return;
  // The rounding place lies more than one place above the first digit, so the value is less than a
  // tenth of a unit there and becomes zero: 0.09 to no decimals has keep -1. A keep of 0 goes on,
  // as the first digit can still round up: 0.6 becomes 1.
  if (keep < 0) {
    r.Count = 0;
    r.Exponent = 0;
    return;
  }
  const bool up = r.Digits[keep] >= '5';
  r.Count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && r.Digits[i] == '9') --i;
    // Nothing but nines, or no digits kept: the carry makes a new leading 1 one place higher. 9.99
    // to one decimal keeps "99", turns into digit 1 with Exponent 2, and so is 10.
    if (i < 0) {
      r.Digits[0] = '1';
      r.Count = 1;
      ++r.Exponent;
    } else {
      ++r.Digits[i];
      // The nines after the raised digit would become zeros, so they are dropped: 1.299 to two
      // decimals goes from 129 to 13, which is 1.3.
      r.Count = i + 1;
    }
  }
  r.Normalize();
}

// Rounds to `decimals` digits after the decimal point (half away from zero).
void RoundDecimals(DecimalRec& r, int decimals) {
  if (r.IsZero()) return;
  // The integer digits count towards the digits kept: 12.345 to two decimals keeps 2 + 2 = 4
  // digits and gives 12.35.
  RoundDigits(r, r.Exponent + decimals);
}

// minDigits pads with zeros on the left and does not cut; a value of 0 still gives one digit, even
// with minDigits 0.
void AppendUInt(String& out, uint64_t v, int minDigits = 1) {
  char buf[24];
  int p = 24;
  do {
    buf[--p] = char('0' + v % 10);
    v /= 10;
  } while (v);
  for (int n = 24 - p; n < minDigits; ++n) out += u'0';
  for (; p < 24; ++p) out += Char(buf[p]);
}

// Integer digits of r (at least "0") with optional thousands separators.
void AppendIntegerPart(String& out, const DecimalRec& r, Char thousands) {
  // A value below 1 has no integer digits of its own. A thousands character of 0 turns grouping
  // off.
  if (r.Exponent <= 0) {
    out += u'0';
    return;
  }
  for (int i = 0; i < r.Exponent; ++i) {
    out += Char(r.At(i));
    // Digits still to come. In 1234567 six are left after the 1 and three after the 4, so
    // separators follow those two; none follows the last digit.
    const int left = r.Exponent - 1 - i;
    if (thousands && left > 0 && left % 3 == 0) out += thousands;
  }
}

void AppendFraction(String& out, const DecimalRec& r, int decimals, Char sep) {
  if (decimals <= 0) return;
  out += sep;
  // With a negative Exponent the first indexes are negative and read as '0': 0.05 with two
  // decimals reads At(-1) and At(0), giving "05".
  for (int i = 0; i < decimals; ++i) out += Char(r.At(r.Exponent + i));
}

// Returns true when it has written the complete text, in which case the caller must not go on to
// extract digits.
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
  // Comes before the sign, so a negative zero is written as "0".
  if (r.IsZero()) {
    out += u'0';
    return;
  }
  if (r.Negative) out += u'-';
  // Exponent form is for values with more integer digits than the precision, or below 0.0001.
  // 0.0001 has Exponent -3 and stays plain; 0.00001 has -4 and becomes "1E-5".
  if (r.Exponent > precision || r.Exponent < -3) {
    out += Char(r.Digits[0]);
    if (r.Count > 1) {
      out += fs.DecimalSeparator;
      for (int i = 1; i < r.Count; ++i) out += Char(r.Digits[i]);
    }
    out += u'E';
    int e = r.Exponent - 1;
    if (e < 0) {
      out += u'-';
      e = -e;
    }
    AppendUInt(out, uint64_t(e), expDigits);
    return;
  }
  if (r.Exponent <= 0) {
    out += u'0';
    out += fs.DecimalSeparator;
    // Zeros between the point and the first digit: three of them for 0.0001.
    for (int i = r.Exponent; i < 0; ++i) out += u'0';
    for (int i = 0; i < r.Count; ++i) out += Char(r.Digits[i]);
    return;
  }
  // Uses At because trailing integer zeros are not stored, while the decimals below are read
  // straight from Digits.
  for (int i = 0; i < r.Exponent; ++i) out += Char(r.At(i));
  if (r.Count > r.Exponent) {
    out += fs.DecimalSeparator;
    for (int i = r.Exponent; i < r.Count; ++i) out += Char(r.Digits[i]);
  }
}

// Writes exactly `precision` mantissa digits, padded with zeros, and an exponent sign in both
// directions: 1234.5 at 15 digits with three exponent digits is "1.23450000000000E+003".
void FormatExponent(String& out, const DecimalRec& r, int precision, int expDigits,
                    const FormatSettings& fs) {
  if (r.Negative && !r.IsZero()) out += u'-';
  out += Char(r.At(0));
  if (precision > 1) {
    out += fs.DecimalSeparator;
    for (int i = 1; i < precision; ++i) out += Char(r.At(i));
  }
  out += u'E';
  // Zero has no first digit to scale by, so its exponent is written as 0 and not as -1.
  int e = r.IsZero() ? 0 : r.Exponent - 1;
  out += e < 0 ? u'-' : u'+';
  if (e < 0) e = -e;
  AppendUInt(out, uint64_t(e), expDigits);
}

// number comes without a sign; the layout decides where the minus or the parentheses go. With "$"
// and "1.50", NegCurrFormat 8 gives "-1.50 $" and 14 gives "($ 1.50)". Values without a case of
// their own use the default layout.
void FormatCurrencyLayout(String& out, const String& number, bool negative,
                          const FormatSettings& fs) {
  const String& c = fs.CurrencyString;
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
  // r is a copy, so the caller's digits keep their full precision.
  RoundDecimals(r, decimals);
  // Tested after rounding: -0.001 with two decimals is "0.00", without a minus.
  const bool negative = r.Negative && !r.IsZero();
  String number;
  // The fixed form is the one without thousands separators; number and currency share the rest.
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
      // Currency arrives with all its digits and is cut here. Doubles were already rounded to the
      // precision when their digits were made.
      if (isCurrency) RoundDigits(r, precision);
      FormatExponent(out, r, precision, Clamp(digits, 0, 4), fs);
      return;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency:
      // A double with more integer digits than the precision would need invented digits, so it
      // falls back to the general form: 1e15 at precision 15 is "1E15". Currency is exact and
      // skips this test.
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
      // In the general and exponent forms digits is the least number of exponent digits, not a
      // count of decimals.
      FormatGeneral(out, r, precision, Clamp(digits, 0, 4), fs);
      (void)value;
      return;
    }
  }
}

void FloatToTextImpl(String& out, double value, TFloatFormat format, int precision, int digits,
                     const FormatSettings& fs) {
  if (AppendSpecial(out, value)) return;
  // DoubleToDecimal makes 18 digits, so a higher precision would have nothing behind it.
  precision = Clamp(precision, 1, 18);
  FloatToTextDecimal(out, DoubleToDecimal(value, precision), false, value, format, precision,
                     digits, fs);
}

void CurrToTextImpl(String& out, Currency value, TFloatFormat format, int precision, int digits,
                    const FormatSettings& fs) {
  // The precision is not clamped here: callers pass 19 to keep each digit a 64-bit amount can
  // have.
  FloatToTextDecimal(out, CurrencyToDecimal(value), true, 0, format, precision, digits, fs);
}

// ---------------------------------------------------------------------------
// FormatFloat

struct Section {
  // A view into the caller's pattern, which has to outlive the Section.
  StringView text;
  int DigitCount = 0;     // digit placeholders of the mantissa
  // Equal to DigitCount after ScanSection when the section has no point.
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
  // Runs one step past the end so that the last section is stored by the same code as one ended by
  // ";". An empty pattern therefore yields one empty section.
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size()) {
      const Char c = pattern[i];
      if (quote) {
        // Only the same kind of quote closes a literal, so "it's" in double quotes stays in one
        // piece. An unclosed quote keeps the rest in the current section.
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
  // Without a sign after it an "E" is plain text, so a section such as 0 EUR does not turn
  // scientific.
  return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() &&
         (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// Counts placeholders before anything is written, as rounding and padding depend on the totals.
// For #,##0.00# there are 7 placeholders, 4 of them before the point; zeros stand at places 3 to
// 5, so FirstDigit is 4 - 3 = 1 and LastDigit is 6 - 4 = 2.
Section ScanSection(StringView text) {
  Section s;
  s.text = text;
  int firstZero = 32767, lastZero = 0;
  bool inExponent = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == u'\'' || c == u'"') {
      const size_t close = text.find(c, i + 1);
      // Placeholders inside quotes are text and are not counted; an unclosed quote ends the scan.
      i = close == StringView::npos ? text.size() : close;
      continue;
    }
    // Zeros after the exponent marker set the exponent's width and must not count as mantissa
    // digits.
    if (inExponent) continue;
    switch (c) {
      case u'0':
      case u'#':
        if (c == u'0') {
          if (s.DigitCount < firstZero) firstZero = s.DigitCount;
          lastZero = s.DigitCount + 1;
        }
        ++s.DigitCount;
        break;
      case u'.':
        if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
        break;
      case u',':
        // A comma anywhere before the point switches grouping on; its place in the pattern does
        // not matter.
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
  if (s.DecimalIndex < 0) s.DecimalIndex = s.DigitCount;
  s.FirstDigit = firstZero == 32767 ? 0 : s.DecimalIndex - firstZero;
  // Negative when the first zero stands beyond the first decimal place, as in #.#0.
  if (s.FirstDigit < 0) s.FirstDigit = 0;
  s.LastDigit = lastZero - s.DecimalIndex;
  // Negative when the last zero stands further left in the integer part, as in 0#.#.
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
    // The mantissa takes DecimalIndex digits before the point and the exponent makes up for them.
    // With 0.00E+00, 1234.5 is rounded to 123 and split into "1" and "23"; the exponent is 4 - 1 =
    // 3, giving "1.23E+03".
    exponent = r.IsZero() ? 0 : r.Exponent - sec.DecimalIndex;
    // Leading zeros beyond the mandatory ones go (only a zero value has them).
    while (int(intDigits.size()) > sec.FirstDigit && !intDigits.empty() && intDigits[0] == '0')
      intDigits.erase(0, 1);
  } else {
    // Adds nothing for a value below 1, so # before the point leaves the integer part empty; zeros
    // in the pattern pad it below.
    for (int i = 0; i < r.Exponent; ++i) intDigits += r.At(i);
    const int decimals = sec.DigitCount - sec.DecimalIndex;
    for (int i = 0; i < decimals; ++i) fracDigits += r.At(r.Exponent + i);
  }
  while (int(intDigits.size()) < sec.FirstDigit) intDigits.insert(0, 1, '0');
  while (int(fracDigits.size()) > sec.LastDigit && fracDigits.back() == '0') fracDigits.pop_back();

  if (writeMinus) out += u'-';
  const int intLen = int(intDigits.size());
  const Char thousands = sec.ThousandSep ? fs.ThousandSeparator : Char(0);
  // Grouping counts from the right over the padded digits: 12 in the pattern 0,000 is held as
  // "0012" and comes out as "0,012" with a comma separator.
  auto putIntDigit = [&](int j) {
    out += Char(intDigits[size_t(j)]);
    const int left = intLen - 1 - j;
    if (thousands && left > 0 && left % 3 == 0) out += thousands;
  };
  // Keeps the integer digits from being written twice. The first integer placeholder sets it, and
  // flushInteger sets it when the point, a decimal or the end comes first: .00 turns 12.5 into
  // "12.50".
  bool intWritten = false;
  auto flushInteger = [&] {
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
      // Quoted text is copied without its quotes; an unclosed quote takes the rest of the section.
      out.append(text.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    if (sec.Scientific && IsExponentMarker(text, i)) {
      flushInteger();
      out += c;
      const bool plus = text[i + 1] == u'+';
      i += 2;
      // The number of zeros is the least number of exponent digits, up to four. Other characters
      // after the marker are literal text.
      int zeros = 0;
      while (i < text.size() && text[i] == u'0') {
        ++zeros;
        ++i;
      }
      // Steps back because the loop below starts with ++i; together they land on the first
      // character after the zeros.
      --i;
      if (zeros > 4) zeros = 4;
      // A negative exponent has its minus with either marker, while the plus appears only for
      // "E+".
      if (exponent < 0)
        out += u'-';
      else if (plus)
        out += u'+';
      AppendUInt(out, uint64_t(exponent < 0 ? -exponent : exponent), zeros);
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
          // Lines the digits up with the placeholders from the right. For 00-00 and 12345, the
          // first placeholder has k = 0 - (4 - 5) = 1 and writes "12", taking the surplus digit;
          // the rest follow one by one, giving "123-45". A negative k means the number is shorter
          // than the pattern, and nothing is written.
          const int k = placeholder - (sec.DecimalIndex - intLen);
          if (placeholder == 0) {
            intWritten = true;
            for (int j = 0; j <= k; ++j) putIntDigit(j);
          } else if (k >= 0) {
            putIntDigit(k);
          }
        } else {
          flushInteger();
          const size_t f = size_t(placeholder - sec.DecimalIndex);
          // Trailing zeros beyond LastDigit were trimmed, so later placeholders may have no digit
          // left to write.
          if (f < fracDigits.size()) out += Char(fracDigits[f]);
        }
        ++placeholder;
        break;
      }
      case u'.':
        if (!pointSeen) {
          pointSeen = true;
          flushInteger();
          // With no decimals left the separator goes too: 5 in the pattern 0.## is "5".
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
  // Has an effect only when the section had neither an integer placeholder, a point nor an
  // exponent; the integer digits then follow the literal text.
  flushInteger();
}

String FormatFloatImpl(StringView pattern, const DecimalRec& base, double value, bool isCurrency,
                       const FormatSettings& fs) {
  String out;
  StringView sections[3];
  const int n = SplitSections(pattern, sections);
  // Sections stand for positive, negative and zero values, in that order. The choice uses the
  // value before it is rounded to the section's decimals.
  int index = base.IsZero() ? 2 : base.Negative ? 1 : 0;
  // A missing or empty section falls back to the first one.
  if (index >= n || sections[index].empty()) index = 0;
  if (n == 0 || sections[index].empty()) {
    if (isCurrency) {
      FormatGeneral(out, base, 19, 0, fs);
    } else {
      FloatToTextImpl(out, value, ffGeneral, kFloatDigits, 0, fs);
    }
    return out;
  }
  const Section sec = ScanSection(sections[index]);
  DecimalRec r = base;
  if (sec.Scientific) {
    RoundDigits(r, sec.DigitCount > 0 ? sec.DigitCount : 1);
  } else {
    // Doubles from 10^18 up leave the pattern aside and are written in the general form.
    if (!isCurrency && r.Exponent > 18) {
      FloatToTextImpl(out, value, ffGeneral, kFloatDigits, 0, fs);
      return out;
    }
    RoundDecimals(r, sec.DigitCount - sec.DecimalIndex);
  }
  // The minus is added only when the first section serves a negative value. A negative section
  // shows the sign in its own way: 0.00;(0.00) turns -5 into "(5.00)".
  const bool writeMinus = index == 0 && base.Negative && !r.IsZero();
  ApplySection(out, sec, r, writeMinus, fs);
  return out;
}

// ---------------------------------------------------------------------------
// Format

[[noreturn]] void InvalidFormat(StringView fmt) {
  String msg = u"Format '";
  msg += fmt;
  msg += u"' invalid or incompatible with argument";
  throw EConvertError(msg);
}

[[noreturn]] void ArgumentMissing(StringView fmt) {
  String msg = u"No argument for format '";
  msg += fmt;
  msg += u"'";
  throw EConvertError(msg);
}

void AppendHex(String& out, uint64_t v, int minDigits) {
  char buf[16];
  int p = 16;
  do {
    buf[--p] = "0123456789ABCDEF"[v & 15];
    v >>= 4;
  } while (v);
  for (int n = 16 - p; n < minDigits; ++n) out += u'0';
  for (; p < 16; ++p) out += Char(buf[p]);
}

// Picks the reading of the Variant by the upper-case specifier letter. String text is stored in
// the caller's `text`, so the returned argument does not depend on a local of this function.
TVarRec VariantArgument(const Variant& v, Char type, const FormatSettings& fs, String& text) {
  switch (type) {
    case u'D':
    case u'U':
    case u'X':
      // Unsigned 64-bit values keep their own kind, as those above the signed range would not fit
      // AsInt64.
      if (v.VarType() == varUInt64) return TVarRec(v.AsUInt64(fs));
      return TVarRec(v.AsInt64(fs));
    case u'E':
    case u'F':
    case u'G':
    case u'N':
    case u'M':
      if (v.VarType() == varCurrency) return TVarRec(v.AsCurrency(fs));
      return TVarRec(v.AsDouble(fs));
    case u'S':
      text = VarToStr(v, fs);
      return TVarRec(text);
    default:
      return TVarRec(true);  // no Variant reading: the specifier rejects it
  }
}

}  // namespace

// Reads "%", then optionally an index and ":", "-", a width, and "." with a precision, then the
// type letter. "%1:-8.2f" takes argument 1, justifies it left in 8 characters and writes two
// decimals. Each round of the loop copies the text before one "%" and then handles that specifier.
String Format(StringView fmt, std::span<const TVarRec> args, const FormatSettings& fs) {
  String out;
  out.reserve(fmt.size() + 16 * args.size());
  size_t argIndex = 0;
  const size_t n = fmt.size();
  size_t i = 0;
  while (i < n) {
    const size_t pct = fmt.find(u'%', i);
    if (pct == StringView::npos) {
      out.append(fmt.substr(i));
      break;
    }
    out.append(fmt.substr(i, pct - i));
    i = pct + 1;
    // A lone "%" at the end of the text is an error, not literal text.
    if (i >= n) InvalidFormat(fmt);
    if (fmt[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // "*" widths, precisions and values all draw from the same argIndex, so "%*.*f" takes width,
    // precision and value in that order.
    auto nextArg = [&]() -> const TVarRec& {
      if (argIndex >= args.size()) ArgumentMissing(fmt);
      return args[argIndex++];
    };
    // A number or "*"; -1 when neither is there.
    auto parseNum = [&]() -> int64_t {
      if (i < n && fmt[i] == u'*') {
        ++i;
        const TVarRec& a = nextArg();
        // Widths beyond a million characters are refused rather than allocated.
        if (a.VType != TVarRec::vtInteger || a.VInteger > 1000000 || a.VInteger < -1000000)
          InvalidFormat(fmt);
        return a.VInteger;
      }
      if (i >= n || fmt[i] < u'0' || fmt[i] > u'9') return -1;
      int64_t v = 0;
      while (i < n && fmt[i] >= u'0' && fmt[i] <= u'9') {
        v = v * 10 + (fmt[i] - u'0');
        // Checked after each digit, so v cannot overflow however long the number is.
        if (v > 1000000) InvalidFormat(fmt);
        ++i;
      }
      return v;
    };
    int64_t num = parseNum();
    if (i < n && fmt[i] == u':') {
      ++i;
      if (num < 0) InvalidFormat(fmt);
      // Moves the position for later specifiers as well: "%1:s %s" takes arguments 1 and 2.
      argIndex = size_t(num);
      num = parseNum();
    }
    bool left = false;
    if (i < n && fmt[i] == u'-') {
      // The "-" has to come before the width, so "%5-d" is refused.
      if (num >= 0) InvalidFormat(fmt);
      left = true;
      ++i;
      num = parseNum();
    }
    int64_t width = num;
    if (width < -1) {  // a negative "*" width justifies left
      left = true;
      width = -width;
    }
    int64_t prec = -1;
    if (i < n && fmt[i] == u'.') {
      ++i;
      prec = parseNum();
      // A point without a number, or a negative "*" after it, means precision 0, which differs
      // from the -1 of no precision given.
      if (prec < 0) prec = 0;
    }
    if (i >= n) InvalidFormat(fmt);
    const Char type = AsciiUpperChar(fmt[i++]);
    const TVarRec& given = nextArg();
    // A Variant becomes the argument kind the specifier takes.
    String variantText;
    // Declared out here because `a` may refer to it until the end of this round.
    TVarRec converted(0);
    const TVarRec& a = given.VType == TVarRec::vtVariant
                           ? (converted = VariantArgument(*given.VVariant, type, fs, variantText))
                           : given;
    String piece;
    switch (type) {
      case u'D':
      case u'U': {
        bool neg = false;
        uint64_t m;
        if (a.VType == TVarRec::vtInteger) {
          if (type == u'U') {
            // Widened from 32 bits, so -1 is written as 4294967295 and not as a 64-bit value.
            m = uint32_t(a.VInteger);
          } else {
            neg = a.VInteger < 0;
            m = neg ? 0 - uint64_t(int64_t(a.VInteger)) : uint64_t(a.VInteger);
          }
        } else if (a.VType == TVarRec::vtInt64) {
          if (type == u'U') {
            m = uint64_t(a.VInt64);
          } else {
            neg = a.VInt64 < 0;
            m = neg ? 0 - uint64_t(a.VInt64) : uint64_t(a.VInt64);
          }
        } else if (a.VType == TVarRec::vtUInt64) {
          m = a.VUInt64;
        } else {
          InvalidFormat(fmt);
        }
        if (neg) piece += u'-';
        // The precision is the least number of digits, capped at 64, and the minus is not counted:
        // "%.3d" of -5 is "-005".
        AppendUInt(piece, m, int(prec < 0 ? 1 : prec > 64 ? 64 : prec));
        break;
      }
      case u'X': {
        // Negative numbers show the bits of their own width: a 32-bit -1 is "FFFFFFFF", a 64-bit
        // -1 has sixteen F.
        uint64_t m;
        if (a.VType == TVarRec::vtInteger)
          m = uint32_t(a.VInteger);
        else if (a.VType == TVarRec::vtInt64)
          m = uint64_t(a.VInt64);
        else if (a.VType == TVarRec::vtUInt64)
          m = a.VUInt64;
        else
          InvalidFormat(fmt);
        AppendHex(piece, m, int(prec < 0 ? 1 : prec > 64 ? 64 : prec));
        break;
      }
      case u'P':
        if (a.VType != TVarRec::vtPointer) InvalidFormat(fmt);
        AppendHex(piece, uint64_t(reinterpret_cast<uintptr_t>(a.VPointer)), 16);
        break;
      case u'S':
        if (a.VType == TVarRec::vtString)
          piece.assign(a.VString);
        else if (a.VType == TVarRec::vtChar)
          piece += a.VChar;
        else
          InvalidFormat(fmt);
        // For text the precision is the greatest length: "%.3s" of "abcdef" is "abc".
        if (prec >= 0 && size_t(prec) < piece.size()) piece.resize(size_t(prec));
        break;
      case u'E':
      case u'F':
      case u'G':
      case u'N':
      case u'M': {
        // Integer arguments are not converted; a float specifier refuses them.
        if (a.VType != TVarRec::vtExtended && a.VType != TVarRec::vtCurrency) InvalidFormat(fmt);
        TFloatFormat ff;
        int precision, digits;
        switch (type) {
          case u'E':
            ff = ffExponent;
            // A precision above 18 counts as not given and becomes 15, whereas F, N and M below
            // cut theirs to 18.
            precision = prec < 0 || prec > 18 ? kFloatDigits : int(prec);
            digits = 3;
            break;
          case u'G':
            ff = ffGeneral;
            precision = prec < 0 || prec > 18 ? kFloatDigits : int(prec);
            digits = 3;
            break;
          case u'F':
            ff = ffFixed;
            // For F, N and M the number after the point sets the decimals, while the significant
            // digits stay at 15.
            precision = kFloatDigits;
            digits = prec < 0 ? 2 : int(prec > 18 ? 18 : prec);
            break;
          case u'N':
            ff = ffNumber;
            precision = kFloatDigits;
            digits = prec < 0 ? 2 : int(prec > 18 ? 18 : prec);
            break;
          default:
            ff = ffCurrency;
            precision = kFloatDigits;
            digits = prec < 0 ? fs.CurrencyDecimals : int(prec > 18 ? 18 : prec);
            break;
        }
        // "%.0e" still needs one digit to write.
        if (precision < 1) precision = 1;
        if (a.VType == TVarRec::vtCurrency) {
          // The forms with decimals pass 19 so that large amounts keep all their digits; E and G
          // use the precision from the specifier.
          CurrToTextImpl(piece, Currency::FromRaw(a.VCurrency), ff,
                         ff == ffExponent || ff == ffGeneral ? precision : 19, digits, fs);
        } else {
          FloatToTextImpl(piece, a.VExtended, ff, precision, digits, fs);
        }
        break;
      }
      default:
        InvalidFormat(fmt);
    }
    // The width is a minimum: a longer piece is written whole.
    if (width > 0 && size_t(width) > piece.size()) {
      const size_t pad = size_t(width) - piece.size();
      if (left) {
        out += piece;
        out.append(pad, u' ');
      } else {
        out.append(pad, u' ');
        out += piece;
      }
    } else {
      out += piece;
    }
  }
  return out;
}

String Format(StringView fmt, std::initializer_list<TVarRec> args, const FormatSettings& fs) {
  return Format(fmt, std::span<const TVarRec>(args.begin(), args.size()), fs);
}

// Fifteen significant digits give short text, so 0.1 + 0.2 is "0.3". The text does not identify
// each double, so reading it back can give a neighbouring value.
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
  // Has to come first, since digit extraction takes finite values only; the pattern plays no part
  // for these.
  if (std::isnan(value) || std::isinf(value)) {
    String out;
    AppendSpecial(out, value);
    return out;
  }
  return FormatFloatImpl(pattern, DoubleToDecimal(value, kFloatDigits), value, false, fs);
}

String FormatCurr(StringView pattern, Currency value, const FormatSettings& fs) {
  // The double argument is not read for currency, hence the 0.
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
  size_t i = 0, n = s.size();
  while (i < n && s[i] <= u' ') ++i;
  while (n > i && s[n - 1] <= u' ') --n;
  special = false;
  if (i >= n) return false;
  out.clear();
  {
    const StringView t = s.substr(i, n - i);
    auto same = [&](StringView w) { return SameTextAscii(t, w); };
    // The names are compared with the whole trimmed text, ignoring ASCII case, before the scan for
    // digits.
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
    // from_chars takes a leading minus but no leading plus, so a plus is dropped here.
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
      out += '.';
      point = true;
    } else {
      break;
    }
  }
  // One digit on either side of the separator is enough: ".5" and "5." pass, a lone "." does not.
  if (!digits) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    out += 'e';
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) out += char(s[i++]);
    // An exponent needs at least one digit, so "1e" and "1e+" are refused.
    if (i >= n || s[i] < u'0' || s[i] > u'9') return false;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') out += char(s[i++]);
  }
  // Any character left over refuses the text. Thousands separators are not read: with "." as the
  // decimal separator, "1,234.5" stops at the comma.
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
  if (res.ec == std::errc::result_out_of_range) {
    // Too small: zero with its sign; too large: not a value.
    const size_t e = a.find('e');
    if (e == std::string::npos || a[e + 1] != '-') return false;
    // from_chars does not store a value on a range error, so the zero is set by hand: "-1e-400"
    // gives -0.0.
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
  return Currency::TryParse(s, value, fs.DecimalSeparator);
}

Currency StrToCurr(StringView s, const FormatSettings& fs) {
  Currency c;
  if (!TryStrToCurr(s, c, fs)) InvalidFloat(s);
  return c;
}

// ---------------------------------------------------------------------------
// Dates and times

namespace {

// `what` starts with the quote that closes s in the message.
[[noreturn]] void InvalidDateText(const char16_t* what, StringView s) {
  String msg = u"'";
  msg += s;
  msg += what;
  throw EConvertError(msg);
}

// Dates that DecodeDate can take: well inside what a 64-bit millisecond count holds.
void CheckDateTime(TDateTime v) {
  // isfinite is tested first because comparisons with NaN are false and would let it through.
  if (!std::isfinite(v) || v < -700000.0 || v > 3000000.0) {
    String msg = u"'";
    msg += FloatToStr(v, FormatSettings::Invariant());
    msg += u"' is not a valid date and time";
    throw EConvertError(msg);
  }
}

bool StartsWithText(StringView s, size_t i, StringView w) {
  return w.size() > 0 && i + w.size() <= s.size() && SameTextAscii(s.substr(i, w.size()), w);
}

// Compares by Unicode upper case, so AM and PM texts from the settings may hold letters outside
// ASCII. An empty text does not match, so an empty setting cannot claim a marker that is not
// there.
bool StartsWithTextCase(StringView s, size_t i, StringView w) {
  if (w.empty() || i + w.size() > s.size()) return false;
  return UnicodeUpper(s.substr(i, w.size())) == UnicodeUpper(w);
}

// Writes one date by a pattern. Patterns named by the settings run on the same object, so they
// append to the same output and share the decoded fields.
struct DateFormatter {
  const FormatSettings& fs;
  TDateTime value;
  String& out;
  // Fields are worked out at the first letter that needs them and then kept, so they are valid
  // only after Decode.
  bool decoded = false;
  int32_t year = 0, month = 0, day = 0, dow = 0, hour = 0, minute = 0, second = 0, msec = 0;

  void Decode() {
    if (decoded) return;
    decoded = true;
    DecodeDateFully(value, year, month, day, dow);
    DecodeTime(value, hour, minute, second, msec);
  }

  void Number(int32_t v, int digits) { AppendUInt(out, uint64_t(v < 0 ? 0 : v), digits); }

  void Run(StringView f, int depth) {
    // Only an empty outer pattern means "C"; an empty format from the settings adds nothing.
    if (f.empty() && depth == 0) f = u"C";
    Char lastToken = 0;
    const size_t n = f.size();
    size_t i = 0;
    // Takes the rest of a run of one letter, in either case, and returns its length. It starts at
    // 1 because the first letter has already been read.
    auto count = [&](Char c) {
      size_t k = 1;
      while (i < n && AsciiUpperChar(f[i]) == c) {
        ++i;
        ++k;
      }
      return int(k);
    };
    while (i < n) {
      const Char start = f[i++];
      Char token = AsciiUpperChar(start);
      if (token >= u'A' && token <= u'Z') {
        // "m" means minutes when the last letter token was an hour. Separators and quoted text do
        // not change lastToken, so "hh:mm" works while "mm/dd" still gives the month.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      switch (token) {
        case u'Y': {
          const int k = count(u'Y');
          Decode();
          // One or two letters give the last two digits, longer runs the year with at least four:
          // 2024 is "24" or "2024".
          if (k <= 2)
            Number(year % 100, 2);
          else
            Number(year, 4);
          break;
        }
        case u'M': {
          const int k = count(u'M');
          Decode();
          if (k <= 2)
            Number(month, k);
          else if (month >= 1)
            out += k == 3 ? fs.ShortMonthNames[size_t(month - 1)]
                          : fs.LongMonthNames[size_t(month - 1)];
          break;
        }
        case u'D': {
          const int k = count(u'D');
          Decode();
          // One to four letters give the day or its name, five the short date format, six or more
          // the long one.
          switch (k) {
            case 1:
            case 2:
              Number(day, k);
              break;
            case 3:
              if (dow >= 1) out += fs.ShortDayNames[size_t(dow - 1)];
              break;
            case 4:
              if (dow >= 1) out += fs.LongDayNames[size_t(dow - 1)];
              break;
            case 5:
              Nested(fs.ShortDateFormat, depth);
              break;
            default:
              Nested(fs.LongDateFormat, depth);
              break;
          }
          break;
        }
        case u'H': {
          int k = count(u'H');
          Decode();
          // A 12-hour clock when an am/pm specifier follows before the next hour.
          bool twelve = false;
          for (size_t j = i; j < n; ++j) {
            const Char c = f[j];
            if (c == u'h' || c == u'H') break;
            if (c == u'\'' || c == u'"') {
              // Quoted text is skipped, so an "a" inside a literal does not look like an am/pm
              // specifier.
              const size_t close = f.find(c, j + 1);
              if (close == StringView::npos) break;
              j = close;
              continue;
            }
            if (c == u'a' || c == u'A') {
              if (StartsWithText(f, j, u"AM/PM") || StartsWithText(f, j, u"A/P") ||
                  StartsWithText(f, j, u"AMPM")) {
                twelve = true;
                break;
              }
            }
          }
          int32_t h = hour;
          // Midnight becomes 12, noon stays 12, and 13 becomes 1.
          if (twelve) {
            if (h == 0)
              h = 12;
            else if (h > 12)
              h -= 12;
          }
          if (k > 2) k = 2;
          Number(h, k);
          break;
        }
        case u'N': {
          // Minutes may have come from "m" letters, so the run is counted by the letter actually
          // written.
          int k = count(start == u'm' || start == u'M' ? u'M' : u'N');
          Decode();
          Number(minute, k > 2 ? 2 : k);
          break;
        }
        case u'S': {
          const int k = count(u'S');
          Decode();
          Number(second, k > 2 ? 2 : k);
          break;
        }
        case u'Z': {
          int k = count(u'Z');
          Decode();
          // Milliseconds are padded, not scaled: 7 is "7" for z and "007" for zzz.
          Number(msec, k > 3 ? 3 : k);
          break;
        }
        case u'T': {
          const int k = count(u'T');
          Nested(k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth);
          break;
        }
        case u'C': {
          count(u'C');
          Decode();
          Nested(fs.ShortDateFormat, depth);
          // At exactly midnight only the date is written.
          if (hour != 0 || minute != 0 || second != 0 || msec != 0) {
            out += u' ';
            Nested(fs.LongTimeFormat, depth);
          }
          break;
        }
        case u'A': {
          Decode();
          // i already stands after the letter, while the comparisons need its own position.
          const size_t p = i - 1;
          if (StartsWithText(f, p, u"AM/PM")) {
            // Copies the half from the pattern and so keeps its case: "am/pm" gives "pm" where
            // "AM/PM" gives "PM". "ampm" uses the texts from the settings instead.
            out += hour >= 12 ? f.substr(p + 3, 2) : f.substr(p, 2);
            i = p + 5;
          } else if (StartsWithText(f, p, u"A/P")) {
            out += hour >= 12 ? f[p + 2] : f[p];
            i = p + 3;
          } else if (StartsWithText(f, p, u"AMPM")) {
            out += hour >= 12 ? fs.TimePMString : fs.TimeAMString;
            i = p + 4;
          } else {
            out += start;
          }
          break;
        }
        case u'/':
          // A separator of 0 in the settings means that none is written.
          if (fs.DateSeparator) out += fs.DateSeparator;
          break;
        case u':':
          if (fs.TimeSeparator) out += fs.TimeSeparator;
          break;
        case u'\'':
        case u'"': {
          const size_t close = f.find(start, i);
          const size_t end = close == StringView::npos ? n : close;
          out.append(f.substr(i, end - i));
          // An unclosed quote makes the rest of the pattern literal.
          i = end == n ? n : end + 1;
          break;
        }
        default:
          out += start;
          break;
      }
    }
  }

  void Nested(const String& f, int depth) {
    // Stops settings that refer to themselves, such as a short date format holding "c". Two levels
    // below the outer pattern are run; anything deeper writes nothing.
    if (depth < 2) Run(f, depth + 1);
  }
};

// --- reading dates and times

struct Scanner {
  StringView s;
  // A failed match moves this past blanks at most, so the caller can try something else at the
  // same place.
  size_t pos = 0;

  void Blanks() {
    while (pos < s.size() && s[pos] == u' ') ++pos;
  }
  // Reads up to four digits. len is the number of digits typed, which lets ScanDate tell the year
  // "24" from "0024".
  bool Number(int32_t& v, int& len) {
    Blanks();
    size_t p = pos;
    int32_t n = 0;
    int k = 0;
    while (p < s.size() && s[p] >= u'0' && s[p] <= u'9' && k < 4) {
      n = n * 10 + (s[p] - u'0');
      ++p;
      ++k;
    }
    if (k == 0) return false;
    // A fifth digit makes the number unreadable rather than splitting it.
    if (p < s.size() && s[p] >= u'0' && s[p] <= u'9') return false;
    pos = p;
    v = n;
    len = k;
    return true;
  }
  bool CharIs(Char c) {
    Blanks();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  bool Text(StringView w) {
    Blanks();
    if (StartsWithTextCase(s, pos, w)) {
      pos += w.size();
      return true;
    }
    return false;
  }
  bool AtEnd() {
    Blanks();
    return pos >= s.size();
  }
};

enum DateOrder { doMDY, doDMY, doYMD };

// The first year, month or day letter in the short date format decides how typed dates are read:
// "dd/mm/yyyy" gives day, month, year. Without such a letter the month comes first.
DateOrder GetDateOrder(const String& f) {
  for (Char c : f) {
    switch (AsciiUpperChar(c)) {
      case u'E':
      case u'Y':
        return doYMD;
      case u'M':
        return doMDY;
      case u'D':
        return doDMY;
      default:
        break;
    }
  }
  return doMDY;
}

int32_t CurrentYear() {
  int32_t y, m, d;
  DecodeDate(Now(), y, m, d);
  return y;
}

// Accepts two or three numbers with the separator between them and leaves the scanner after the
// last one, so that a time may follow.
bool ScanDate(Scanner& sc, TDateTime& date, const FormatSettings& fs) {
  const DateOrder order = GetDateOrder(fs.ShortDateFormat);
  int32_t n1, n2, n3 = 0;
  int l1, l2, l3 = 0;
  const Char sep = fs.DateSeparator ? fs.DateSeparator : u'/';
  if (!(sc.Number(n1, l1) && sc.CharIs(sep) && sc.Number(n2, l2))) return false;
  int32_t y, m, d;
  int yLen;
  if (sc.CharIs(sep)) {
    if (!sc.Number(n3, l3)) return false;
    switch (order) {
      case doMDY:
        y = n3;
        yLen = l3;
        m = n1;
        d = n2;
        break;
      case doDMY:
        y = n3;
        yLen = l3;
        m = n2;
        d = n1;
        break;
      default:
        y = n1;
        yLen = l1;
        m = n2;
        d = n3;
        break;
    }
    // Goes by the digits typed, so "0024" stays the year 24.
    if (yLen <= 2) {
      const int32_t cur = CurrentYear();
      const int32_t window = fs.TwoDigitYearCenturyWindow;
      if (window > 0) {
        // The window is a span of 100 years starting at base. In 2024 with a window of 50, base is
        // 1974: 80 gives 1980, while 30 first gives 1930, which is below base, and so becomes
        // 2030.
        const int32_t base = cur - window;
        y += base / 100 * 100;
        if (y < base) y += 100;
      } else {
        // Without a window the year falls in the current century.
        y += cur / 100 * 100;
      }
    }
  } else {
    // Two numbers are a month and a day of the current year; the day comes first only in day-month
    // order.
    y = CurrentYear();
    if (order == doDMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  // The separator may also end the date ("12/31/2024/" is not a date).
  return TryEncodeDate(y, m, d, date);
}

bool ScanTime(Scanner& sc, TDateTime& time, const FormatSettings& fs) {
  // Hours the marker adds: 0 for AM, 12 for PM, and -1 when there was no marker.
  int baseHour = -1;
  auto scanMarker = [&] {
    if (sc.Text(fs.TimeAMString) || sc.Text(u"AM"))
      baseHour = 0;
    else if (sc.Text(fs.TimePMString) || sc.Text(u"PM"))
      baseHour = 12;
  };
  // The marker may stand before the time or after it. The second look is made only when the first
  // found none, so "AM 5:00 PM" leaves text over.
  scanMarker();
  int32_t hour, minute = 0, second = 0, msec = 0;
  int len;
  if (!sc.Number(hour, len)) return false;
  const Char sep = fs.TimeSeparator ? fs.TimeSeparator : u':';
  if (sc.CharIs(sep)) {
    if (!sc.Number(minute, len)) return false;
    if (sc.CharIs(sep)) {
      if (!sc.Number(second, len)) return false;
      if (sc.CharIs(fs.DecimalSeparator)) {
        if (!sc.Number(msec, len)) return false;
      }
    }
  }
  if (baseHour < 0) scanMarker();
  if (baseHour >= 0) {
    // With a marker the hour must be 1 to 12. 12 counts as 0 before the base is added, so 12 AM is
    // 0, 12 PM is 12 and 1 PM is 13.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  return TryEncodeTime(hour, minute, second, msec, time);
}

}  // namespace

String FormatDateTime(StringView pattern, TDateTime value, const FormatSettings& fs) {
  // Done before the pattern runs, so a value out of range throws even when the pattern asks for no
  // date field.
  CheckDateTime(value);
  String out;
  DateFormatter f{fs, value, out};
  f.Run(pattern, 0);
  return out;
}

String DateToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, value, fs);
}

String TimeToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, value, fs);
}

String DateTimeToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(u"c", value, fs);
}

bool TryStrToDate(StringView s, TDateTime& value, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime d;
  // Text left over after the date makes it invalid, and value is written only on success.
  if (!ScanDate(sc, d, fs) || !sc.AtEnd()) return false;
  value = d;
  return true;
}

bool TryStrToTime(StringView s, TDateTime& value, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime t;
  if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
  value = t;
  return true;
}

bool TryStrToDateTime(StringView s, TDateTime& value, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime d, t = 0;
  if (ScanDate(sc, d, fs)) {
    if (sc.AtEnd()) {
      value = d;
      return true;
    }
    if (ScanTime(sc, t, fs) && sc.AtEnd()) {
      // Before day zero the time part grows away from zero: day -1 with a time of 0.25 is -1.25,
      // not -0.75.
      value = d < 0 ? d - t : d + t;
      return true;
    }
  }
  // Starts again from the beginning of s, so a text holding only a time is accepted as well.
  return TryStrToTime(s, value, fs);
}

TDateTime StrToDate(StringView s, const FormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDate(s, v, fs)) InvalidDateText(u"' is not a valid date", s);
  return v;
}

TDateTime StrToTime(StringView s, const FormatSettings& fs) {
  TDateTime v;
  if (!TryStrToTime(s, v, fs)) InvalidDateText(u"' is not a valid time", s);
  return v;
}

TDateTime StrToDateTime(StringView s, const FormatSettings& fs) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, fs)) InvalidDateText(u"' is not a valid date and time", s);
  return v;
}

}  // namespace ht
