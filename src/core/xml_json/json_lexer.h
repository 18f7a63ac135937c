// The definitions of TJSONLexer and TJSONGrammar (declared in json_tokenizer.h), for
// the files that instantiate them: json_tokenizer.cpp (THtJSONTokenizer,
// THtJSONParser) and json_tree.cpp (the node-tree readers of text and of bytes,
// which inline the walk and the builder into one loop).
//
// What depends on the unit type is small: a character of UTF-8 text takes one to
// four bytes where UTF-16 takes one or two units, so identifiers step by characters
// and copied text is decoded; characters from 256 up (lead bytes from C4 up) are
// identifier characters in both. Everything else reads units below 128 only. Every
// byte from 80 hex up that the reader of bytes passes is checked as UTF-8 on the way
// (TNotUtf8), so a document it reads whole was well-formed UTF-8.
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/base/ascii_widen.h"
#include "core/xml_json/json_tokenizer.h"

namespace ht {

namespace json_detail {

using enum THtJSONTokenType;

struct TCharTables {
  THtJSONTokenType cls[256] = {};  // all jtUnknown to begin with
  bool ident[256] = {};            // by UTF-16 unit below 256
  bool identByte[256] = {};        // by UTF-8 byte at the start of a character
  constexpr TCharTables() {
    cls[9] = cls[10] = cls[13] = cls[32] = jtSpace;
    cls[u'"'] = cls[u'\''] = jtString;
    cls[u','] = jtComma;
    cls[u'-'] = cls[u'.'] = jtNumber;
    for (int c = u'0'; c <= u'9'; ++c) cls[c] = jtNumber;
    cls[u':'] = jtColon;
    cls[u'['] = jtArrayStart;
    cls[u']'] = jtArrayEnd;
    cls[u'{'] = jtObjectStart;
    cls[u'}'] = jtObjectEnd;
    cls[u'_'] = jtIdent;
    for (int c = u'a'; c <= u'z'; ++c) cls[c] = jtIdent;

    ident[u'-'] = ident[u'_'] = true;
    for (int c = u'0'; c <= u'9'; ++c) ident[c] = true;
    for (int c = u'A'; c <= u'Z'; ++c) ident[c] = true;
    for (int c = u'a'; c <= u'z'; ++c) ident[c] = true;
    // Characters from U+0100 up are identifier characters: UTF-16 units from 256 up,
    // UTF-8 lead bytes from C4 up (C2 and C3 lead U+0080 to U+00FF, which are not).
    for (int c = 0; c < 256; ++c) identByte[c] = ident[c] || c >= 0xC4;
  }
};
inline constexpr TCharTables kTables;

inline constexpr bool IsUtf8Unit(const uint8_t*) {
  return true;
}
inline constexpr bool IsUtf8Unit(const char16_t*) {
  return false;
}

// Raised by the reader of bytes at the first byte that is not part of well-formed
// UTF-8; the caller then reads the text the bytes decode to instead.
struct TNotUtf8 {};

// The length of the well-formed UTF-8 sequence at p (before End) and its code point;
// TNotUtf8 when there is none.
inline size_t CheckedChar(const uint8_t* p, const uint8_t* End, uint32_t& Cp) {
  const uint8_t b = p[0];
  if (b < 0x80) {
    Cp = b;
    return 1;
  }
  const auto cont = [](uint8_t c) { return (c & 0xC0) == 0x80; };
  const ptrdiff_t room = End - p;
  if (b >= 0xC2 && b <= 0xDF) {
    if (room >= 2 && cont(p[1])) {
      Cp = (uint32_t(b & 0x1F) << 6) | (p[1] & 0x3F);
      return 2;
    }
  } else if (b >= 0xE0 && b <= 0xEF) {
    const uint8_t lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    if (room >= 3 && p[1] >= lo && p[1] <= hi && cont(p[2])) {
      Cp = (uint32_t(b & 0x0F) << 12) | (uint32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      return 3;
    }
  } else if (b >= 0xF0 && b <= 0xF4) {
    const uint8_t lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    if (room >= 4 && p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3])) {
      Cp = (uint32_t(b & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) |
           (uint32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      return 4;
    }
  }
  throw TNotUtf8();
}

// Units of the character at p: one for UTF-16 (a pair's halves are characters of
// their own, both identifier characters), the length of the UTF-8 sequence (checked).
inline size_t CharUnits(const char16_t*, const char16_t*) {
  return 1;
}
inline size_t CharUnits(const uint8_t* p, const uint8_t* End) {
  uint32_t cp;
  return *p < 0x80 ? 1 : CheckedChar(p, End, cp);
}

inline bool IsIdentUnit(char16_t c) {
  return c >= 256 || kTables.ident[c];
}
inline bool IsIdentUnit(uint8_t c) {
  return kTables.identByte[c];
}

// Eight bytes at p as one word, the first byte lowest (the word-at-a-time scans
// are used on little-endian machines only).
inline constexpr bool kWords = std::endian::native == std::endian::little;
inline uint64_t Load8(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kHighs = 0x8080808080808080ull;
// The high bit of every byte of W below N (N at most 128), exact up to the lowest
// such byte (a borrow may mark bytes above it).
inline uint64_t BytesBelow(uint64_t W, uint8_t N) {
  return (W - kOnes * N) & ~W & kHighs;
}
inline uint64_t BytesEqual(uint64_t W, uint8_t B) {
  return BytesBelow(W ^ (kOnes * B), 1);
}
// Index of the first byte marked in a non-zero mask of the above.
inline size_t FirstMarked(uint64_t Mask) {
  return size_t(std::countr_zero(Mask)) >> 3;
}

inline void AppendUnits(String& Out, const char16_t* From, const char16_t* To) {
  Out.append(From, To);
}

// Appends the UTF-16 form of the UTF-8 text [From, To); TNotUtf8 when it is not
// well-formed.
inline void AppendUnits(String& Out, const uint8_t* From, const uint8_t* To) {
  const size_t at = Out.size();
  // A byte gives at most one unit (four bytes give a pair).
  Out.resize(at + size_t(To - From));
  bool valid = true;
  const size_t n =
      DecodeUtf8To(std::string_view(reinterpret_cast<const char*>(From), size_t(To - From)),
                   Out.data() + at, valid);
  if (!valid) throw TNotUtf8();
  Out.resize(at + n);
}

// Appends the UTF-16 form of [From, To), which holds ASCII bytes only.
inline void AppendAscii(String& Out, const uint8_t* From, const uint8_t* To) {
  const size_t n = size_t(To - From), at = Out.size();
  Out.resize(at + n);
  WidenAscii(From, n, Out.data() + at);
}

[[noreturn]] inline void Fail(const char16_t* Message) {
  throw EHtJSONParserException(String(Message));
}

[[noreturn]] inline void NumberError() {
  throw EConvertError(u"Incorrect number");
}

inline bool IsDigit(unsigned c) {
  return c - u'0' < 10;
}

inline bool IsScalar(THtJSONTokenType t) {
  return t == jtString || t == jtNumber || t == jtValue;
}

inline constexpr const char16_t* kNameExpected = u"Name expected";
inline constexpr const char16_t* kValueExpected = u"Value expected";
inline constexpr const char16_t* kTokenExpected = u"Incorrect JSON, token expected.";
inline constexpr const char16_t* kNotTerminated = u"JSON is not terminated properly";

}  // namespace json_detail

// ---------------------------------------------------------------------------------
// TJSONLexer

template <class TUnit>
void TJSONLexer<TUnit>::Init(const TUnit* Begin, const TUnit* End) noexcept {
  FBegin = FP = Begin;
  FEnd = End;
  while (FP < FEnd && *FP <= 32) ++FP;
}

template <class TUnit>
int32_t TJSONLexer<TUnit>::Line() const noexcept {
  int32_t n = 0;
  for (const TUnit* q = FBegin; q < FP; ++q) n += *q == u'\n';
  return n;
}

template <class TUnit>
void TJSONLexer<TUnit>::AppendText(const TUnit* From, const TUnit* To) {
  json_detail::AppendUnits(Value, From, To);
}

template <class TUnit>
size_t TJSONLexer<TUnit>::Decode(const TJSONText<TUnit>& T, Char* Out) {
  if (T.Decoded) {
    std::copy(T.Decoded->begin(), T.Decoded->end(), Out);
    return T.Decoded->size();
  }
  const size_t n = size_t(T.End - T.Begin);
  if constexpr (std::is_same_v<TUnit, uint8_t>) {
    if (T.Ascii) {
      WidenAscii(T.Begin, n, Out);
      return n;
    }
    bool valid = true;
    const size_t r =
        DecodeUtf8To(std::string_view(reinterpret_cast<const char*>(T.Begin), n), Out, valid);
    if (!valid) throw json_detail::TNotUtf8();
    return r;
  } else {
    std::copy(T.Begin, T.End, Out);
    return n;
  }
}

template <class TUnit>
bool TJSONLexer<TUnit>::NextToken() {
  using namespace json_detail;
  if (FP >= FEnd) {
    Eof = true;
    return false;
  }
  StartPos = Offset();
  const unsigned c = *FP;
  const THtJSONTokenType cls = c < 256 ? kTables.cls[c] : jtUnknown;
  bool result = true;
  switch (cls) {
    case jtSpace: {
      TokenType = jtSpace;
      const TUnit* start = FP;
      const TUnit* q = start + 1;
      while (q < FEnd && *q <= 32) ++q;
      FP = q;
      if (q - start > 1) {
        Value.clear();
        AppendText(start, q);
      }
      result = q < FEnd;
      break;
    }
    case jtString:
      ReadString();
      break;
    case jtComma:
    case jtColon:
    case jtArrayStart:
    case jtArrayEnd:
    case jtObjectStart:
    case jtObjectEnd:
      TokenType = cls;
      ++FP;
      break;
    case jtNumber:
      ReadNumber();
      break;
    case jtIdent:
      ReadIdent();
      break;
    default:
      ReadIdent();
      TokenType = jtUnknown;
      break;
  }
  EndPos = Offset();
  return result;
}

template <class TUnit>
const TUnit* TJSONLexer<TUnit>::PassBlanks(const TUnit* q) const noexcept {
  using namespace json_detail;
#ifdef __SSE2__
  if constexpr (std::is_same_v<TUnit, uint8_t>) {
    // A line end and its indentation mostly fit in sixteen bytes: the first byte
    // above 32 is found in one step, without a branch per run of blanks.
    const __m128i blanks = _mm_set1_epi8(32);
    while (FEnd - q >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const auto blank = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, blanks), v)));
      if (blank != 0xFFFF) return q + std::countr_one(blank);
      q += 16;
    }
  }
