#include "core/base/string.h"

#include <unicode/ustring.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>

namespace ht {

namespace {

// Writes cp as UTF-8 at p and returns the end; cp must be a scalar value.
inline char* PutUtf8(char* p, char32_t cp) {
  if (cp < 0x80) {
    *p++ = char(cp);
  } else if (cp < 0x800) {
    *p++ = char(0xC0 | (cp >> 6));
    *p++ = char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = char(0xE0 | (cp >> 12));
    *p++ = char(0x80 | ((cp >> 6) & 0x3F));
    *p++ = char(0x80 | (cp & 0x3F));
  } else {
    *p++ = char(0xF0 | (cp >> 18));
    *p++ = char(0x80 | ((cp >> 12) & 0x3F));
    *p++ = char(0x80 | ((cp >> 6) & 0x3F));
    *p++ = char(0x80 | (cp & 0x3F));
  }
  return p;
}

// Whether the eight units at p are all ASCII; their bytes at Out when they are.
inline bool AsciiUnits8(const Char* p, char* Out) {
#ifdef __SSE2__
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_and_si128(v, _mm_set1_epi16(short(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
  if (Out) _mm_storel_epi64(reinterpret_cast<__m128i*>(Out), _mm_packus_epi16(v, v));
#else
  unsigned high = 0;
  for (size_t k = 0; k < 8; ++k) high |= p[k];
  if (high >= 0x80) return false;
  if (Out)
    for (size_t k = 0; k < 8; ++k) Out[k] = char(p[k]);
#endif
  return true;
}

// The length of s in UTF-8 as AppendUtf8 writes it: a surrogate pair four bytes, an
// unpaired surrogate U+FFFD's three.
size_t Utf8Length(StringView s) {
  const size_t n = s.size();
  size_t len = n, i = 0;
  while (i < n) {
    // ASCII runs, eight units at a time.
    while (i + 8 <= n && AsciiUnits8(s.data() + i, nullptr)) i += 8;
    if (i >= n) break;
    const Char c = s[i++];
    if (c < 0x80) continue;
    if (c < 0x800) {
      len += 1;
    } else if (IsHighSurrogate(c) && i < n && IsLowSurrogate(s[i])) {
      len += 2;
      ++i;
    } else {
      len += 2;
    }
  }
  return len;
}

}  // namespace

void AppendCodePointUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  char buf[4];
  out.append(buf, size_t(PutUtf8(buf, cp) - buf));
}

void AppendUtf8(std::string& out, StringView s) {
  const size_t n = s.size();
  const size_t start = out.size();
  // The exact length: room for three bytes a unit cost a long text three times the memory
  // written.
  out.resize(start + Utf8Length(s));
  char* const base = out.data() + start;
  char* p = base;
  size_t i = 0;
  while (i < n) {
    // ASCII runs, eight units at a time.
    while (i + 8 <= n && AsciiUnits8(s.data() + i, p)) {
      p += 8;
      i += 8;
    }
    if (i >= n) break;
    const Char c = s[i];
    if (c < 0x80) {
      *p++ = char(c);
      ++i;
      continue;
    }
    if (c < 0x800) {
      p[0] = char(0xC0 | (c >> 6));
      p[1] = char(0x80 | (c & 0x3F));
      p += 2;
      ++i;
      continue;
    }
    char32_t cp = c;
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
      i += 2;
    } else {
      if (IsSurrogate(c)) cp = kReplacementChar;
      ++i;
    }
    p = PutUtf8(p, cp);
  }
  out.resize(start + size_t(p - base));
}

std::string StringToUtf8(StringView s) {
  std::string out;
  AppendUtf8(out, s);
  return out;
}

void AppendCodePoint(String& out, char32_t cp) {
  if (cp > 0x10FFFF) cp = kReplacementChar;
  if (cp < 0x10000) {
    out.push_back(Char(cp));
  } else {
    cp -= 0x10000;
    out.push_back(Char(0xD800 + (cp >> 10)));
    out.push_back(Char(0xDC00 + (cp & 0x3FF)));
  }
}

namespace {

// Decodes one UTF-8 sequence at s[i]. Returns the code point and sets len to the
// number of bytes consumed; an ill-formed sequence gives U+FFFD and consumes its
// maximal ill-formed prefix (at least one byte).
char32_t DecodeUtf8At(std::string_view s, size_t i, size_t& len) {
  const auto b0 = uint8_t(s[i]);
  const size_t n = s.size();
  if (b0 < 0x80) {
    len = 1;
    return b0;
  }
  int need;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    len = 1;
    return kReplacementChar;
  }
  size_t k = 1;
  for (int j = 0; j < need; ++j, ++k) {
    if (i + k >= n) {
      len = k;
      return kReplacementChar;
    }
    const auto b = uint8_t(s[i + k]);
    if (b < lo || b > hi) {
      len = k;
      return kReplacementChar;
    }
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  len = k;
  return cp;
}

}  // namespace

namespace {

// True when the eight bytes at p are all ASCII.
inline bool AsciiWord(const char* p) noexcept {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0x8080808080808080ull) == 0;
}

// True when the Left bytes at p begin with a well-formed two-byte sequence.
inline bool TwoByteAt(const char* p, size_t Left) noexcept {
  return Left >= 2 && uint8_t(p[0]) >= 0xC2 && uint8_t(p[0]) <= 0xDF &&
         (uint8_t(p[1]) & 0xC0) == 0x80;
}

}  // namespace

namespace {

// Decodes the sequence at src[i] that is neither ASCII nor a well-formed two-byte
// one, moving i and p past it; Valid is cleared when it is ill-formed.
inline void DecodeOtherAt(std::string_view s, size_t& i, Char*& p, bool& Valid) noexcept {
  const char* src = s.data();
  const size_t n = s.size();
  const auto b = uint8_t(src[i]);
  // Three-byte sequences of the common range (no surrogate, no overlong form) inline.
  if (b >= 0xE1 && b <= 0xEC && i + 2 < n && (uint8_t(src[i + 1]) & 0xC0) == 0x80 &&
      (uint8_t(src[i + 2]) & 0xC0) == 0x80) {
    *p++ = Char(((b & 0x0F) << 12) | ((uint8_t(src[i + 1]) & 0x3F) << 6) |
                (uint8_t(src[i + 2]) & 0x3F));
    i += 3;
    return;
  }
  size_t len;
  const char32_t cp = DecodeUtf8At(s, i, len);
  if (cp == kReplacementChar &&
      !(len == 3 && b == 0xEF && uint8_t(src[i + 1]) == 0xBF && uint8_t(src[i + 2]) == 0xBD))
    Valid = false;
  if (cp < 0x10000) {
    *p++ = Char(cp);
  } else {
    *p++ = Char(0xD800 + ((cp - 0x10000) >> 10));
    *p++ = Char(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
  i += len;
}

#if defined(__x86_64__) || defined(__i386__)
#define HT_UTF8_VECTOR 1
#define HT_SSSE3 __attribute__((target("ssse3,popcnt")))
#define HT_AVX2 __attribute__((target("avx2,popcnt")))
#define HT_ALWAYS_INLINE __attribute__((always_inline))

// The byte shuffles that gather the 16-bit lanes of an 8-bit mask to the front, in
// order: entry m moves lane j of every bit j set in m.
struct TLaneGather {
  alignas(16) uint8_t Shuffle[256][16];
  constexpr TLaneGather() : Shuffle() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int j = 0; j < 8; ++j)
        if (m & (1 << j)) {
          Shuffle[m][k++] = uint8_t(2 * j);
          Shuffle[m][k++] = uint8_t(2 * j + 1);
        }
      while (k < 16) Shuffle[m][k++] = 0x80;
    }
  }
};
constexpr TLaneGather kLaneGather;

// Copies Count units (at most 32) in two copies of fixed size that overlap, without
// the call a copy of variable size costs.
inline void CopyUnits(Char* D, const Char* S, unsigned Count) noexcept {
  const auto two = [&](size_t Units) {
    std::memcpy(D, S, Units * sizeof(Char));
    std::memcpy(D + Count - Units, S + Count - Units, Units * sizeof(Char));
  };
  if (Count >= 16) {
    two(16);
  } else if (Count >= 8) {
    two(8);
  } else if (Count >= 4) {
    two(4);
  } else if (Count >= 2) {
    two(2);
  } else if (Count == 1) {
    *D = *S;
  }
}

// The positions of a step to decode, from the masks of its high bytes, its
// continuations (80..BF) and its two-byte leads (C2..DF), each limited to the span
// of the step: those before the first that is neither ASCII nor part of a
// well-formed two-byte sequence (a high byte of another kind, a continuation after
// no lead, a lead before no continuation; a lead in the last position of the span
// stops the run too).
inline uint32_t TakenPositions(uint32_t Span, uint32_t High, uint32_t Cont, uint32_t Lead) {
  const uint32_t bad = (High & ~(Cont | Lead)) | (Cont & ~(Lead << 1)) | (Lead & ~(Cont >> 1));
  return Span & ((bad & (0u - bad)) - 1u);
}

// Decodes the positions of Span (a run of the 16 bytes in V) as TakenPositions
// tells: writes their units at D, which has room for Room units (at least as many as
// Span has positions; past the units written it may write up to 16 units, to be
// written over later), returns the number of units written and sets Taken to the
// number of bytes decoded.
HT_SSSE3 HT_ALWAYS_INLINE inline unsigned DecodeStep16(__m128i V, uint32_t Span, Char* D,
                                                       size_t Room, unsigned& Taken) noexcept {
  const __m128i cont = _mm_cmplt_epi8(V, _mm_set1_epi8(char(0xC0)));
  const __m128i lead = _mm_and_si128(_mm_cmpgt_epi8(V, _mm_set1_epi8(char(0xC1))),
                                     _mm_cmplt_epi8(V, _mm_set1_epi8(char(0xE0))));
  const uint32_t c = uint32_t(_mm_movemask_epi8(cont)) & Span;
  const uint32_t take = TakenPositions(Span, uint32_t(_mm_movemask_epi8(V)) & Span, c,
                                       uint32_t(_mm_movemask_epi8(lead)) & Span);
  Taken = unsigned(__builtin_popcount(take));
  // A position's unit: its byte, or after a lead the lead's five bits times 64 and
  // the next byte's six bits (one multiply-add of byte pairs).
  const __m128i six = _mm_and_si128(lead, _mm_set1_epi8(0x3F));
  const __m128i low = _mm_and_si128(_mm_srli_si128(V, 1), six);
  const __m128i top = _mm_andnot_si128(_mm_and_si128(lead, _mm_set1_epi8(char(0xE0))), V);
  const __m128i ones = _mm_set1_epi8(1);
  const __m128i times = _mm_add_epi8(six, ones);  // 64 at a lead, else 1
  const __m128i lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(low, top), _mm_unpacklo_epi8(ones, times));
  const __m128i hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(low, top), _mm_unpackhi_epi8(ones, times));
  // Continuations give no unit of their own.
  const uint32_t keep = take & ~c;
  const uint32_t kl = keep & 0xFF, kh = keep >> 8;
  const auto gather = [](uint32_t m) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneGather.Shuffle[m]));
  };
  const unsigned nl = unsigned(__builtin_popcount(kl)),
                 count = nl + unsigned(__builtin_popcount(kh));
  // The two stores end 8 units after the first half's units.
  if (nl + 8 <= Room) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D), _mm_shuffle_epi8(lo, gather(kl)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + nl), _mm_shuffle_epi8(hi, gather(kh)));
  } else {
    alignas(16) Char units[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(units), _mm_shuffle_epi8(lo, gather(kl)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + nl), _mm_shuffle_epi8(hi, gather(kh)));
    CopyUnits(D, units, count);
  }
  return count;
}

