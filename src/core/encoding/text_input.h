// One way from bytes to text. Every reader of outside text (files, the HTML, XML,
// streaming XML and JSON readers, the HTTP client, the clipboard, the command-line
// driver) turns bytes into text here: byte-order marks, UTF-8 validation and the
// UTF-8 sniff, UTF-16 in both byte orders (whole or streamed), and code pages
// (core/encoding/codepage.h). A reader's own documented rules are the
// TTextDecodeRules it passes, not a copy of this code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// How a reader decides the encoding of bytes. The steps, in this order, each ending
// the decision:
// 1. Assume == tiUtf8: UTF-8 (after EF BB BF when present);
// 2. a byte-order mark: its encoding, after the mark (the big-endian UTF-16 mark
//    only with Utf16BEMark);
// 3. DeclaredCodePage (named outside the bytes, as by a protocol header), when the
//    system decodes it;
// 4. Assume == tiUtf16LE: UTF-16 little-endian from byte 0;
// 5. Utf16LEWhenSecondByteZero and a zero second byte: UTF-16 little-endian from byte 0;
// 6. Utf16LEWhenZeroBeforeLt and a zero byte right before a "<" within the first
//    4,096 bytes: UTF-16 little-endian from byte 0;
// 7. Utf16BEWhenFirstByteZero and a zero first byte: UTF-16 big-endian from byte 0;
// 8. UTF-8 by the bytes: with Utf8SniffLength 0, valid UTF-8 (with
//    Utf8NeedsHighByte: and at least one byte above 7F); otherwise SniffUtf8 over
//    the first Utf8SniffLength bytes;
// 9. the code page the bytes declare for themselves (FindDeclaredCharset, as a
//    document's "charset"), when the system decodes it;
// 10. otherwise code page FallbackCodePage (0: the ANSI code page).
struct TTextDecodeRules {
  enum TAssume : uint8_t { tiDetect, tiUtf8, tiUtf16LE };
  TAssume Assume = tiDetect;
  bool Utf16BEMark = true;
  int32_t DeclaredCodePage = 0;
  bool Utf16LEWhenSecondByteZero = false;
  bool Utf16LEWhenZeroBeforeLt = false;
  bool Utf16BEWhenFirstByteZero = false;
  bool Utf8NeedsHighByte = false;
  size_t Utf8SniffLength = 0;
  int32_t (*FindDeclaredCharset)(std::string_view Bytes) = nullptr;
  int32_t FallbackCodePage = 0;
};

// What the rules decided for some bytes.
struct TTextEncoding {
  enum TKind : uint8_t { tkUtf8, tkUtf16LE, tkUtf16BE, tkCodePage };
  TKind Kind = tkCodePage;
  // Bytes of a byte-order mark before the text.
  size_t Start = 0;
  // tkCodePage: the code page (0: the ANSI code page).
  int32_t CodePage = 0;
  // A declaration decided (steps 3 and 9); a declared UTF-8 is tkUtf8.
  bool Declared = false;
};
TTextEncoding DetectTextEncoding(std::string_view bytes, const TTextDecodeRules& Rules = {});
// The text of bytes in the encoding DetectTextEncoding found for them.
String DecodeTextAs(std::string_view bytes, const TTextEncoding& Encoding);

// The text of bytes by the rules. The default rules are those of text of unknown
// origin: a byte-order mark wins; without one, UTF-8 when the bytes are valid UTF-8,
// else the ANSI code page.
String DecodeTextBytes(std::string_view bytes, const TTextDecodeRules& Rules = {});

// --- declared charsets

// One entry of a reader's table of charset names, matched against a lower-case
// charset text. A table is searched in its order; the first entry that matches
// decides.
struct TCharsetName {
  enum TMatch : uint8_t {
    cmWhole,        // the text is Name: CodePage
    cmInside,       // the text holds Name: CodePage
    cmNumberAfter,  // the text holds Name: the integer written by the (up to) four
                    // characters after it, 0 when they are none
    cmNameNumber,   // the text is Name and digits of a value from 1 to MaxNumber:
                    // CodePage + the value; any other text does not match
  };
  const char16_t* Name;
  int32_t CodePage;
  TMatch Match = cmWhole;
  int32_t MaxNumber = 0;
};

// The Windows code page a charset text names by the table; 0 when no entry matches.
int32_t CodePageOfCharset(StringView Charset, std::span<const TCharsetName> Names);

// The charset names of HTML and XML documents (meta elements, XML declarations):
// the text holds "iso-8859-1" 1252, "iso-8859-2" 28592, "iso-8859-5" 28595,
// "iso-8859-9" 1254, "iso-8859-8" 1255, "koi8" 20866, "windows-" and a number (that
// number), "gb2312" 936, "utf-8" 65001, "big5" 950. So "iso-8859-15" is 1252 too.
std::span<const TCharsetName> HtmlCharsetNames();
// The charset names of HTTP answers (a Content-Type's charset): the whole names of
// UTF-8, UTF-16, ASCII, KOI8-R/U, IBM 866, Latin-1, the East Asian pages and ISO
// 8859-13/15; then "windows-N" and "cpN" (page N) and "iso-8859-N" (N 1 to 9:
// 28590 + N).
std::span<const TCharsetName> HttpCharsetNames();

// The code page an HTML document's first 4,096 bytes declare: the bytes with A-Z
// lower-cased, the first "charset", after it the first "="; spaces and double quotes
// after the "=" are skipped; the name runs to the next NUL, double quote or ">"
// and is looked up in HtmlCharsetNames. 0 without a declaration.
int32_t HtmlDeclaredCharset(std::string_view Bytes);

// The code page of a "meta" charset declaration near the start of raw bytes
// (HtmlCharsetNames), 0 when there is none: "<met" or "<MET" within the first
// 1,000 bytes (at least 20 bytes given), "char" inside that tag, then "=", spaces
// and one quote; the name runs to a space, quote or ">".
int32_t DetectMetaCharset(const uint8_t* Bytes, int32_t Count);

}  // namespace ht
