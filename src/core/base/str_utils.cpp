#include "core/base/str_utils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/base/exception.h"

#if defined(__x86_64__) || defined(__i386__)
#define HT_X86 1
#include <cpuid.h>
#include <immintrin.h>
#else
#define HT_X86 0
#endif

namespace ht {

// ---- Processor features ---------------------------------------------------

namespace {

#if HT_X86
uint64_t ReadXcr0() {
  uint32_t eax, edx;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (uint64_t(edx) << 32) | eax;
}
#endif

TCPUFeatures ProbeCPU() {
  TCPUFeatures f;
#if HT_X86
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  f.SSE = (edx >> 25) & 1;
  f.SSE2 = (edx >> 26) & 1;
  f.SSE3 = ecx & 1;
  f.SSE42 = (ecx >> 20) & 1;
  f.AVX = (ecx >> 28) & 1;
  const bool osSave = (ecx >> 27) & 1;
  if (osSave && __get_cpuid_max(0, nullptr) >= 7) {
    unsigned a7, b7, c7, d7;
    __cpuid_count(7, 0, a7, b7, c7, d7);
    const bool osYmm = (ReadXcr0() & 6) == 6;  // XMM and YMM state enabled
    f.AVX2 = osYmm && ((b7 >> 5) & 1);
  }
#endif
  return f;
}

}  // namespace

const TCPUFeatures& CPUFeatures() {
  static const TCPUFeatures features = ProbeCPU();
  return features;
}

bool CPUHasSSE2() {
#if HT_X86
  unsigned eax, ebx, ecx, edx;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && ((edx >> 26) & 1);
#else
  return false;
#endif
}

bool CPUHasSSE42() {
#if HT_X86
  unsigned eax, ebx, ecx, edx;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && ((ecx >> 20) & 1);
#else
  return false;
#endif
}

// ---- Prefixes, suffixes, search -------------------------------------------

bool StrStartsWith(StringView s, StringView prefix) {
  const size_t n = prefix.size();
  return n != 0 && n <= s.size() && std::memcmp(s.data(), prefix.data(), n * sizeof(Char)) == 0;
}

bool RawStrStartsWith(std::string_view s, std::string_view prefix) {
  const size_t n = prefix.size();
  return n != 0 && n <= s.size() && std::memcmp(s.data(), prefix.data(), n) == 0;
}

bool StrEndsWith(StringView s, StringView suffix) {
  const size_t n = suffix.size();
  if (n > s.size()) return false;
  return n == 0 || std::memcmp(s.data() + (s.size() - n), suffix.data(), n * sizeof(Char)) == 0;
}

int32_t FindCharPlain(const Char* p, int32_t len, Char c) {
  for (int32_t i = 0; i < len; ++i)
    if (p[i] == c) return i + 1;
  return 0;
}

#if HT_X86
// Eight characters per step; the last len mod 8 one by one, so nothing past the
// buffer is read.
__attribute__((target("sse4.2"))) int32_t FindCharVector(const Char* p, int32_t len, Char c) {
  const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
  const int32_t blocks = len & ~7;
  int32_t i = 0;
  for (; i < blocks; i += 8) {
    const __m128i hay = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(hay, needle)));
    if (mask) return i + int32_t(__builtin_ctz(mask) / 2) + 1;
  }
  for (; i < len; ++i)
    if (p[i] == c) return i + 1;
  return 0;
}
#else
int32_t FindCharVector(const Char* p, int32_t len, Char c) {
  return FindCharPlain(p, len, c);
}
#endif

namespace {

using FindCharFn = int32_t (*)(const Char*, int32_t, Char);

FindCharFn SelectFindChar() {
  return CPUFeatures().SSE42 ? &FindCharVector : &FindCharPlain;
}

int32_t FindCharFirstCall(const Char* p, int32_t len, Char c);

// Starts at a stub that picks the routine on the first call, so the choice is
// made before any use, whatever the order of static initialisation.
std::atomic<FindCharFn> g_findChar{&FindCharFirstCall};

int32_t FindCharFirstCall(const Char* p, int32_t len, Char c) {
  const FindCharFn fn = SelectFindChar();
  g_findChar.store(fn, std::memory_order_relaxed);
  return fn(p, len, c);
}

}  // namespace

bool FindCharIsVectorised() {
  return SelectFindChar() == &FindCharVector && HT_X86;
}

