/*
 * Turns bytes into Base64 text and back. Encoding passes through EncodeNoWrap, which runs three
 * stages over one buffer sized beforehand: vector blocks where the CPU has SSSE3, then whole
 * 3-byte groups, then the tail. The MIME form splits that finished flat text into lines. Decoding
 * has one template for narrow and wide text, driven by a table built from the same alphabet as the
 * encoder. The only shared state is constant or set once.
 */
#include "core/encoding/base64.h"

#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HT_BASE64_SIMD 1
#endif

namespace ht {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kMimeLine = 76;

// Encodes whole 3-byte groups of in[0, count*3) into out; returns characters written.
inline void EncodeGroups(const uint8_t* in, size_t groups, Char* out) {
  for (size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    const uint32_t v = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    out[0] = Char(kAlphabet[v >> 18]);
    out[1] = Char(kAlphabet[(v >> 12) & 63]);
    out[2] = Char(kAlphabet[(v >> 6) & 63]);
    out[3] = Char(kAlphabet[v & 63]);
  }
}

// The final group of 1 or 2 bytes.
inline void EncodeTail(const uint8_t* in, size_t rest, Char* out) {
  // Without this return an input divisible by 3 would gain a bogus group past the end of out. One
  // byte 77 gives indexes 19 and 16, hence "TQ==".
  if (rest == 0) return;
  const uint32_t v = (uint32_t(in[0]) << 16) | (rest == 2 ? uint32_t(in[1]) << 8 : 0);
  out[0] = Char(kAlphabet[v >> 18]);
  out[1] = Char(kAlphabet[(v >> 12) & 63]);
  out[2] = rest == 2 ? Char(kAlphabet[(v >> 6) & 63]) : u'=';
  out[3] = u'=';
}

#ifdef HT_BASE64_SIMD
// 12 input bytes -> 16 characters per step (SSSE3 byte shuffles). Reads 16 bytes
// at a time, so only blocks that lie wholly within the first n - 4 bytes are done.
// Returns the number of input bytes consumed (a multiple of 12).
__attribute__((target("ssse3"))) size_t EncodeBlocksSsse3(const uint8_t* in, size_t n, Char* out) {
  // Also keeps n - 4 from wrapping below zero, as size_t is unsigned.
  if (n < 16) return 0;
  // The last load ends at blocks * 12 + 4, which is at most n: 28 bytes give 2 blocks, the second
  // reading bytes 12 to 27.
  const size_t blocks = (n - 4) / 12;
  // Each 32-bit lane receives bytes 1, 0, 2, 1 of its 3-byte group, so every 6-bit field lies
  // whole within one 16-bit half.
  const __m128i shuf = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
  const __m128i mask1 = _mm_set1_epi32(0x0fc0fc00);
  const __m128i mul1 = _mm_set1_epi32(0x04000040);
  const __m128i mask2 = _mm_set1_epi32(0x003f03f0);
  const __m128i mul2 = _mm_set1_epi32(0x01000010);
  const __m128i c51 = _mm_set1_epi8(51);
  const __m128i c26 = _mm_set1_epi8(26);
  const __m128i c13 = _mm_set1_epi8(13);
  const __m128i shiftLut =
      _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                    '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  const __m128i zero = _mm_setzero_si128();
  for (size_t b = 0; b < blocks; ++b) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b * 12));
    v = _mm_shuffle_epi8(v, shuf);
    // The multiplications act as a different shift for each 16-bit half: here right by 10 and 6,
    // putting fields one and three in bytes 0 and 2; the next line shifts left by 4 and 8 for
    // fields two and four.
    const __m128i t0 = _mm_mulhi_epu16(_mm_and_si128(v, mask1), mul1);
    const __m128i t1 = _mm_mullo_epi16(_mm_and_si128(v, mask2), mul2);
    const __m128i idx = _mm_or_si128(t0, t1);
    // Map 0..63 to the alphabet: pick a shift per range and add it.
    __m128i r = _mm_subs_epu8(idx, c51);
    // r becomes 13 for 0..25, 0 for 26..51, 1..10 for digits, 11 for 62 and 12 for 63. Index 62
    // thus picks '+' - 62, and adding 62 gives '+'.
    r = _mm_or_si128(r, _mm_and_si128(_mm_cmpgt_epi8(c26, idx), c13));
    r = _mm_add_epi8(_mm_shuffle_epi8(shiftLut, r), idx);
    Char* o = out + b * 16;
    // Interleaving with zero bytes widens the 16 characters to 16-bit units.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(r, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(r, zero));
  }
  return blocks * 12;
}

// Must be true before EncodeBlocksSsse3 is called, since that function is compiled for SSSE3
// whatever the build targets.
bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

// out needs room for (n + 2) / 3 * 4 characters. done stays a multiple of 3, so done / 3 * 4 is
// the exact output position: with SSSE3, 29 bytes split into 24, 3 and 2, writing at 0, 32 and 36.
void EncodeNoWrap(const uint8_t* in, size_t n, Char* out) {
  size_t done = 0;
#ifdef HT_BASE64_SIMD
  if (HasSsse3()) done = EncodeBlocksSsse3(in, n, out);
#endif
  const size_t groups = (n - done) / 3;
  EncodeGroups(in + done, groups, out + done / 3 * 4);
  done += groups * 3;
  EncodeTail(in + done, n - done, out + done / 3 * 4);
}