#endif
  if constexpr (std::is_same_v<TUnit, uint8_t> && kWords) {
    // Indentation: runs of spaces eight bytes at a time.
    while (FEnd - q >= 8) {
      const uint64_t x = Load8(q) ^ (kOnes * ' ');
      if (x == 0) {
        q += 8;
        continue;
      }
      q += size_t(std::countr_zero(x)) >> 3;
      if (*q > 32) break;
      ++q;
    }
  }
  while (q < FEnd && *q <= 32) ++q;
  return q;
}

template <class TUnit>
bool TJSONLexer<TUnit>::NextNSToken() {
  const TUnit* q = FP;
  // Most tokens follow the one before without blanks (a colon, a comma, a close).
  if (FEnd > q && *q > 32) return NextToken();
  q = PassBlanks(q);
  if (q != FP && q >= FEnd) {
    // Blanks up to the end: what NextToken reports for them.
    const TUnit* start = FP;
    StartPos = Offset();
    FP = q;
    EndPos = Offset();
    TokenType = THtJSONTokenType::jtSpace;
    if (q - start > 1) {
      Value.clear();
      AppendText(start, q);
    }
    return false;
  }
  FP = q;
  return NextToken();
}

template <class TUnit>
void TJSONLexer<TUnit>::ReadIdent() {
  using namespace json_detail;
  const TUnit* start = FP;
  const TUnit* q = start;
  unsigned high = 0;  // the units that start characters ORed: below 128 for ASCII
  if (q < FEnd) {
    high |= *q;
    q += CharUnits(q, FEnd);
  }
  while (q < FEnd && IsIdentUnit(*q)) {
    high |= *q;
    q += CharUnits(q, FEnd);
  }
  FP = q;
  if (DeferStrings) {
    FRawBegin = start;
    FRawEnd = q;
    FRawAscii = std::is_same_v<TUnit, uint8_t> && high < 128;
  } else {
    FRawBegin = nullptr;
    Value.clear();
    AppendText(start, q);
  }
  // Exactly true, false or null.
  const auto is = [start, q](const char* Word, size_t N) {
    if (size_t(q - start) != N) return false;
    for (size_t i = 0; i < N; ++i)
      if (start[i] != TUnit(Word[i])) return false;
    return true;
  };
  TokenType = is("true", 4) || is("null", 4) || is("false", 5) ? jtValue : jtIdent;
}