int32_t FindChar(Char c, StringView s, int32_t Start) {
  if (Start < 1) Start = 1;
  if (s.empty() || size_t(Start) > s.size()) return 0;
  const size_t from = size_t(Start) - 1;
  const size_t len = s.size() - from;
  // Positions are 32-bit; longer texts are searched in slices.
  const size_t kSlice = size_t(INT32_MAX) - size_t(Start);
  const FindCharFn fn = g_findChar.load(std::memory_order_relaxed);
  if (len <= kSlice) {
    const int32_t r = fn(s.data() + from, int32_t(len), c);
    return r == 0 ? 0 : r + int32_t(from);
  }
  const int32_t r = fn(s.data() + from, int32_t(kSlice), c);
  return r == 0 ? 0 : r + int32_t(from);
}

// ---- Tokens, replacing, blanks --------------------------------------------

namespace {

inline bool IsDelimiter(Char c, StringView delims) {
  return delims.find(c) != StringView::npos;
}

}  // namespace

String ExtractToken(String& S, StringView Delimiters, bool DropDelimiters) {
  if (S.empty() || Delimiters.empty()) return {};
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && IsDelimiter(S[i], Delimiters)) ++i;
  if (i == n) {
    String result = DropDelimiters ? String() : std::move(S);
    S.clear();
    return result;
  }
  size_t j = i + 1;
  while (j < n && !IsDelimiter(S[j], Delimiters)) ++j;
  // j: 0-based index of the ending delimiter, or n.
  String result;
  if (DropDelimiters) {
    result.assign(S, i, j - i);
    S.erase(0, std::min(j + 1, n));
  } else {
    result.assign(S, 0, j);
    S.erase(0, j);
  }
  return result;
}

bool StrInArray(StringView s, std::span<const String> items) {
  for (const String& item : items)
    if (s == item) return true;
  return false;
}

bool StrInArray(StringView s, std::initializer_list<StringView> items) {
  for (StringView item : items)
    if (s == item) return true;
  return false;
}

void ReplaceChar(String& S, Char Old, Char New) {
  if (Old == New) return;
  for (Char& c : S)
    if (c == Old) c = New;
}

String ReplaceStr(StringView S, StringView OldPattern, StringView NewPattern) {
  if (OldPattern.empty() || OldPattern.size() > S.size()) return String(S);
  if (OldPattern.size() == 1 && NewPattern.size() == 1) {
    String r(S);
    ReplaceChar(r, OldPattern[0], NewPattern[0]);
    return r;
  }
  auto next = [&](size_t from) -> size_t {
    if (OldPattern.size() == 1) {
      if (from >= S.size()) return StringView::npos;
      const int32_t p = FindChar(OldPattern[0], S, int32_t(from + 1));
      return p == 0 ? StringView::npos : size_t(p - 1);
    }
    return S.find(OldPattern, from);
  };
  size_t hit = next(0);
  if (hit == StringView::npos) return String(S);

  // One buffer, sized for a single replacement, grown by half its length (at
  // most 65,535 characters, at least what the next piece needs).
  String r(S.size() - OldPattern.size() + NewPattern.size(), u'\0');
  size_t used = 0;
  auto put = [&](const Char* p, size_t n) {
    if (used + n > r.size()) {
      size_t grow = std::min<size_t>(r.size() / 2, 65535);
      grow = std::max(grow, used + n - r.size());
      r.resize(r.size() + grow);
    }
    if (n) std::memcpy(r.data() + used, p, n * sizeof(Char));
    used += n;
  };
  size_t from = 0;
  while (hit != StringView::npos) {
    put(S.data() + from, hit - from);
    put(NewPattern.data(), NewPattern.size());
    from = hit + OldPattern.size();
    hit = next(from);
  }
  put(S.data() + from, S.size() - from);
  r.resize(used);
  return r;
}

bool BlankString(StringView s) {
  for (Char c : s)
    if (c > 0x20) return false;
  return true;
}

bool BlankPChar(const Char* p) {
  if (!p) return true;
  for (; *p; ++p) {
    const Char c = *p;
    if (c != u'\t' && c != u'\n' && c != u'\r' && c != u' ' && c != 0xA0) return false;
  }
  return true;
}

void AppendDelimited(String& S, StringView Item, StringView Separator) {
  if (S.empty()) {
    S.assign(Item);
  } else {
    S.append(Separator);
    S.append(Item);
  }
}

