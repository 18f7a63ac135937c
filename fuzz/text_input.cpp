// Any bytes through the text-input layer under every reader's rules, its charset
// tables and declaration scans, the streamed UTF-16 conversion in pieces, and the
// HTML document decoding: no crash, valid UTF-8 from the streamed conversion, and
// the same bytes whatever the piece size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/text_input.h"
#include "core/html/html_parser.h"

namespace {

// Converts UTF-16 bytes to UTF-8 in slices of at most piece bytes, passing the end flag with the
// last one. The piece must be at least 1, or a non-empty input would never advance; empty input
// makes one call with no bytes.
std::string StreamedUtf8(const uint8_t* data, size_t size, bool bigEndian, size_t piece) {
  std::string out, pending;
  std::vector<uint8_t> dst;
  size_t at = 0;
  for (;;) {
    const size_t take = std::min(size - at, piece);
    pending.append(reinterpret_cast<const char*>(data) + at, take);
    at += take;
    const bool end = at == size;
    // A two-byte unit takes at most three bytes of UTF-8, and the extra 4 leave room for an odd
    // last byte: 5 pending bytes give 5 / 2 * 3 + 4 = 10.
    dst.resize(pending.size() / 2 * 3 + 4);
    int32_t used = 0;
    const int32_t n = ht::Utf16ToUtf8(reinterpret_cast<const uint8_t*>(pending.data()),
                                      int32_t(pending.size()), bigEndian, end, dst.data(), used);
    out.append(reinterpret_cast<const char*>(dst.data()), size_t(n));
    // Bytes not reported as used wait here, so a unit cut by a slice edge is completed by the next
    // slice.
    pending.erase(0, size_t(used));
    if (end) return out;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const uint8_t flags = data[0], more = data[1];
  ht::TTextDecodeRules rules;
  rules.Assume = ht::TTextDecodeRules::TAssume(flags % 3);
  rules.Utf16LEWhenSecondByteZero = flags & 4;
  rules.Utf16BEWhenFirstByteZero = flags & 8;
  rules.Utf8NeedsHighByte = flags & 16;
  rules.FallbackCodePage = flags & 32 ? 20866 : (more & 32 ? ht::CP_UTF8 : 0);
  rules.Utf16BEMark = !(more & 1);
  rules.Utf16LEWhenZeroBeforeLt = more & 2;
  // With bit 4 set the length is 0 to 31: more = 44 gives 44 >> 3 = 5.
  rules.Utf8SniffLength = more & 4 ? more >> 3 : 0;
  if (more & 128) rules.FindDeclaredCharset = &ht::HtmlDeclaredCharset;
  static constexpr int32_t kDeclared[] = {0, 1251, ht::CP_UTF8, ht::CP_UTF16BE, 12345, -1};
  // The shift gives 0 to 7, and 6 and 7 wrap to the first two entries: more = 224 gives 7 % 6 = 1,
  // so 1251.
  rules.DeclaredCodePage = kDeclared[(more >> 5) % 6];
  ht::DecodeTextBytes(bytes, rules);

  // The charset tables and declarations over the same bytes.
  const ht::String name = ht::DecodeCodePage(bytes.substr(0, 64), 1252);
  ht::CodePageOfCharset(name, ht::HtmlCharsetNames());
  ht::CodePageOfCharset(name, ht::HttpCharsetNames());
  ht::HtmlDeclaredCharset(bytes);
  ht::DetectMetaCharset(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));

  const bool bigEndian = flags & 64;
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  // One byte more than the input makes a single slice and keeps the piece above zero for empty
  // input.
  const std::string whole = StreamedUtf8(raw, bytes.size(), bigEndian, bytes.size() + 1);
  if (!ht::IsValidUtf8(whole)) std::abort();
  // Pieces of 1 to 7 bytes; odd sizes cut through units.
  if (StreamedUtf8(raw, bytes.size(), bigEndian, 1 + flags % 7) != whole) std::abort();

  ht::THtmlEncoding encoding;
  uint32_t codepage;
  ht::DecodeHtmlBytes(bytes, encoding, codepage);
  ht::THtmlParser::GetBytesEncoding(bytes, codepage);
  return 0;
}