template <class TUnit>
void TJSONLexer<TUnit>::ReadNumber() {
  using namespace json_detail;
  const TUnit* q = FP;
  const TUnit* end = FEnd;
  // The unit at r, 0 at the end (as the NUL after a string).
  const auto at = [end](const TUnit* r) -> unsigned { return r < end ? unsigned(*r) : 0u; };
  if (at(q) == u'-') ++q;
  if (!IsDigit(at(q))) NumberError();
  if (at(q) == u'0' && IsDigit(at(q + 1))) NumberError();
  while (IsDigit(at(q))) ++q;
  if (at(q) == u'.') {
    ++q;
    if (!IsDigit(at(q))) NumberError();
    while (IsDigit(at(q))) ++q;
  }
  if ((at(q) == u'e' || at(q) == u'E') &&
      (at(q + 1) == u'+' || at(q + 1) == u'-' || IsDigit(at(q + 1)))) {
    ++q;
    if (at(q) == u'+') ++q;
    if (at(q) == u'-') ++q;
    if (!IsDigit(at(q))) NumberError();
    for (int32_t e = 0; IsDigit(at(q)) && e < 214748364; ++q) e = e * 10 + int32_t(at(q) - u'0');
  }
  if (DeferStrings) {
    FRawBegin = FP;
    FRawEnd = q;
    FRawAscii = true;  // a number is digits, signs, points and "e"
  } else {
    FRawBegin = nullptr;
    Value.clear();
    if constexpr (std::is_same_v<TUnit, uint8_t>)
      AppendAscii(Value, FP, q);
    else
      AppendText(FP, q);
  }
  FP = q;
  TokenType = jtNumber;
}