// After a step that stopped short at src[i]: a two-byte lead that only lacked the
// rest of the step begins the next one; sequences of other kinds go through the
// general decoder, one after another while they follow each other (CJK text is
// three-byte sequences only: a step would stop at each).
__attribute__((noinline)) void DecodeOthersAt(std::string_view s, size_t& i, Char*& p,
                                              bool& Valid) noexcept {
  do {
    DecodeOtherAt(s, i, p, Valid);
  } while (i < s.size() && uint8_t(s[i]) >= 0x80 && !TwoByteAt(s.data() + i, s.size() - i));
}
inline void AfterShortStep(std::string_view s, size_t& i, Char*& p, bool& Valid) noexcept {
  if (i < s.size() && !TwoByteAt(s.data() + i, s.size() - i)) DecodeOthersAt(s, i, p, Valid);
}

// Sixteen bytes a step from src[i] while sixteen are left, then the last ones: the
// step over the last 16 bytes of s, or over a copy when s is shorter, the positions
// already decoded left out.
HT_SSSE3 inline size_t DecodeSteps16(std::string_view s, size_t i, Char* Dst, Char* p,
                                     bool& Valid) noexcept {
  const char* src = s.data();
  const size_t n = s.size();
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(v) == 0) {
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi8(v, zero));
      p += 16;
      i += 16;
      continue;
    }
    unsigned taken;
    p += DecodeStep16(v, 0xFFFF, p, 16, taken);
    i += taken;
    if (taken < 16) AfterShortStep(s, i, p, Valid);
  }
  while (i < n) {
    const size_t left = n - i;
    __m128i v;
    uint32_t span;
    if (n >= 16) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16));
      span = (0xFFFFu << (16 - left)) & 0xFFFF;
    } else {
      // Two copies of fixed size that overlap (what lies past the span is not read).
      alignas(16) uint8_t bytes[16] = {};
      if (left >= 8) {
        std::memcpy(bytes, src + i, 8);
        std::memcpy(bytes + left - 8, src + n - 8, 8);
      } else if (left >= 4) {
        std::memcpy(bytes, src + i, 4);
        std::memcpy(bytes + left - 4, src + n - 4, 4);
      } else {
        std::memcpy(bytes, src + i, left);
      }
      v = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
      span = (1u << left) - 1;
    }
    unsigned taken;
    p += DecodeStep16(v, span, p, size_t(Dst + n - p), taken);
    i += taken;
    // Here a lead in the last position is truncated, so never begins the next step.
    if (taken < left) AfterShortStep(s, i, p, Valid);
  }
  return size_t(p - Dst);
}

