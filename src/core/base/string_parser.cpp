/*
 * Moves a cursor through an owned UTF-16 string and cuts words, parameters, lines, numbers and
 * XPath operands from it. The readers share p and pend, and each one starts where the one before
 * it stopped, so the order of calls decides what is read. Number readers pass blanks and a sign
 * first, then collect digits, and some go on to a fraction and an exponent. The digit loops do not
 * test pend: they depend on the NUL kept after the last character to stop them. Code that changes
 * s must therefore set p and pend again before anything else is read.
 */
#include "core/base/string_parser.h"

#include <climits>
#include <cmath>

namespace ht {

namespace {

// Indexed by the number of fraction digits used, so its last entry, 10^7, has to match the limit
// of seven in ReadFraction.
constexpr double kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The closing punctuation that stays with the CJK character before it.
bool IsClosingPunctuation(Char c) {
  switch (c) {
    case 0x0021:
    case 0x0029:
    case 0x002C:
    case 0x002E:
    case 0x003A:
    case 0x003B:
    case 0x003F:
    case 0x005D:
    case 0x007D:
    case 0xFF0C:
    case 0x3001:
    case 0x3002:
    case 0x2014:
    case 0x02C7:
    case 0x0401:
    case 0x3003:
    case 0x3005:
    case 0xFF5E:
    case 0x2026:
    case 0x2019:
    case 0x201D:
    case 0x3015:
    case 0x3009:
    case 0x300B:
    case 0x300D:
    case 0x300F:
    case 0x3017:
    case 0x3011:
      return true;
    default:
      return false;
  }
}

// value x 10^e, dividing for negative exponents so that exact powers keep the
// result correctly rounded.
double ScaleByPowerOf10(double value, int32_t e) {
  // Powers of ten from 10^0 to 10^22 are exact in a double but 0.1 is not, so 5 with e = -1 is
  // computed as 5 / 10 rather than 5 * 0.1.
  if (e >= 0) return value * std::pow(10.0, double(e));
  const double n = -double(e);
  if (n <= 308) return value / std::pow(10.0, n);
  // 10^n above n = 308 would be infinite and turn the result into 0, so the division is split: e =
  // -310 divides by 1e308 and then by 10^2.
  return value / 1e308 / std::pow(10.0, n - 308);
}

}  // namespace

// The pointers refer to this object's own buffer, so a copy carries over the index of the
// position, not the address. Declaring the copy operations also suppresses the implicit moves, so
// moving a parser copies it.
TStringParser::TStringParser(const TStringParser& other)
    : s(other.s), RaiseException(other.RaiseException) {
  p = s.data() + (other.p - other.s.data());
  pend = s.data() + s.size();
}

TStringParser& TStringParser::operator=(const TStringParser& other) {
  if (this != &other) {
    const auto index = other.p - other.s.data();
    s = other.s;
    p = s.data() + index;
    pend = s.data() + s.size();
    RaiseException = other.RaiseException;
  }
  return *this;
}

// RaiseException is left as it was, so a parser aimed at a new text stays in its mode.
void TStringParser::Init(String A) {
  s = std::move(A);
  // std::u16string keeps a NUL after its last character, also when empty.
  p = s.data();
  pend = p + s.size();
}

int32_t TStringParser::Line() const {
  int32_t n = 0;
  // Counts from the start of the text on every call, so the cost grows with the position.
  for (const Char* q = s.data(); q < p; ++q)
    if (*q == u'\n') ++n;
  return n;
}

int32_t TStringParser::CharPos(Char c) const {
  for (const Char* q = p; q < pend; ++q)
    if (*q == c) return int32_t(q - p) + 1;
  return 0;
}

bool TStringParser::StartsWith(StringView prefix) const {
  // An empty prefix never matches. The length test also keeps p[i] inside the text.
  if (prefix.empty() || p >= pend || size_t(pend - p) < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLowerChar(p[i]) != prefix[i]) return false;
  return true;
}

bool TStringParser::StartsWith(const char* asciiPrefix) const {
  const std::string_view prefix(asciiPrefix);
  if (prefix.empty() || p >= pend || size_t(pend - p) < prefix.size()) return false;
  // Going through unsigned char keeps a byte such as 0xE9 as U+00E9 where char is signed.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLowerChar(p[i]) != Char(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

void TStringParser::Skip(int32_t n) {
  if (s.empty()) return;
  if (n >= 0) {
    // The distance is compared before p is moved, so no pointer outside the buffer is ever formed.
    p = (pend - p) < n ? pend : p + n;
  } else {
    // Never before the start of the text.
    p = (p - s.data()) < -int64_t(n) ? s.data() : p + n;
  }
}

void TStringParser::Skipto(Char c) {
  while (p < pend && *p != c) ++p;
}

void TStringParser::SkipEndBlanks() {
  if (p >= pend) return;
  const size_t index = size_t(p - s.data());
  size_t len = s.size();
  while (len > 1 && (s[len - 1] == u' ' || s[len - 1] == u'\r' || s[len - 1] == u'\n')) --len;
  s.resize(len);
  // A position inside the removed blanks moves to the new end: "ab  " at index 3 becomes "ab" at
  // index 2.
  p = s.data() + (index < len ? index : len);
  pend = s.data() + len;
}

String TStringParser::ReadWord(bool DoSkipBlanks) {
  if (DoSkipBlanks) SkipBlanks();
  if (p >= pend) return String();
  // Taking the first character unconditionally guarantees progress even on a delimiter: ",,a"
  // gives ",", then ",a" is not split, since only later characters are tested.
  const Char* start = p++;
  while (p < pend) {
    const Char c = *p;
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'(' || c == u')' || c == u',')
      break;
    ++p;
  }
  return String(start, p);
}

bool TStringParser::ReadParam(String& str) {
  str.clear();
  SkipBlanks();
  if (p >= pend) return false;
  // The separator is passed at the start of a call, not at the end. "(a,b)" gives "a" and stops on
  // ",", then gives "b" and stops on ")", and the third call passes ")" and returns false. Blanks
  // after the separator stay in the result.
  if (*p == u',' || *p == u'(') ++p;
  if (*p == u')') {
    ++p;
    return false;
  }
  const Char* start = p;
  while (p < pend && *p != u'(' && *p != u')' && *p != u',') ++p;
  str.assign(start, p);
  return true;
}

String TStringParser::ReadtoChar(Char c, bool DoSkipBlanks) {
  if (DoSkipBlanks) SkipBlanks();
  if (p >= pend) return String();
  // start is set before the run of c, so the run belongs to the result: "//a/b" read to "/"
  // without blank skipping gives "//a" and then "/b".
  const Char* start = p;
  while (p < pend && *p == c) ++p;
  while (p < pend && *p != c) ++p;
  const Char* end = p;
  if (DoSkipBlanks) {
    while (end > start && end[-1] <= 32) --end;
    if (p < pend) ++p;
  }
  return String(start, end);
}

String TStringParser::ReadtoChars(std::string_view sc) {
  bool stop[256] = {};
  for (char c : sc) stop[static_cast<unsigned char>(c)] = true;
  SkipBlanks();
  const Char* start = p;
  while (p < pend && !(*p < 256 && stop[*p])) ++p;
  return String(start, p);
}

// One unit for line breaking: a leading "-", "/" or CJK-class character, then
// spaces, then text up to the next space, "-", "/" or CJK-class character. A CJK
// character followed by closing punctuation is taken with it, and closing
// punctuation of the CJK block never starts a unit of its own, so "。" and "、"
// stay on the line of the character before them.
String TStringParser::ReadtoWordBreak() {
  if (p >= pend) return String();
  const Char* start = p;
  if (*p == u'-' || *p == u'/' || IsCJKClassChar(*p)) ++p;
  while (p < pend && *p == u' ') ++p;
  for (;;) {
    while (p < pend) {
      const Char c = *p;
      if (c == u' ' || c == u'-' || c == u'/' || (IsCJKClassChar(c) && !IsClosingPunctuation(c)))
        break;
      ++p;
    }
    // p[1] may be read because p is before pend, so at worst it is the NUL. "日本。" comes out as one
    // unit, while "日本人" gives "日" first.
    if (p < pend && IsCJKClassChar(*p) && IsClosingPunctuation(p[1])) {
      ++p;
      continue;
    }
    break;
  }
  return String(start, p);
}

String TStringParser::ReadLn() {
  const Char* start = p;
  while (p < pend && *p != u'\r' && *p != u'\n') ++p;
  String line(start, p);
  if (p < pend) {
    // CR LF counts as one break. An empty line and the end of the text both return an empty
    // string, so callers tell them apart with Empty().
    if (*p++ == u'\r' && p < pend && *p == u'\n') ++p;
  }
  return line;
}

// --- numbers -----------------------------------------------------------------

void TStringParser::NumberError() {
  throw EConvertError("Incorrect number");
}

bool TStringParser::NumberPrefix() {
  SkipBlanks();
  if (p < pend && *p == u',') {
    ++p;
    SkipBlanks();
  }
  // Only one comma is passed, so without RaiseException the empty item in "1,,2" is read by
  // ReadInt as 0.
  return p < pend;
}

bool TStringParser::ReadSign() {
  bool negative = false;
  // The two tests are independent, so "+-5" is negative, while in "-+5" the "+" stays unread.
  if (*p == u'+') ++p;
  if (*p == u'-') {
    ++p;
    negative = true;
  }
  return negative;
}

void TStringParser::RequireDigit() const {
  if (!IsDigit(*p)) NumberError();
}

double TStringParser::ReadFraction() {
  int64_t digits = 0;
  int count = 0;
  while (IsDigit(*p)) {
    // Later digits are dropped without rounding: ".12345678" gives 1234567 / 10^7 = 0.1234567.
    if (count < 7) {
      digits = digits * 10 + (*p - u'0');
      ++count;
    }
    ++p;
  }
  return count ? double(digits) / kPow10[count] : 0.0;
}

int32_t TStringParser::ReadInt() {
  if (!NumberPrefix()) return 0;
  const bool negative = ReadSign();
  if (RaiseException) RequireDigit();
  int32_t v = 0;
  // A digit is taken only while the value is below 214748364, so nothing overflows.
  while (IsDigit(*p) && v < 214748364) {
    v = v * 10 + (*p - u'0');
    ++p;
  }
  return negative ? -v : v;
}

int32_t TStringParser::ReadInt1() {
  if (!NumberPrefix()) return 0;
  const bool negative = ReadSign();
  if (RaiseException) RequireDigit();
  if (p >= pend) return 0;
  // Takes exactly one character, so two calls read "01" as 0 and then 1.
  const int32_t v = int32_t(*p) - u'0';
  ++p;
  return negative ? -v : v;
}

int64_t TStringParser::ReadHex() {
  if (!NumberPrefix()) return 0;
  const bool negative = ReadSign();
  uint64_t v = 0;
  // Unsigned arithmetic wraps, so beyond sixteen digits only the low 64 bits remain.
  for (int d; (d = HexDigitValue(*p)) >= 0; ++p) v = v * 16 + uint64_t(d);
  return int64_t(negative ? 0 - v : v);
}

int64_t TStringParser::ReadBin() {
  SkipBlanks();
  if (p >= pend) return 0;
  const bool negative = ReadSign();
  uint64_t v = 0;
  for (; *p == u'0' || *p == u'1'; ++p) v = v * 2 + uint64_t(*p - u'0');
  return int64_t(negative ? 0 - v : v);
}

double TStringParser::ReadNum() {
  if (!NumberPrefix()) return 0;
  const bool negative = ReadSign();
  int64_t v = 0;
  while (IsDigit(*p)) {
    const int64_t next = v * 10 + (*p - u'0');
    if (next > INT32_MAX) break;
    v = next;
    ++p;
    if (v > 214748364) break;
  }
  double r = double(v);
  if (*p == u'.') {
    ++p;
    r += ReadFraction();
  }
  return negative ? -r : r;
}

double TStringParser::ReadNumEx() {
  if (!NumberPrefix()) {
    if (RaiseException) NumberError();
    return 0;
  }
  const bool negative = ReadSign();
  if (RaiseException) {
    RequireDigit();
    if (*p == u'0' && IsDigit(p[1])) NumberError();
  }
  int32_t iv = 0;
  double dv = 0;
  bool wide = false;
  for (; IsDigit(*p); ++p) {
    const int d = *p - u'0';
    if (wide) {
      dv = dv * 10 + d;
    } else if (iv <= (INT32_MAX - d) / 10) {
      iv = iv * 10 + d;
    } else {
      wide = true;
      dv = double(iv) * 10 + d;
    }
  }
  double r = wide ? dv : double(iv);
  if (*p == u'.') {
    ++p;
    if (RaiseException) RequireDigit();
    r += ReadFraction();
  }
  // The "e" is consumed only when a sign or digit follows, so "2em" gives 2 and leaves "em" to the
  // caller.
  if ((*p == u'e' || *p == u'E') && (p[1] == u'+' || p[1] == u'-' || IsDigit(p[1]))) {
    ++p;
    const int32_t e = ReadInt();
    if (e < 38 || RaiseException) r = ScaleByPowerOf10(r, e);
  }
  return negative ? -r : r;
}

bool TStringParser::ReadIntOrFloat(int64_t& IntValue, double& ExtValue) {
  IntValue = 0;
  SkipBlanks();
  if (p >= pend) {
    if (RaiseException) NumberError();
    return true;
  }
  const bool negative = ReadSign();
  if (RaiseException) {
    RequireDigit();
    if (*p == u'0' && IsDigit(p[1])) NumberError();
  }
  int64_t iv = 0;
  double dv = 0;
  bool isInt = true;
  for (; IsDigit(*p); ++p) {
    const int d = *p - u'0';
    if (!isInt) {
      dv = dv * 10 + d;
    } else if (iv <= (INT64_MAX - d) / 10) {
      iv = iv * 10 + d;
    } else {
      isInt = false;
      dv = double(iv) * 10 + d;
    }
  }
  // "1..5" is a range: the number ends before the two dots.
  if (*p == u'.' && p[1] != u'.') {
    ++p;
    if (RaiseException) RequireDigit();
    // Until the integer overflows only iv holds the value, so it is moved to dv before the
    // fraction is added. Even "1.0" is then reported as a float.
    if (isInt) dv = double(iv);
    isInt = false;
    dv += ReadFraction();
  }
  if ((*p == u'e' || *p == u'E') && (p[1] == u'+' || p[1] == u'-' || IsDigit(p[1]))) {
    ++p;
    const int32_t e = ReadInt();
    if (isInt) dv = double(iv);
    isInt = false;
    if (e < 300) dv = ScaleByPowerOf10(dv, e);
  }
  if (isInt) {
    IntValue = negative ? -iv : iv;
  } else {
    ExtValue = negative ? -dv : dv;
  }
  return isInt;
}

void TStringParser::ReadXPathOperand(String& str, bool& IsString, bool& IsAttr) {
  const Char* start = p;
  bool quoted = false;
  int depth = 0;
  for (; p < pend; ++p) {
    const Char c = *p;
    if (c == u'"' || c == u'\'') {
      quoted = !quoted;
    } else if (!quoted) {
      // Inside brackets the stop characters are ordinary text: "a[b = 1] = 2" gives "a[b = 1]" and
      // stops on the space after "]".
      if (c == u'[') {
        ++depth;
      } else if (c == u']') {
        if (depth > 0) --depth;
      } else if (depth == 0 && (c == u' ' || c == u'!' || c == u'<' || c == u'=' || c == u'>')) {
        break;
      }
    }
  }
  str = Trim(StringView(start, size_t(p - start)));
  IsString = false;
  if (!str.empty() && (str[0] == u'"' || str[0] == u'\'')) {
    // The size test covers a lone quote, which gives an empty string operand.
    str = str.size() >= 2 ? str.substr(1, str.size() - 2) : String();
    IsString = true;
  } else if (!str.empty() && str[0] == u'@') {
    str.erase(0, 1);
    IsAttr = true;
  }
}

// Narrower than IsCJKClassChar: kana and CJK punctuation in U+3000-U+30FF do not count here.
bool HasCJKChars(StringView s) {
  for (Char c : s)
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) return true;
  return false;
}

}  // namespace ht