template <class TUnit>
void TJSONLexer<TUnit>::EscapeError() const {
  throw EHtJSONParserException(String(u"Incorrect unicode escape at line ") + IntToStr(Line()));
}

template <class TUnit>
void TJSONLexer<TUnit>::ReadEscape() {
  using namespace json_detail;
  const TUnit* q = FP;
  const TUnit* end = FEnd;
  if (q >= end) Fail(u"Unterminated string");
  Char r;
  switch (*q) {
    case u'"':
      r = u'"';
      break;
    case u'/':
      r = u'/';
      break;
    case u'\\':
      r = u'\\';
      break;
    case u'b':
      r = 8;
      break;
    case u'f':
      r = 12;
      break;
    case u'n':
      r = 10;
      break;
    case u'r':
      r = 13;
      break;
    case u't':
      r = 9;
      break;
    case u'u': {
      ++q;
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i, ++q) {
        const int d = q < end ? HexDigitValue(Char(*q)) : -1;
        if (d < 0) {
          FP = q;
          EscapeError();
        }
        v = v * 16 + uint32_t(d);
      }
      FP = q;
      Value.push_back(Char(v));
      return;
    }
    case u'x': {
      // The next two UTF-16 units taken as hexadecimal digits; when either is not
      // one, the escape stands for U+FFFD (replacement character).
      if constexpr (std::is_same_v<TUnit, char16_t>) {
        if (end - q < 3) {
          FP = end;
          Fail(u"Unterminated string");
        }
        const int hi = HexDigitValue(q[1]);
        const int lo = HexDigitValue(q[2]);
        FP = q + 3;
        Value.push_back(hi < 0 || lo < 0 ? Char(0xFFFD) : Char(hi * 16 + lo));
      } else {
        // A character beyond U+FFFF is two units: when it is the first, it is both;
        // when it is the second, its low half stays as a character of the string.
        const uint8_t* r1 = q + 1;
        if (r1 >= end) {
          FP = end;
          Fail(u"Unterminated string");
        }
        uint32_t c1, c2;
        const size_t n1 = CheckedChar(r1, end, c1);
        if (c1 >= 0x10000) {
          FP = r1 + n1;
          Value.push_back(Char(0xFFFD));
          return;
        }
        const uint8_t* r2 = r1 + n1;
        if (r2 >= end) {
          FP = end;
          Fail(u"Unterminated string");
        }
        const size_t n2 = CheckedChar(r2, end, c2);
        FP = r2 + n2;
        if (c2 >= 0x10000) {
          Value.push_back(Char(0xFFFD));
          FSplitLow = Char(0xDC00 + ((c2 - 0x10000) & 0x3FF));
          Value.push_back(FSplitLow);
          return;
        }
        const int hi = HexDigitValue(Char(c1));
        const int lo = HexDigitValue(Char(c2));
        Value.push_back(hi < 0 || lo < 0 ? Char(0xFFFD) : Char(hi * 16 + lo));
      }
      return;
    }
    default:
      EscapeError();
  }
  FP = q + 1;
  Value.push_back(r);
}