HT_SSSE3 size_t DecodeUtf8ToSsse3(std::string_view s, Char* Dst, bool& Valid) noexcept {
  return DecodeSteps16(s, 0, Dst, Dst, Valid);
}

// The lane gathers of masks A and B for the two halves of a 32-byte register.
HT_AVX2 inline __m256i LaneGathers(uint32_t A, uint32_t B) noexcept {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneGather.Shuffle[A]))),
      _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneGather.Shuffle[B])), 1);
}

// DecodeStep16 over the 32 bytes in V (AVX2 works on two 16-byte halves at once).
HT_AVX2 HT_ALWAYS_INLINE inline unsigned DecodeStep32(__m256i V, uint32_t Span, Char* D,
                                                      size_t Room, unsigned& Taken) noexcept {
  const __m256i cont = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(0xC0)), V);
  const __m256i lead = _mm256_and_si256(_mm256_cmpgt_epi8(V, _mm256_set1_epi8(char(0xC1))),
                                        _mm256_cmpgt_epi8(_mm256_set1_epi8(char(0xE0)), V));
  const uint32_t c = uint32_t(_mm256_movemask_epi8(cont)) & Span;
  const uint32_t take = TakenPositions(Span, uint32_t(_mm256_movemask_epi8(V)) & Span, c,
                                       uint32_t(_mm256_movemask_epi8(lead)) & Span);
  Taken = unsigned(__builtin_popcount(take));
  // The byte after each position: V moved down one byte across the halves.
  const __m256i next = _mm256_alignr_epi8(_mm256_permute2x128_si256(V, V, 0x81), V, 1);
  const __m256i six = _mm256_and_si256(lead, _mm256_set1_epi8(0x3F));
  const __m256i low = _mm256_and_si256(next, six);
  const __m256i top = _mm256_andnot_si256(_mm256_and_si256(lead, _mm256_set1_epi8(char(0xE0))), V);
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i times = _mm256_add_epi8(six, ones);
  // Units of positions 0-7 and 16-23, then of 8-15 and 24-31.
  const __m256i lo =
      _mm256_maddubs_epi16(_mm256_unpacklo_epi8(low, top), _mm256_unpacklo_epi8(ones, times));
  const __m256i hi =
      _mm256_maddubs_epi16(_mm256_unpackhi_epi8(low, top), _mm256_unpackhi_epi8(ones, times));
  const uint32_t keep = take & ~c;
  const uint32_t k0 = keep & 0xFF, k1 = (keep >> 8) & 0xFF, k2 = (keep >> 16) & 0xFF,
                 k3 = keep >> 24;
  const __m256i glo = _mm256_shuffle_epi8(lo, LaneGathers(k0, k2));
  const __m256i ghi = _mm256_shuffle_epi8(hi, LaneGathers(k1, k3));
  const unsigned n0 = unsigned(__builtin_popcount(k0)), n1 = n0 + unsigned(__builtin_popcount(k1)),
                 n2 = n1 + unsigned(__builtin_popcount(k2)),
                 count = n2 + unsigned(__builtin_popcount(k3));
  // The four stores end 8 units after the first three quarters' units.
  alignas(32) Char units[32];
  Char* const d = n2 + 8 <= Room ? D : units;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(glo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n0), _mm256_castsi256_si128(ghi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n1), _mm256_extracti128_si256(glo, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n2), _mm256_extracti128_si256(ghi, 1));
  if (d != D) CopyUnits(D, units, count);
  return count;
}

