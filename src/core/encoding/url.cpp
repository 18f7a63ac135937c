/*
 * Turns text into form-style URL escapes and back, working on UTF-8 bytes in both directions.
 * Encoding looks ASCII characters up in one compile-time table and takes its escapes from another.
 * Decoding first gathers plain bytes and reads them as UTF-8 once at the end, so a character
 * spread over several escapes is whole before it is read. The tables are constant, so calls share
 * no changing state.
 */
#include "core/encoding/url.h"

#include <array>

namespace ht {

namespace {

// "%" and the byte in two lower-case hexadecimal digits, for every byte.
struct EscapeTable {
  std::array<std::array<Char, 3>, 256> e;
  constexpr EscapeTable() : e() {
    constexpr char kHex[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) e[b] = {u'%', Char(kHex[b >> 4]), Char(kHex[b & 15])};
  }
};
constexpr EscapeTable kEscapes;

// Characters copied unescaped (below U+0080).
struct SafeTable {
  // Has room for ASCII only, so a lookup must come after the check that the character is below
  // 0x80.
  bool safe[128];
  constexpr SafeTable() : safe() {
    for (int c = 0; c < 128; ++c)
      safe[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    for (char c : std::string_view("-_.!*~\\()")) safe[int(c)] = true;
  }
};
constexpr SafeTable kSafe;

inline void AppendEscape(String& out, uint32_t byte) {
  const auto& e = kEscapes.e[byte & 0xFF];
  out.append(e.data(), 3);
}

}  // namespace

String HtEncodeUrl(StringView s) {
  String out;
  out.reserve(s.size() * 3);
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const Char c = s[i];
    if (c < 0x80) {
      if (kSafe.safe[c])
        out.push_back(c);
      else if (c == u' ')
        out.push_back(u'+');
      else
        AppendEscape(out, c);
    } else if (c < 0x800) {
      AppendEscape(out, 0xC0 | (c >> 6));
      AppendEscape(out, 0x80 | (c & 0x3F));
    } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as "%f0%9f%98%80".
      const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
      AppendEscape(out, 0xF0 | (cp >> 18));
      AppendEscape(out, 0x80 | ((cp >> 12) & 0x3F));
      AppendEscape(out, 0x80 | ((cp >> 6) & 0x3F));
      AppendEscape(out, 0x80 | (cp & 0x3F));
      ++i;
    } else {
      const uint32_t cp = IsSurrogate(c) ? uint32_t(kReplacementChar) : uint32_t(c);
      AppendEscape(out, 0xE0 | (cp >> 12));
      AppendEscape(out, 0x80 | ((cp >> 6) & 0x3F));
      AppendEscape(out, 0x80 | (cp & 0x3F));
    }
  }
  return out;
}

String URLDecode(StringView s) {
  std::string bytes;
  bytes.reserve(s.size());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const Char c = s[i];
    if (c == u'+') {
      bytes.push_back(' ');
      ++i;
    } else if (c == u'%') {
      if (i + 1 >= n) break;  // "%" at the end
      if (s[i + 1] == u'%') {
        bytes.push_back('%');
        i += 2;
        continue;
      }
      const int hi = HexDigitValue(s[i + 1]);
      // Must come before the next line, which reads s[i + 2] once the first digit is good.
      if (hi >= 0 && i + 2 >= n) break;  // "%" and one digit at the end
      const int lo = hi >= 0 ? HexDigitValue(s[i + 2]) : -1;
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(char(hi * 16 + lo));
        i += 3;
      } else {
        // Not an escape: the "%" stays, the characters after it are read normally.
        bytes.push_back('%');
        // Steps over the "%" alone, so in "%4+" the "+" still becomes a space: "%4 ".
        ++i;
      }
    } else if (c < 0x80) {
      bytes.push_back(char(c));
      ++i;
    } else {
      // Unescaped non-ASCII text keeps its characters.
      size_t j = i;
      while (j < n && s[j] >= 0x80) ++j;
      // The whole run is converted at once, so the two halves of a surrogate pair are not split
      // between calls.
      AppendUtf8(bytes, s.substr(i, j - i));
      i = j;
    }
  }
  return Utf8ToString(bytes);
}

}  // namespace ht
