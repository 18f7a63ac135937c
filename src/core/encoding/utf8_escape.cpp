#include "core/encoding/utf8_escape.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace ht {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Worst cases per code unit: "&#xFFFD;" (8 bytes) for an unpaired surrogate, ten
// bytes for a pair (two units); the fixed-size moves below write at most sixteen
// bytes from where they start, which is within eight bytes per unit of a block.
static_assert(Utf8EscapeBytesPerUnit >= 8 && Utf8EscapeSlack >= 16);

constexpr bool Escaping(TUtf8Escape M) {
  return M != TUtf8Escape::None;
}

// The escape of each ASCII character in one mode (rows: XML text, XML attribute, HTML
// attribute), padded to eight bytes so it is copied with one fixed-size move; Len 0
// for a character written as it is.
struct TAsciiEscapes {
  struct TRep {
    char S[8] = {};
    uint8_t Len = 0;
  };
  TRep Rep[3][128];
  constexpr void Set(int Mode, char c, const char* s) {
    TRep& r = Rep[Mode][int(c)];
    r.Len = 0;
    while (s[r.Len]) r.S[r.Len] = s[r.Len], ++r.Len;
  }
  constexpr TAsciiEscapes() {
    for (int m = 0; m < 3; ++m) {
      for (char c = 0; c <= 8; ++c) {
        Rep[m][int(c)].S[0] = '&', Rep[m][int(c)].S[1] = '#';
        Rep[m][int(c)].S[2] = char('0' + c), Rep[m][int(c)].S[3] = ';';
        Rep[m][int(c)].Len = 4;
      }
      Set(m, '&', "&amp;");
      Set(m, '<', "&lt;");
      Set(m, '>', "&gt;");
    }
    for (int m = 1; m < 3; ++m) {
      Set(m, '\t', "&#9;");
      Set(m, '"', "&quot;");
    }
    // A reader turns raw line breaks in an XML attribute into spaces.
    Set(1, '\n', "&#10;");
    Set(1, '\r', "&#13;");
    // And a raw CR or CR LF in XML text into a line feed.
    Set(0, '\r', "&#13;");
  }
};
constexpr TAsciiEscapes kAsciiEscapes;

template <TUtf8Escape M>
inline const TAsciiEscapes::TRep& AsciiEscape(Char c) {
  return kAsciiEscapes.Rep[M == TUtf8Escape::XmlText ? 0 : M == TUtf8Escape::XmlAttr ? 1 : 2][c];
}

#if defined(__SSE2__)
// Lane masks of eight UTF-16 units, one bit per lane (bit i for unit i).
inline unsigned LaneBits(__m128i Lanes16) {
  return unsigned(_mm_movemask_epi8(_mm_packs_epi16(Lanes16, _mm_setzero_si128())));
}

// The units of v written as one or two bytes without escaping: all but the escaped
// ASCII characters, U+00A0 when M escapes it, and units from U+0800 up (three bytes,
// surrogates). A bit per unit that is not.
template <TUtf8Escape M>
inline unsigned StopBits(__m128i v) {
  const __m128i below800 =
      _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(int16_t(0xF800))), _mm_setzero_si128());
  __m128i stop = _mm_xor_si128(below800, _mm_set1_epi16(-1));
  if constexpr (Escaping(M)) {
    // Lanes of 0x8000 and above are stops already, so a signed compare does for 0
    // to 8 (to 9, TAB, in HTML attribute values; to 13, CR, in XML ones, where the
    // scalar path writes VT and FF as they are).
    constexpr int16_t below = M == TUtf8Escape::XmlText ? 9 : M == TUtf8Escape::XmlAttr ? 14 : 10;
    stop = _mm_or_si128(stop, _mm_cmplt_epi16(v, _mm_set1_epi16(below)));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16('&')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi16(_mm_or_si128(v, _mm_set1_epi16(2)),
                                              _mm_set1_epi16('>')));  // < and >
    stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16(0xA0)));
    if constexpr (M != TUtf8Escape::XmlText)
      stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16('"')));
    else
      stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16('\r')));
  }
  return LaneBits(stop);
}

// A bit per unit of U+0080 and above.
inline unsigned WideBits(__m128i v) {
  return LaneBits(_mm_xor_si128(
      _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(int16_t(0xFF80))), _mm_setzero_si128()),
      _mm_set1_epi16(-1)));
}

// The vector paths below take eight units at a time from p on, as long as none
// needs the scalar path, and return where they stopped (at such a unit, or at e).
// Fewer than eight units at the end are taken as the last eight of the text when
// all of those are clean: the ones before p were written as they stand right before
// the output position (from Begin on, this call's start), so the block is written
// that many bytes back, over the same bytes.

