// One way from bytes to text. Every reader of outside text (files, the HTML, XML,
// streaming XML and JSON readers, the HTTP client, the clipboard, the command-line
// driver) turns bytes into text here: byte-order marks, UTF-8 validation and the
// UTF-8 sniff, UTF-16 in both byte orders (whole or streamed), and code pages
// (core/encoding/codepage.h). A reader's own documented rules are the
// TTextDecodeRules it passes, not a copy of this code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/string.h"
#include "core/encoding/codepage.h"

namespace ht {

// Byte-order marks.
enum class TBomKind { bomNone, bomUtf8, bomUtf16LE, bomUtf16BE };
// The mark at the start of bytes and its length in bytes (0 without a mark).
TBomKind DetectBom(std::string_view bytes, size_t& bomLength);

// UTF-16 code units from bytes, two at a time in the given byte order; an odd last
// byte is ignored. Unpaired surrogates are kept as they are.
String DecodeUtf16(std::string_view bytes, bool bigEndian);

// Writes one code point as UTF-8 at d (room for four bytes); returns the bytes
// written.
int32_t PutUtf8(uint8_t* d, uint32_t cp);

// Streamed UTF-16 to UTF-8: converts the code points of Src[0, Count) to UTF-8 at
// Dst (room for Count / 2 * 3 bytes is always enough) and returns the bytes written.
// Consumed is set to the bytes of Src taken; a pair's high half at the end, and an
// odd last byte, stay for the next call unless AtEnd (then the half becomes U+FFFD
// and the odd byte is dropped). Unpaired surrogates become U+FFFD.
int32_t Utf16ToUtf8(const uint8_t* Src, int32_t Count, bool BigEndian, bool AtEnd, uint8_t* Dst,
                    int32_t& Consumed);

// The UTF-8 sniff of the HTML and XML readers: true when the bytes hold at least
// one well-formed two- or three-byte sequence and no ill-formed one before the
// first sequence cut off by the end of the data (four-byte sequences end the look
// without a verdict). ByteAt(i) gives byte i for i < Count.
template <class Get>
bool SniffUtf8(Get ByteAt, size_t Count) {
  auto cont = [](uint8_t b) { return b >= 0x80 && b <= 0xBF; };
  bool result = false;
  size_t i = 0;
  while (i < Count) {
    const uint8_t b = ByteAt(i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b == 0xC0 || b == 0xC1) return false;
    if (b >= 0xC2 && b <= 0xDF) {
      if (i + 1 >= Count) break;  // cut off by the end of the data
      if (!cont(ByteAt(i + 1))) return false;
      result = true;
      i += 2;
      continue;
    }
    if (i + 2 >= Count) break;
    const uint8_t b1 = ByteAt(i + 1), b2 = ByteAt(i + 2);
    const bool ok = (b == 0xE0 && b1 >= 0xA0 && b1 <= 0xBF && cont(b2)) ||
                    (b == 0xED && b1 >= 0x80 && b1 <= 0x9F && cont(b2)) ||
                    (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && cont(b1) && cont(b2));
    if (!ok) break;
    result = true;
    i += 3;
  }
  return result;
}

// SniffUtf8 over a byte array; false for no bytes.
bool LooksLikeUTF8(const uint8_t* Bytes, int32_t Count);

// How a reader decides the encoding of bytes without a declaration. The steps, in
// this order, each ending the decision:
// 1. Assume == tiUtf8: UTF-8 (after EF BB BF when present);
// 2. a byte-order mark: its encoding, after the mark;
// 3. Assume == tiUtf16LE: UTF-16 little-endian from byte 0;
// 4. Utf16LEWhenSecondByteZero and a zero second byte: UTF-16 little-endian from byte 0;
// 5. Utf16BEWhenFirstByteZero and a zero first byte: UTF-16 big-endian from byte 0;
// 6. valid UTF-8 (with Utf8NeedsHighByte: and at least one byte above 7F): UTF-8;
// 7. otherwise code page FallbackCodePage (0: the ANSI code page).
struct TTextDecodeRules {
  enum TAssume : uint8_t { tiDetect, tiUtf8, tiUtf16LE };
  TAssume Assume = tiDetect;
  bool Utf16LEWhenSecondByteZero = false;
  bool Utf16BEWhenFirstByteZero = false;
  bool Utf8NeedsHighByte = false;
  int32_t FallbackCodePage = 0;
};

// The text of bytes by the rules. The default rules are those of text of unknown
// origin: a byte-order mark wins; without one, UTF-8 when the bytes are valid UTF-8,
// else the ANSI code page.
String DecodeTextBytes(std::string_view bytes, const TTextDecodeRules& Rules = {});

}  // namespace ht