template <class TUnit>
void TJSONLexer<TUnit>::ReadString() {
  using namespace json_detail;
  const TUnit quote = *FP;
  const TUnit* end = FEnd;
#ifdef __SSE2__
  if constexpr (std::is_same_v<TUnit, uint8_t>) {
    // Most strings are in double quotes, without escapes, and left where they
    // stand: they are found sixteen bytes a step; the rest is read below.
    if (quote == '"' && DeferStrings) {
      const uint8_t* q = FP + 1;
      unsigned highs = 0;
      const __m128i quotes = _mm_set1_epi8('"'), slashes = _mm_set1_epi8('\\');
      const __m128i controls = _mm_set1_epi8(31);
      while (end - q >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, controls), v);  // below 32
        const auto stop = unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, slashes)), control)));
        if (stop == 0) {
          highs |= unsigned(_mm_movemask_epi8(v));
          q += 16;
          continue;
        }
        const unsigned k = unsigned(std::countr_zero(stop));
        if (q[k] != '"') break;
        highs |= unsigned(_mm_movemask_epi8(v)) & ((1u << k) - 1);
        FRawBegin = FP + 1;
        FRawEnd = q + k;
        FRawAscii = highs == 0;
        FP = q + k + 1;
        TokenType = jtString;
        return;
      }
    }
  }
#endif
  FRawBegin = nullptr;
  Value.clear();
  const TUnit* seg = FP + 1;
  const TUnit* q = seg;
  Char segLow = 0;  // the low half of a pair that an escape split, before seg
  // The bytes of the segment from seg ORed together: without a high bit it is
  // ASCII, widened without decoding (bytes only).
  uint64_t high = 0;
  const auto append = [&](const TUnit* From, const TUnit* To) {
    if constexpr (std::is_same_v<TUnit, uint8_t>) {
      if ((high & kHighs) == 0) return AppendAscii(Value, From, To);
    }
    AppendText(From, To);
  };
  for (;;) {
    // The plain characters of the string, up to its quote, an escape or a control;
    // bytes many at a time. Stopped: the wide steps found where they end.
    bool stopped = false;
    if constexpr (std::is_same_v<TUnit, uint8_t>) {
#ifdef __SSE2__
      // Sixteen bytes a step while they last, then eight.
      const __m128i quotes = _mm_set1_epi8(char(quote)), slashes = _mm_set1_epi8('\\');
      const __m128i controls = _mm_set1_epi8(31);
      while (end - q >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, controls), v);  // below 32
        const auto stop = unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, slashes)), control)));
        auto highs = unsigned(_mm_movemask_epi8(v));
        if (stop != 0) {
          const unsigned k = unsigned(std::countr_zero(stop));
          highs &= (1u << k) - 1;  // the bytes before the stop
          q += k;
          stopped = true;
        } else {
          q += 16;
        }
        if (highs != 0) high = kHighs;
        if (stopped) break;
      }