// Plain ASCII.
template <TUtf8Escape M>
const Char* AsciiRun(char*& Out, const Char* const Begin, const Char* p, const Char* const e) {
  char* d = Out;
  while (e - p >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned stops = StopBits<M>(v) | WideBits(v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
    if (stops != 0) {
      const unsigned clean = unsigned(std::countr_zero(stops));
      Out = d + clean;
      return p + clean;
    }
    p += 8, d += 8;
  }
  if (p < e && e - Begin >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e - 8));
    if ((StopBits<M>(v) | WideBits(v)) == 0) {
      const ptrdiff_t back = 8 - (e - p);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d - back), _mm_packus_epi16(v, v));
      d += e - p, p = e;
    }
  }
  Out = d;
  return p;
}

// For each set of two-byte lanes among eight (bit i for unit i), the byte shuffle
// that packs the lanes' bytes together: the low byte of every lane (the ASCII
// character or the lead byte), the high byte (the trail byte) of two-byte lanes.
struct TPackShuffles {
  alignas(16) uint8_t Index[256][16] = {};
  uint8_t Bits[256] = {};  // the number of lanes, a popcount that needs no POPCNT
  constexpr TPackShuffles() {
    for (int m = 0; m < 256; ++m) {
      for (int i = 0; i < 8; ++i) Bits[m] += uint8_t((m >> i) & 1);
      int k = 0;
      for (int i = 0; i < 8; ++i) {
        Index[m][k++] = uint8_t(2 * i);
        if (m & (1 << i)) Index[m][k++] = uint8_t(2 * i + 1);
      }
      while (k < 16) Index[m][k++] = 0x80;  // zero
    }
  }
};
constexpr TPackShuffles kPackShuffles;

// The UTF-8 of eight units below U+0800 (Wide: those of U+0080 and up, a bit each),
// packed into the first 8 + Bits[Wide] bytes: each unit becomes its UTF-8 in a
// 16-bit lane (the lead byte low), and one byte shuffle packs the lanes.
__attribute__((target("ssse3"))) inline __m128i PackTwoByte(__m128i v, unsigned Wide) {
  const __m128i ascii16 =
      _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(int16_t(0xFF80))), _mm_setzero_si128());
  const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
  const __m128i trail =
      _mm_slli_epi16(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80)), 8);
  const __m128i lanes =
      _mm_or_si128(_mm_and_si128(ascii16, v), _mm_andnot_si128(ascii16, _mm_or_si128(lead, trail)));
  return _mm_shuffle_epi8(
      lanes, _mm_load_si128(reinterpret_cast<const __m128i*>(kPackShuffles.Index[Wide])));
}

// One- and two-byte characters mixed (Cyrillic, Greek, Latin with accents).
template <TUtf8Escape M>
__attribute__((target("ssse3"))) const Char* MixedRun(char*& Out, const Char* const Begin,
                                                      const Char* p, const Char* const e) {
  char* d = Out;
  while (e - p >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned stops = StopBits<M>(v), wide = WideBits(v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), PackTwoByte(v, wide));
    if (stops != 0) {
      const unsigned clean = unsigned(std::countr_zero(stops));
      Out = d + clean + kPackShuffles.Bits[wide & ((1u << clean) - 1)];
      return p + clean;
    }
    p += 8, d += 8 + kPackShuffles.Bits[wide];
  }
  if (p < e && e - Begin >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e - 8));
    if (StopBits<M>(v) == 0) {
      const unsigned wide = WideBits(v), done = unsigned(8 - (e - p));
      const unsigned back = done + kPackShuffles.Bits[wide & ((1u << done) - 1)];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d - back), PackTwoByte(v, wide));
      d += 8 + kPackShuffles.Bits[wide] - back, p = e;
    }
  }
  Out = d;
  return p;
}

const bool kHasSsse3 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