// Thirty-two bytes a step while 32 are left, then the last ones in steps over the
// last 32 bytes of s, the positions already decoded left out; DecodeSteps16 when s is
// shorter.
HT_AVX2 size_t DecodeUtf8ToAvx2(std::string_view s, Char* Dst, bool& Valid) noexcept {
  const char* src = s.data();
  const size_t n = s.size();
  if (n < 32) return DecodeSteps16(s, 0, Dst, Dst, Valid);
  Char* p = Dst;
  size_t i = 0;
  while (i + 32 <= n) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (_mm256_movemask_epi8(v) == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                          _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16),
                          _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
      p += 32;
      i += 32;
      continue;
    }
    unsigned taken;
    p += DecodeStep32(v, 0xFFFFFFFFu, p, 32, taken);
    i += taken;
    if (taken < 32) AfterShortStep(s, i, p, Valid);
  }
  while (i < n) {
    const size_t left = n - i;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 32));
    unsigned taken;
    p += DecodeStep32(v, 0xFFFFFFFFu << (32 - left), p, size_t(Dst + n - p), taken);
    i += taken;
    // Here a lead in the last position is truncated, so never begins the next step.
    if (taken < left) AfterShortStep(s, i, p, Valid);
  }
  return size_t(p - Dst);
}