#endif
      while (!stopped && kWords && end - q >= 8) {
        const uint64_t w = Load8(q);
        const uint64_t stop = BytesEqual(w, quote) | BytesEqual(w, '\\') | BytesBelow(w, 32);
        if (stop) {
          const size_t k = FirstMarked(stop);
          high |= w & ((uint64_t(1) << (k * 8)) - 1);  // the bytes before the stop
          q += k;
          stopped = true;
          break;
        }
        high |= w;
        q += 8;
      }
    }
    if (!stopped)
      for (; q < end && *q != quote && *q != u'\\' && *q >= 32; ++q) high |= uint64_t(*q) << 56;
    if (q >= end) {
      FP = end;
      Fail(u"Unterminated string");
    }
    const TUnit c = *q;
    if (c == quote) {
      if (DeferStrings && seg == FP + 1) {
        // No escape: the string stays where it stands.
        FRawBegin = seg;
        FRawEnd = q;
        FRawAscii = std::is_same_v<TUnit, uint8_t> && (high & kHighs) == 0;
        FP = q + 1;
        TokenType = jtString;
        return;
      }
      break;
    }
    if (c < 32) {
      FP = q;
      String text;
      if (segLow) text.push_back(segLow);
      AppendUnits(text, seg, q);
      throw EHtJSONParserException(String(u"Unescaped control symbol #") + IntToStr(int32_t(c)) +
                                   u" in " + text);
    }
    append(seg, q);  // c is the backslash
    FP = q + 1;
    FSplitLow = 0;
    ReadEscape();
    segLow = FSplitLow;
    seg = q = FP;
    high = 0;
  }
  append(seg, q);
  FP = q + 1;
  TokenType = jtString;
}

template <class TUnit>
void TJSONLexer<TUnit>::ReadComment() {
  FP += FEnd - FP < 2 ? FEnd - FP : 2;
  const TUnit* start = FP;
  const TUnit* q = start;
  while (q < FEnd && *q != 13) ++q;
  Value.clear();
  AppendText(start, q);
  TokenType = THtJSONTokenType::jtComment;
  if (q < FEnd) {
    ++q;
    if (q < FEnd && *q == 10) ++q;
  }
  FP = q;
}

// ---------------------------------------------------------------------------------
// TJSONGrammar

template <class TLexer>
THtJSONTokenType TJSONGrammar<TLexer>::NextNameValue() {
  using namespace json_detail;
  if (!FLexer) Fail(kNameExpected);
  TLexer& t = *FLexer;
  if (t.TokenType != jtIdent && t.TokenType != jtString) Fail(kNameExpected);
  NameText = t.Text();
  if (NameText.Decoded) {
    Name = t.Value;
    NameText.Decoded = &Name;
  }
  if (Peek() == u':')
    t.TakePunct(jtColon);
  else if (!t.NextNSToken() || t.TokenType != jtColon)
    Fail(kNameExpected);
  // The value's first token, by the unit it starts with.
  const unsigned c = Peek();
  if (c == u'"')
    t.TakeString();
  else if (c == u'{')
    t.TakePunct(jtObjectStart);
  else if (c == u'[')
    t.TakePunct(jtArrayStart);
  else if (IsDigit(c) || c == u'-')
    t.TakeNumber();
  else if (!t.NextNSToken())
    Fail(kValueExpected);
  switch (t.TokenType) {
    case jtIdent:
    case jtValue:
    case jtString:
      return jtIdent;
    case jtObjectStart:
    case jtArrayStart:
    case jtNumber:
      return t.TokenType;
    default:
      Fail(kValueExpected);
  }
}

template <class TLexer>
template <class THandler>
void TJSONGrammar<TLexer>::ReadDocument(THandler& Handler) {
  using namespace json_detail;
  if (!FLexer || !NextNS()) Fail(u"JSON is empty");
  const TLexer& t = *FLexer;
  ReadValueOf(Handler, nullptr);
  const THtJSONTokenType last = t.TokenType;  // the value's last token
  if (!NextNS()) {
    if (last == jtComma || last == jtObjectStart || last == jtArrayStart || last == jtColon)
      Fail(kNotTerminated);
    return;
  }
  if (t.TokenType != jtComma) Fail(kNotTerminated);
  // A list of top-level objects, with or without commas between them.
  Handler.TopLevelList();
  if (!NextNS()) Fail(kNotTerminated);  // the text ends in a comma
  for (;;) {
    if (t.TokenType != jtObjectStart) Fail(kTokenExpected);
    ReadValueOf(Handler, nullptr);
    if (!NextNS()) return;
    if (t.TokenType == jtComma && !NextNS()) Fail(kNotTerminated);
  }
}

template <class TLexer>
template <class THandler>
void TJSONGrammar<TLexer>::ReadValue(THandler& Handler, const String* MemberName) {
  TText name;
  name.Decoded = MemberName;
  ReadValueOf(Handler, MemberName ? &name : nullptr);
}

