/*
 * Turns raw values from Office files into what HTML output needs: pixel lengths, Unicode
 * characters, CSS list styles, packed colours and UTF-16 text. The functions keep no state between
 * calls, so their order is free. Text takes one path: ReadEncodedString gathers bytes from a
 * stream and hands them to BytesToStringCP, which cuts out the wanted range with Slice and picks a
 * decoder by code page. Ranges outside the data are clamped silently, whereas a stream that ends
 * early raises EReadError.
 */
#include "office/base/office_routines.h"

#include <algorithm>

#include "core/base/math.h"
#include "core/encoding/codepage.h"
#include "core/io/files.h"

namespace ht {

int32_t TwipsToPixels(int32_t Twips) {
  // Divides as double because integer division would truncate: 22 twips give 1.47, so 1 pixel, and
  // 23 give 1.53, so 2.
  return int32_t(RoundHalfEven(double(Twips) / 15));
}

double TwipsToPixelsF(double Twips) {
  return Twips / 15;
}

namespace {

// Symbol font codes 0x20..0xFF to Unicode; 0 where the font has no character.
constexpr uint16_t kSymbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0x20AC, 0x03D2, 0x2032, 0x2264,
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9,
    0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA, 0,      0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};

}  // namespace

uint32_t SymbolToUnicode(uint32_t Code) {
  uint32_t c = Code;
  // Folds the private-use range onto the plain codes: 0xF061 becomes 0x61, whose table entry is
  // U+03B1.
  if (c >= 0xF000 && c <= 0xF0FF) c -= 0xF000;
  if (c >= 0x20 && c <= 0xFF && kSymbol[c - 0x20] != 0) return kSymbol[c - 0x20];
  // Returns Code, not the folded c, so an unmapped 0xF07F stays 0xF07F.
  return Code;
}

String NfcToListStyleType(int32_t Code) {
  switch (Code) {
    case 0:
    case 5:
    case 18:
    case 57:
      return u"decimal";
    case 1:
      return u"upper-roman";
    case 2:
      return u"lower-roman";
    case 3:
    case 6:
    case 7:
    case 22:
    case 59:
    case 61:
      return u"upper-alpha";
    case 4:
    case 58:
    case 60:
      return u"lower-alpha";
    case 23:
      return u"disc";
    // Unlisted codes, negative ones included, show no marker.
    default:
      return u"none";
  }
}

uint32_t PackRGB(uint8_t R, uint8_t G, uint8_t B) {
  // Each channel is widened before its shift; 0x12, 0x34, 0x56 pack to 0x563412, the reverse of
  // CSS hex order.
  return uint32_t(R) | (uint32_t(G) << 8) | (uint32_t(B) << 16);
}

namespace {

std::string_view Slice(std::string_view Bytes, int64_t Start, int64_t Count) {
  if (Start < 0) Start = 0;
  if (uint64_t(Start) >= Bytes.size()) return {};
  const int64_t left = int64_t(Bytes.size()) - Start;
  // Comparing with what is left, instead of adding Start and Count, cannot overflow. Of 10 bytes,
  // Start 7 and Count 5 yield the last 3.
  if (Count < 0 || Count > left) Count = left;
  return Bytes.substr(size_t(Start), size_t(Count));
}

}  // namespace

String BytesToStringCP(std::string_view Bytes, int32_t CodePage, int64_t Start, int64_t Count) {
  const std::string_view b = Slice(Bytes, Start, Count);
  if (b.empty()) return {};
  if (CodePage == CP_UTF8) return Utf8ToString(b);
  const int32_t cp = CodePage == 0 ? AnsiCodePage() : CodePage;
  if (cp == CP_UTF16LE || cp == CP_UTF16BE) {
    // Halving the size drops an odd last byte: 5 bytes make 2 characters.
    String s(b.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i) {
      // Plain char may be signed; without the casts a byte from 0x80 up would spread its sign bits
      // over the other half.
      const uint8_t a = uint8_t(b[2 * i]), c = uint8_t(b[2 * i + 1]);
      s[i] = cp == CP_UTF16LE ? char16_t(a | (c << 8)) : char16_t((a << 8) | c);
    }
    return s;
  }
  // Checked before decoding, so an unsupported page still yields text of one character per byte.
  if (!IsCodePageSupported(cp)) return BytesToStringASCII(b);
  return DecodeCodePage(b, cp);
}

String BytesToStringASCII(std::string_view Bytes, int64_t Start, int64_t Count) {
  const std::string_view b = Slice(Bytes, Start, Count);
  String s(b.size(), u'\0');
  for (size_t i = 0; i < b.size(); ++i) s[i] = char16_t(uint8_t(b[i]));
  return s;
}

String ReadEncodedString(std::istream& Stream, int64_t Count, int32_t CodePage) {
  // A zero or negative count leaves the stream untouched.
  if (Count <= 0) return {};
  std::string buf;
  // Read in pieces so that a wrong count cannot allocate more than the stream holds.
  while (int64_t(buf.size()) < Count) {
    char chunk[65536];
    // The last piece is cut to the remainder, so nothing after the string is consumed: 70000 bytes
    // are read as 65536 and 4464.
    const int64_t want = std::min<int64_t>(Count - int64_t(buf.size()), sizeof chunk);
    Stream.read(chunk, want);
    const int64_t got = Stream.gcount();
    buf.append(chunk, size_t(got));
    // The bytes read so far are discarded, and the stream is not moved back.
    if (got < want) throw EReadError(u"Stream read error");
  }
  return BytesToStringCP(buf, CodePage);
}

}  // namespace ht