// The best road the processor has; scalar until the check ran, so a decode before
// it takes the scalar road.
TUtf8Road gUtf8Road = [] {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("popcnt")) return TUtf8Road::Scalar;
  if (__builtin_cpu_supports("avx2")) return TUtf8Road::Avx2;
  return __builtin_cpu_supports("ssse3") ? TUtf8Road::Ssse3 : TUtf8Road::Scalar;
}();
#endif

// The scalar road: ASCII sixteen bytes at a time (SSE2), the rest a sequence at a
// time.
size_t DecodeUtf8ToScalar(std::string_view s, Char* Dst, bool& Valid) noexcept {
  Char* p = Dst;
  const char* src = s.data();
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
#ifdef __SSE2__
    // Sixteen bytes at a time: all of them widened, then as many taken as are
    // ASCII before the first byte that is not. Units written beyond those are
    // written again later; they stay within Dst, since no byte gives more than one
    // unit.
    while (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi8(v, zero));
      const auto high = unsigned(_mm_movemask_epi8(v));
      if (high == 0) {
        p += 16;
        i += 16;
        continue;
      }
      const auto ascii = unsigned(__builtin_ctz(high));
      p += ascii;
      i += ascii;
      break;
    }
#else
    // ASCII runs, eight bytes at a time.
    while (i + 8 <= n && AsciiWord(src + i)) {
      for (int k = 0; k < 8; ++k) p[k] = Char(uint8_t(src[i + k]));
      p += 8;
      i += 8;
    }
