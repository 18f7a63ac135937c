#include "core/encoding/utf8_escape.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ht {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Worst cases per code unit: "&#xFFFD;" (8 bytes) for an unpaired surrogate, ten
// bytes for a pair (two units); the fixed-size moves below write at most eight
// bytes past the end of what they keep.
static_assert(Utf8EscapeBytesPerUnit >= 8 && Utf8EscapeSlack >= 8);

// The escape of each ASCII character in one mode, padded to eight bytes so it is
// copied with one fixed-size move; Len 0 for a character written as it is.
struct TAsciiEscapes {
  struct TRep {
    char S[8] = {};
    uint8_t Len = 0;
  };
  TRep Rep[2][128];
  constexpr void Set(int Mode, char c, const char* s) {
    TRep& r = Rep[Mode][int(c)];
    r.Len = 0;
    while (s[r.Len]) r.S[r.Len] = s[r.Len], ++r.Len;
  }
  constexpr TAsciiEscapes() {
    for (int m = 0; m < 2; ++m) {
      for (char c = 0; c <= 8; ++c) {
        Rep[m][int(c)].S[0] = '&', Rep[m][int(c)].S[1] = '#';
        Rep[m][int(c)].S[2] = char('0' + c), Rep[m][int(c)].S[3] = ';';
        Rep[m][int(c)].Len = 4;
      }
      Set(m, '&', "&amp;");
      Set(m, '<', "&lt;");
      Set(m, '>', "&gt;");
    }
    Set(1, '\t', "&#9;");
    Set(1, '"', "&quot;");
  }
};
constexpr TAsciiEscapes kAsciiEscapes;

#if defined(__SSE2__)
// A bit pair per lane of v that must leave the vector path: not ASCII, or escaped
// in mode M.
template <TUtf8Escape M>
inline unsigned VectorStops(__m128i v) {
  const __m128i zero = _mm_setzero_si128();
  __m128i stop = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(int16_t(0xFF80))), zero);
  stop = _mm_xor_si128(stop, _mm_set1_epi16(-1));  // lanes of 0x80 and above
  if constexpr (M != TUtf8Escape::None) {
    // Lanes past 0x7F are stops already, so a signed compare does for 0 to 8 (9).
    stop =
        _mm_or_si128(stop, _mm_cmplt_epi16(v, _mm_set1_epi16(M == TUtf8Escape::XmlText ? 9 : 10)));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16('&')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi16(_mm_or_si128(v, _mm_set1_epi16(2)),
                                              _mm_set1_epi16('>')));  // < and >
    if constexpr (M != TUtf8Escape::XmlText)
      stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16('"')));
  }
  return unsigned(_mm_movemask_epi8(stop));
}
#endif

template <TUtf8Escape M>
char* EncodeUtf8(char* d, const Char* p, const Char* const e) {
  while (p < e) {
#if defined(__SSE2__)
    // Eight units at a time while they are plain ASCII.
    while (e - p >= 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned stops = VectorStops<M>(v);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
      if (stops == 0) {
        p += 8, d += 8;
        continue;
      }
      const unsigned clean = unsigned(std::countr_zero(stops)) / 2;
      p += clean, d += clean;
      break;
    }
    if (p >= e) break;
#endif
    // Units one by one up to the next ASCII character, after which the vector path
    // is tried again.
    Char c;
    while ((c = *p++) >= 0x80) {
      if (c < 0x800) {
        if (M != TUtf8Escape::None && c == 0xA0) {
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
      const TAsciiEscapes::TRep& r = kAsciiEscapes.Rep[M != TUtf8Escape::XmlText][c];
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

}  // namespace

char* EncodeUtf8Escaped(TUtf8Escape Mode, char* d, const Char* p, const Char* e) {
  switch (Mode) {
    case TUtf8Escape::None:
      return EncodeUtf8<TUtf8Escape::None>(d, p, e);
    case TUtf8Escape::XmlText:
      return EncodeUtf8<TUtf8Escape::XmlText>(d, p, e);
    case TUtf8Escape::XmlAttr:
      return EncodeUtf8<TUtf8Escape::XmlAttr>(d, p, e);
    case TUtf8Escape::HtmlAttr:
      return EncodeUtf8<TUtf8Escape::HtmlAttr>(d, p, e);
  }
  return d;
}

}  // namespace ht