String ParseEmailAddress(StringView S, String& Name, String& Address) {
  Name.clear();
  Address.clear();
  if (S.empty()) return {};
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == u' ') ++i;
  if (i < n && (S[i] == u'"' || S[i] == u'\'')) {
    const Char quote = S[i];
    size_t close = i + 1;
    while (close < n && S[close] != quote) ++close;
    Name.assign(S.substr(i + 1, close - i - 1));
    i = close < n ? close + 1 : n;
  }
  size_t mark = i;
  size_t stop = n;  // index of the stopping character, n when the text ran out
  bool angle = false;
  for (; i < n; ++i) {
    const Char c = S[i];
    if (c == u' ') {
      Name.append(S.substr(mark, i + 1 - mark));
      mark = i + 1;
    } else if (c == u',') {
      stop = i;
      break;
    } else if (c == u'<') {
      Name.append(S.substr(mark, i - mark));
      size_t close = i + 1;
      while (close < n && S[close] != u'>') ++close;
      Address.assign(S.substr(i + 1, close - i - 1));
      angle = true;
      stop = close;
      break;
    }
  }
  if (!angle) Address.assign(S.substr(mark, stop - mark));
  Name = Trim(Name);
  Address = Trim(Address);
  return stop < n ? String(S.substr(stop + 1)) : String();
}

// ---- CRC ------------------------------------------------------------------

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    t[i] = r;
  }
  return t;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint32_t CalcStrCrc32(StringView s) {
  uint32_t r = 0xFFFFFFFFu;
  for (Char c : s) {
    if (c == 0) break;
    r = (r >> 8) ^ kCrcTable[(r ^ uint32_t(c)) & 0xFF];
  }
  return r;
}

// ---- URLs -----------------------------------------------------------------

namespace {

inline bool IsAsciiAlpha(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline bool IsAsciiDigit(Char c) {
  return c >= u'0' && c <= u'9';
}

// Length of the scheme at the start of s ("https" of "https://h/"), 0 when there
// is none. A single letter is not taken for one, so "C:\x" stays a path.
size_t SchemeLength(StringView s) {
  if (s.empty() || !IsAsciiAlpha(s[0])) return 0;
  size_t i = 1;
  while (i < s.size() &&
         (IsAsciiAlpha(s[i]) || IsAsciiDigit(s[i]) || s[i] == u'+' || s[i] == u'-' || s[i] == u'.'))
    ++i;
  if (i < 2 || i >= s.size() || s[i] != u':') return 0;
  return i;
}

// Index where the host of s starts ("scheme://" or a leading "//"), npos when s
// has no host part.
size_t AuthorityStart(StringView s) {
  const size_t scheme = SchemeLength(s);
  if (scheme && s.substr(scheme + 1, 2) == u"//") return scheme + 3;
  if (s.substr(0, 2) == u"//") return 2;
  return StringView::npos;
}

}  // namespace

String CombineURL(StringView Base, StringView Ref) {
  // An absolute reference ("https://...", "data:...") stands on its own.
  if (SchemeLength(Ref)) return String(Ref);
  String r;
  if (Ref.empty() || Ref[0] != u'/') {
    const size_t host = AuthorityStart(Base);
    if (host != StringView::npos && Base.find(u'/', host) == StringView::npos) {
      // "http://h" + "c.png": the reference goes below the host.
      r.assign(Base);
      r += u'/';
    } else {
      const size_t slash = Base.rfind(u'/');
      r.assign(slash == StringView::npos ? Base : Base.substr(0, slash + 1));
    }
    r.append(Ref);
    return r;
  }
  if (Ref.size() >= 2 && Ref[1] == u'/') {
    const StringView rest = Ref.substr(2);
    if (rest.substr(0, 4) == u"http") return String(rest);
    const size_t scheme = SchemeLength(Base);
    if (scheme) {
      r.assign(Base.substr(0, scheme + 1));  // "https:"
      r.append(Ref);
    } else {
      r.assign(u"http://");
      r.append(rest);
    }
    return r;
  }
  const size_t host = AuthorityStart(Base);
  const size_t end = Base.find(u'/', host == StringView::npos ? 0 : host);
  r.assign(end == StringView::npos ? Base : Base.substr(0, end));
  r.append(Ref);
  return r;
}

int32_t HexToInt(StringView s) {
  if (s.substr(0, 2) == u"0x") s.remove_prefix(2);
  if (!s.empty() && (s.back() == u'h' || s.back() == u'H')) s.remove_suffix(1);
  uint32_t sum = 0;
  uint32_t weight = 1;  // 16^k, wrapping to 0 from the ninth digit on
  for (size_t k = s.size(); k-- > 0;) {
    const Char c = AsciiLowerChar(s[k]);
    int32_t digit;
    if (IsAsciiDigit(c))
      digit = c - u'0';
    else if (c >= u'a' && c <= u'z')
      digit = c - u'a' + 10;
    else
      digit = -1;
    sum += uint32_t(digit) * weight;
    weight *= 16;
  }
  return int32_t(sum);
}

// ---- Numbers --------------------------------------------------------------

namespace {

constexpr double kPow10[17] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                               1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

// The parse shared by iStrToFloat (Strict false: "." and "," start the fraction,
// any error gives false) and StrToFloatSep (Strict true: Dec starts the fraction,
// Thousand is skipped in the integer part, and a number needs a digit).
template <bool Strict>
bool ParseFloat(StringView s, Char Dec, Char Thousand, double& out) {
  out = 0;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && s[i] == u' ') ++i;
  if (i >= n) return false;
  auto isPoint = [&](Char c) { return Strict ? c == Dec : (c == u'.' || c == u','); };
  Char c = s[i];
  bool negative = false;
  if (c == u'+' || c == u'-') {
    negative = c == u'-';
    ++i;
  } else if (!IsAsciiDigit(c) && !isPoint(c)) {
    return false;
  }
  double v = 0;
  bool anyDigit = false;
  while (i < n) {
    c = s[i];
    if (IsAsciiDigit(c)) {
      v = v * 10 + (c - u'0');
      anyDigit = true;
    } else if (!(Strict && c == Thousand && c != Dec)) {
      break;
    }
    ++i;
  }
  if (i < n && isPoint(s[i])) {
    ++i;
    uint32_t fraction = 0;
    int k = 0;
    for (; i < n && IsAsciiDigit(s[i]); ++i) {
      anyDigit = true;
      if (k < 7) {
        fraction = fraction * 10 + uint32_t(s[i] - u'0');
        ++k;
      }
    }
    v += fraction / kPow10[k];
  }
  if (i < n && (s[i] == u'E' || s[i] == u'e')) {
    ++i;
    bool negExp = false;
    if (i < n && s[i] == u'-') {
      negExp = true;
      ++i;
    }
    int32_t e = 0;
    int k = 0;
    bool expDigit = false;
    for (; i < n && IsAsciiDigit(s[i]); ++i) {
      expDigit = true;
      if (k < 7) {
        e = e * 10 + (s[i] - u'0');
        ++k;
      }
    }
    if (Strict && !expDigit) return false;
    if (e > 16) {
      if (Strict) return false;
      v = 0;
    } else {
      // Exact powers of ten: dividing by 10^e rounds once, where multiplying by
      // an inexact 10^-e would round twice.
      v = negExp ? v / kPow10[e] : v * kPow10[e];
    }
  }
  if (i < n) return false;
  if (Strict && !anyDigit) return false;
  if (!std::isfinite(v)) return false;
  out = v == 0 ? 0.0 : (negative ? -v : v);
  return true;
}

}  // namespace