#endif
    if (i >= n) break;
    const auto b = uint8_t(src[i]);
    if (b < 0x80) {
      *p++ = Char(b);
      ++i;
      continue;
    }
    if (TwoByteAt(src + i, n - i)) {
      // Two-byte characters (Cyrillic, Greek, ...) come in words: the whole run.
      do {
        *p++ = Char(((uint8_t(src[i]) & 0x1F) << 6) | (uint8_t(src[i + 1]) & 0x3F));
        i += 2;
      } while (TwoByteAt(src + i, n - i));
      continue;
    }
    DecodeOtherAt(s, i, p, Valid);
  }
  return size_t(p - Dst);
}

}  // namespace

size_t DecodeUtf8ToBy(TUtf8Road Road, std::string_view s, Char* Dst, bool& Valid) noexcept {
#ifdef HT_UTF8_VECTOR
  if (Road > gUtf8Road) Road = gUtf8Road;
  if (Road == TUtf8Road::Avx2) return DecodeUtf8ToAvx2(s, Dst, Valid);
  if (Road == TUtf8Road::Ssse3) return DecodeUtf8ToSsse3(s, Dst, Valid);
#else
  (void)Road;
#endif
  return DecodeUtf8ToScalar(s, Dst, Valid);
}

size_t DecodeUtf8To(std::string_view s, Char* Dst, bool& Valid) noexcept {
#ifdef HT_UTF8_VECTOR
  if (gUtf8Road == TUtf8Road::Avx2) return DecodeUtf8ToAvx2(s, Dst, Valid);
  if (gUtf8Road == TUtf8Road::Ssse3) return DecodeUtf8ToSsse3(s, Dst, Valid);
#endif
  return DecodeUtf8ToScalar(s, Dst, Valid);
}

TUtf8Road Utf8BestRoad() noexcept {
#ifdef HT_UTF8_VECTOR
  return gUtf8Road;
#else
  return TUtf8Road::Scalar;
#endif
}

namespace {

// Decodes s into Out (resized to fit) in one pass; false when s held an ill-formed
// sequence (each became U+FFFD).
bool DecodeUtf8(std::string_view s, String& Out) {
  Out.resize(s.size());
  bool valid = true;
  Out.resize(DecodeUtf8To(s, Out.data(), valid));
  return valid;
}

}  // namespace

String Utf8ToString(std::string_view s) {
  String out;
  DecodeUtf8(s, out);
  return out;
}