template <class TLexer>
template <class THandler>
void TJSONGrammar<TLexer>::Scalar(THandler& Handler, const TText* MemberName) {
  const TLexer& t = *FLexer;
  if constexpr (kText<THandler>)
    Handler.Scalar(t.TokenType, t, MemberName);
  else
    Handler.Scalar(t.TokenType, t.Value, MemberName ? MemberName->Decoded : nullptr);
}

template <class TLexer>
template <class THandler>
void TJSONGrammar<TLexer>::ReadValueOf(THandler& Handler, const TText* MemberName) {
  using namespace json_detail;
  if (!FLexer) Fail(u"JSON is empty");
  const TLexer& t = *FLexer;
  if (IsScalar(t.TokenType)) {
    Scalar(Handler, MemberName);
    return;
  }
  const bool isArray = t.TokenType == jtArrayStart;
  // An object's first name, an array's first object; anything else the usual way.
  const unsigned first = Peek();
  if (!isArray && first == u'"')
    FLexer->TakeString();
  else if (isArray && first == u'{')
    FLexer->TakePunct(jtObjectStart);
  else if (!NextNS())
    Fail(kTokenExpected);
  if (Level > JSONMaxLevel) Fail(u"JSON contains too many nested nodes");
  ++Level;
  if constexpr (kText<THandler>)
    Handler.OpenContainer(isArray, MemberName);
  else
    Handler.OpenContainer(isArray, MemberName ? MemberName->Decoded : nullptr);
  if (isArray)
    ReadArray(Handler);
  else
    ReadObject(Handler);
  Handler.CloseContainer(isArray);
  --Level;
}

template <class TLexer>
template <class THandler>
void TJSONGrammar<TLexer>::ReadArray(THandler& Handler) {
  using namespace json_detail;
  const TLexer& t = *FLexer;
  while (t.TokenType != jtArrayEnd) {
    if (t.TokenType == jtObjectStart || t.TokenType == jtArrayStart)
      ReadValueOf(Handler, nullptr);
    else if (IsScalar(t.TokenType))
      Scalar(Handler, nullptr);
    else
      Fail(kTokenExpected);
    // A comma and the next element, or the end.
    const unsigned c = Peek();
    if (c == u',') {
      FLexer->TakePunct(jtComma);
      if (Peek() == u'{') {
        FLexer->TakePunct(jtObjectStart);
        continue;
      }
    } else if (c == u']') {
      FLexer->TakePunct(jtArrayEnd);
      continue;
    } else if (!NextNS()) {
      Fail(kTokenExpected);
    }
    if (t.TokenType == jtComma) {
      if (!NextNS() || t.TokenType == jtArrayEnd) Fail(kTokenExpected);
    } else if (t.TokenType != jtArrayEnd) {
      Fail(kTokenExpected);
    }
  }
}

template <class TLexer>
template <class THandler>
void TJSONGrammar<TLexer>::ReadObject(THandler& Handler) {
  using namespace json_detail;
  const TLexer& t = *FLexer;
  while (t.TokenType != jtObjectEnd) {
    if (t.TokenType != jtString && t.TokenType != jtIdent) Fail(kTokenExpected);
    const THtJSONTokenType kind = NextNameValue();
    if (kind == jtObjectStart || kind == jtArrayStart) {
      ReadValueOf(Handler, &NameText);
    } else {
      if (NameText.UnitsAtMost() == 0) Fail(kTokenExpected);
      Scalar(Handler, &NameText);
    }
    // A comma and the next name, or the end.
    const unsigned c = Peek();
    if (c == u',') {
      FLexer->TakePunct(jtComma);
      if (Peek() == u'"') {
        FLexer->TakeString();
        continue;
      }
    } else if (c == u'}') {
      FLexer->TakePunct(jtObjectEnd);
      continue;
    } else if (!NextNS()) {
      Fail(kTokenExpected);
    }
    if (t.TokenType == jtComma) {
      if (!NextNS() || t.TokenType == jtObjectEnd) Fail(u"Name/Value expected after comma");
    } else if (t.TokenType != jtObjectEnd) {
      Fail(kTokenExpected);
    }
  }
}

}  // namespace ht