double iStrToFloat(StringView s) {
  double v;
  return ParseFloat<false>(s, u'.', u'\0', v) ? v : 0.0;
}

double StrToFloatSep(StringView s, Char DecimalSeparator, Char ThousandSeparator) {
  if (s.empty()) return 0;
  double v;
  if (!ParseFloat<true>(s, DecimalSeparator, ThousandSeparator, v)) {
    String msg(u"Invalid number ");
    msg.append(s);
    throw EConvertError(std::move(msg));
  }
  return v;
}

// ---- FillDWords -----------------------------------------------------------

namespace {

void FillTail(uint32_t value, unsigned char* p, int64_t count) {
  for (; count > 0; --count, p += 4) std::memcpy(p, &value, 4);
}

#if HT_X86
__attribute__((target("avx2"))) void FillAvx2(uint32_t value, unsigned char* p, int64_t count) {
  const __m256i v = _mm256_set1_epi32(int32_t(value));
  for (; count >= 8; count -= 8, p += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  FillTail(value, p, count);
}

__attribute__((target("sse2"))) void FillSse2(uint32_t value, unsigned char* p, int64_t count) {
  const __m128i v = _mm_set1_epi32(int32_t(value));
  for (; count >= 4; count -= 4, p += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  FillTail(value, p, count);
}
#endif

}  // namespace

void FillDWords(uint32_t Value, void* P, int64_t Count) {
  if (!P || Count <= 0) return;
  auto* p = static_cast<unsigned char*>(P);
#if HT_X86
  if (Count > 7) {
    if (CPUFeatures().AVX2)
      FillAvx2(Value, p, Count);
    else if (CPUFeatures().SSE2)
      FillSse2(Value, p, Count);
    else
      FillTail(Value, p, Count);
    return;
  }
#endif
  FillTail(Value, p, Count);
}

}  // namespace ht