bool Utf8ToStringChecked(std::string_view s, String& Out) {
  return DecodeUtf8(s, Out);
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    while (i + 8 <= s.size() && AsciiWord(s.data() + i)) i += 8;
    if (i >= s.size()) break;
    if (uint8_t(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    if (DecodeUtf8At(s, i, len) == kReplacementChar) {
      // A literal U+FFFD (EF BF BD) is valid; anything else that decoded to it is not.
      if (!(len == 3 && uint8_t(s[i]) == 0xEF && uint8_t(s[i + 1]) == 0xBF &&
            uint8_t(s[i + 2]) == 0xBD))
        return false;
    }
    i += len;
  }
  return true;
}

String AsciiToString(std::string_view s) {
  String out(s.size(), u'\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = Char(uint8_t(s[i]));
  return out;
}

String AsciiLower(StringView s) {
  String r(s);
  for (auto& c : r) c = AsciiLowerChar(c);
  return r;
}

String AsciiUpper(StringView s) {
  String r(s);
  for (auto& c : r) c = AsciiUpperChar(c);
  return r;
}

namespace {

template <typename F>
String IcuCaseMap(StringView s, F fn) {
  if (s.empty()) return {};
  String out(s.size() + 8, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = fn(out.data(), int32_t(out.size()), s.data(), int32_t(s.size()), "", &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(size_t(len), u'\0');
      continue;
    }
    if (U_FAILURE(err)) return String(s);
    out.resize(size_t(len));
    return out;
  }
  return String(s);
}

}  // namespace

String UnicodeLower(StringView s) {
  return IcuCaseMap(s, u_strToLower);
}
String UnicodeUpper(StringView s) {
  return IcuCaseMap(s, u_strToUpper);
}

int CompareTextAscii(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const Char x = AsciiLowerChar(a[i]), y = AsciiLowerChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameTextAscii(StringView a, StringView b) {
  return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

String TrimLeft(StringView s) {
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return String(s.substr(i));
}

String TrimRight(StringView s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] <= u' ') --n;
  return String(s.substr(0, n));
}

String Trim(StringView s) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] <= u' ') ++i;
  while (n > i && s[n - 1] <= u' ') --n;
  return String(s.substr(i, n - i));
}

String IntToStr(int64_t v) {
  char buf[24];
  int p = 24;
  uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
  do {
    buf[--p] = char('0' + m % 10);
    m /= 10;
  } while (m);
  if (v < 0) buf[--p] = '-';
  return AsciiToString(std::string_view(buf + p, size_t(24 - p)));
}

bool TryStrToInt64(StringView s, int64_t& out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  int base = 10;
  if (i < s.size() && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  const uint64_t limit = neg ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                             : uint64_t(std::numeric_limits<int64_t>::max());
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const Char c = s[i];
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return false;
    if (v > (limit - uint64_t(d)) / uint64_t(base)) {
      // Hexadecimal literals may fill all 64 bits (Delphi reads $FFFFFFFFFFFFFFFF as -1).
      if (base == 16 && !neg && v <= (UINT64_MAX - uint64_t(d)) / 16) {
        v = v * 16 + uint64_t(d);
        continue;
      }
      return false;
    }
    v = v * uint64_t(base) + uint64_t(d);
  }
  out = neg ? int64_t(0 - v) : int64_t(v);
  return true;
}

bool TryStrToInt(StringView s, int32_t& out) {
  int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  bool hex = s.find(u'$') != StringView::npos || s.find(u'x') != StringView::npos ||
             s.find(u'X') != StringView::npos;
  if (hex && v >= 0 && v <= int64_t(UINT32_MAX)) {
    out = int32_t(uint32_t(v));
    return true;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  out = int32_t(v);
  return true;
}

String Copy(StringView s, int64_t index1, int64_t count) {
  if (index1 < 1) index1 = 1;
  if (count <= 0 || index1 > int64_t(s.size())) return {};
  const size_t start = size_t(index1 - 1);
  return String(s.substr(start, size_t(std::min<int64_t>(count, int64_t(s.size() - start)))));
}

int32_t Pos(StringView sub, StringView s, int32_t offset) {
  if (sub.empty() || offset < 1 || size_t(offset) > s.size()) return 0;
  const size_t p = s.find(sub, size_t(offset - 1));
  return p == StringView::npos ? 0 : int32_t(p + 1);
}

}  // namespace ht