String NoWrap(std::string_view bytes) {
  String out((bytes.size() + 2) / 3 * 4, u'\0');
  EncodeNoWrap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data());
  return out;
}

String Mime(std::string_view bytes) {
  const String flat = NoWrap(bytes);
  if (flat.size() <= kMimeLine) return flat;
  String out;
  out.reserve(flat.size() + (flat.size() / kMimeLine) * 2);
  for (size_t i = 0; i < flat.size(); i += kMimeLine) {
    // The break goes before each line but the first, so the text never ends in one.
    if (i) out += u"\r\n";
    out.append(flat, i, kMimeLine);
  }
  return out;
}

std::string_view View(const TBytes& b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

// 0..63 for alphabet characters, 64 for "=", 255 for everything else.
struct DecodeTable {
  uint8_t v[256];
  constexpr DecodeTable() : v() {
    for (auto& x : v) x = 255;
    for (int i = 0; i < 64; ++i) v[uint8_t(kAlphabet[i])] = uint8_t(i);
    v[uint8_t('=')] = 64;
  }
};
constexpr DecodeTable kDecode;

// Decodes code units of any width (char or Char) with the rules in the header.
template <typename T>
TBytes Decode(const T* s, size_t n) {
  // Upper bound: 3 bytes per four characters plus room for a tail; the final resize trims it.
  TBytes out(n / 4 * 3 + 3);
  uint8_t* dst = out.data();
  auto code = [](T c) -> uint8_t {
    // Unsigned first, so a negative char cannot index before the table; wide units from 256 up
    // count as foreign, not truncated.
    const auto u = std::make_unsigned_t<T>(c);
    return u < 256 ? kDecode.v[u] : uint8_t(255);
  };
  uint32_t acc = 0;
  int have = 0;
  size_t i = 0;
  while (i < n) {
    // Whole groups of four alphabet characters at a time.
    if (have == 0) {
      while (i + 4 <= n) {
        const uint8_t a = code(s[i]), b = code(s[i + 1]), c = code(s[i + 2]), d = code(s[i + 3]);
        // Values 64 and 255 both have a bit above the low six, so one test covers all four.
        // Nothing is consumed here; the loop below takes the characters singly and returns to this
        // path once have is 0.
        if ((a | b | c | d) >= 64) break;
        const uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | d;
        dst[0] = uint8_t(v >> 16);
        dst[1] = uint8_t(v >> 8);
        dst[2] = uint8_t(v);
        dst += 3;
        i += 4;
      }
      if (i >= n) break;
    }
    const uint8_t c = code(s[i++]);
    if (c == 64) break;  // padding ends the data
    if (c == 255) continue;
    acc = (acc << 6) | c;
    if (++have == 4) {
      dst[0] = uint8_t(acc >> 16);
      dst[1] = uint8_t(acc >> 8);
      dst[2] = uint8_t(acc);
      dst += 3;
      acc = 0;
      have = 0;
    }
  }
  // Two characters hold 12 bits and three hold 18; the surplus low 4 or 2 bits are dropped. "TQ"
  // gives 1232, and 1232 >> 4 is 77.
  if (have == 2) {
    *dst++ = uint8_t(acc >> 4);
  } else if (have == 3) {
    *dst++ = uint8_t(acc >> 10);
    *dst++ = uint8_t(acc >> 2);
  }
  out.resize(size_t(dst - out.data()));
  return out;
}

}  // namespace

String BytesToBase64(const TBytes& bytes) {
  return Mime(View(bytes));
}
String BytesToBase64(std::string_view bytes) {
  return Mime(bytes);
}
String BytesToBase64NoWrap(const TBytes& bytes) {
  return NoWrap(View(bytes));
}
String BytesToBase64NoWrap(std::string_view bytes) {
  return NoWrap(bytes);
}
String StrToBase64(StringView s) {
  return Mime(StringToUtf8(s));
}

TBytes Base64DecodetoBytes(StringView s) {
  return Decode(s.data(), s.size());
}
TBytes Base64DecodeBytes(const TBytes& bytes) {
  return Base64DecodeBytes(View(bytes));
}
TBytes Base64DecodeBytes(std::string_view bytes) {
  return Decode(bytes.data(), bytes.size());
}

String Base64DecodetoStr(StringView s) {
  const TBytes b = Base64DecodetoBytes(s);
  return Utf8ToString(View(b));
}

namespace base64_detail {
String EncodeScalar(std::string_view bytes) {
  String out((bytes.size() + 2) / 3 * 4, u'\0');
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t groups = bytes.size() / 3;
  EncodeGroups(in, groups, out.data());
  EncodeTail(in + groups * 3, bytes.size() - groups * 3, out.data() + groups * 4);
  return out;
}
}  // namespace base64_detail

}  // namespace ht