template <TUtf8Escape M, bool Mixed>
char* EncodeUtf8(char* d, const Char* p, const Char* const e) {
  [[maybe_unused]] const Char* const begin = p;
  while (p < e) {
#if defined(__SSE2__)
    if (e - begin >= 8) {
      p = Mixed ? MixedRun<M>(d, begin, p, e) : AsciiRun<M>(d, begin, p, e);
      if (p >= e) break;
    }
#endif
    // Units one by one up to the next ASCII character, after which the vector path
    // is tried again.
    Char c;
    while ((c = *p++) >= 0x80) {
      if (c < 0x800) {
        if (Escaping(M) && c == 0xA0) {
          std::memcpy(d, M == TUtf8Escape::HtmlAttr ? "&nbsp;\0\0" : "&#160;\0\0", 8);
          d += 6;
        } else {
          d[0] = char(0xC0 | (c >> 6));
          d[1] = char(0x80 | (c & 0x3F));
          d += 2;
        }
      } else if (!IsSurrogate(c)) {
        d[0] = char(0xE0 | (c >> 12));
        d[1] = char(0x80 | ((c >> 6) & 0x3F));
        d[2] = char(0x80 | (c & 0x3F));
        d += 3;
      } else if (IsHighSurrogate(c) && p < e && IsLowSurrogate(*p)) {
        const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(*p++) - 0xDC00);
        if constexpr (M == TUtf8Escape::XmlText) {  // text writes a pair as a character reference
          std::memcpy(d, "&#x", 3);
          for (int i = 0; i < 6; ++i) d[3 + i] = kHexDigits[(cp >> (4 * (5 - i))) & 15];
          d[9] = ';';
          d += 10;
        } else {
          d[0] = char(0xF0 | (cp >> 18));
          d[1] = char(0x80 | ((cp >> 12) & 0x3F));
          d[2] = char(0x80 | ((cp >> 6) & 0x3F));
          d[3] = char(0x80 | (cp & 0x3F));
          d += 4;
        }
      } else if constexpr (M == TUtf8Escape::None) {
        std::memcpy(d, "\xEF\xBF\xBD", 3);  // U+FFFD
        d += 3;
      } else {
        std::memcpy(d, "&#xFFFD;", 8);
        d += 8;
      }
      if (p >= e) return d;
    }
    if constexpr (M == TUtf8Escape::None) {
      *d++ = char(c);
    } else {
      const TAsciiEscapes::TRep& r = AsciiEscape<M>(c);
      if (r.Len == 0) {
        *d++ = char(c);
      } else {
        std::memcpy(d, r.S, 8);
        d += r.Len;
      }
    }
  }
  return d;
}

// What EncodeUtf8 writes, counted.
template <TUtf8Escape M>
size_t Utf8Length(const Char* p, const Char* const e) {
  [[maybe_unused]] const Char* const begin = p;
  size_t n = 0;
  while (p < e) {
#if defined(__SSE2__)
    while (e - p >= 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned stops = StopBits<M>(v), wide = WideBits(v);
      if (stops == 0) {
        n += 8 + kPackShuffles.Bits[wide];
        p += 8;
        continue;
      }
      const unsigned clean = unsigned(std::countr_zero(stops));
      n += clean + kPackShuffles.Bits[wide & ((1u << clean) - 1)];
      p += clean;
      break;
    }
    if (p >= e) break;
    if (e - p < 8 && e - begin >= 8) {  // the last units as part of the last eight
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e - 8));
      const unsigned done = unsigned(8 - (e - p));
      if ((StopBits<M>(v) >> done) == 0) {
        n += size_t(e - p) + kPackShuffles.Bits[WideBits(v) >> done];
        break;
      }
    }
#endif
    const Char c = *p++;
    if (c < 0x80) {
      n += Escaping(M) && AsciiEscape<M>(c).Len ? AsciiEscape<M>(c).Len : 1;
    } else if (c < 0x800) {
      n += Escaping(M) && c == 0xA0 ? 6 : 2;
    } else if (!IsSurrogate(c)) {
      n += 3;
    } else if (IsHighSurrogate(c) && p < e && IsLowSurrogate(*p)) {
      ++p;
      n += M == TUtf8Escape::XmlText ? 10 : 4;
    } else {
      n += Escaping(M) ? 8 : 3;
    }
  }
  return n;
}

template <TUtf8Escape M>
char* Encode(char* d, const Char* p, const Char* e) {
#if defined(__SSE2__)
  if (kHasSsse3) return EncodeUtf8<M, true>(d, p, e);
#endif
  return EncodeUtf8<M, false>(d, p, e);
}

}  // namespace

char* EncodeUtf8Escaped(TUtf8Escape Mode, char* d, const Char* p, const Char* e) {
  switch (Mode) {
    case TUtf8Escape::None:
      return Encode<TUtf8Escape::None>(d, p, e);
    case TUtf8Escape::XmlText:
      return Encode<TUtf8Escape::XmlText>(d, p, e);
    case TUtf8Escape::XmlAttr:
      return Encode<TUtf8Escape::XmlAttr>(d, p, e);
    case TUtf8Escape::HtmlAttr:
      return Encode<TUtf8Escape::HtmlAttr>(d, p, e);
  }
  return d;
}

size_t Utf8EscapedLength(TUtf8Escape Mode, const Char* p, const Char* e) noexcept {
  switch (Mode) {
    case TUtf8Escape::None:
      return Utf8Length<TUtf8Escape::None>(p, e);
    case TUtf8Escape::XmlText:
      return Utf8Length<TUtf8Escape::XmlText>(p, e);
    case TUtf8Escape::XmlAttr:
      return Utf8Length<TUtf8Escape::XmlAttr>(p, e);
    case TUtf8Escape::HtmlAttr:
      return Utf8Length<TUtf8Escape::HtmlAttr>(p, e);
  }
  return 0;
}

}  // namespace ht
