// UTF-16 text written as UTF-8 and escaped for XML or HTML in one pass, straight
// into the writer's output buffer (no temporary per value).
//
// The escapes, by mode:
//   None       nothing escaped; an unpaired surrogate becomes U+FFFD (EF BF BD)
//   XmlText    U+0000..U+0008 "&#0;".."&#8;", & < > "&amp;" "&lt;" "&gt;",
//              U+00A0 "&#160;", a surrogate pair "&#x" + six upper-case hex digits + ";"
//   XmlAttr    as XmlText, and TAB "&#9;", LF "&#10;", CR "&#13;", the double quote
//              "&quot;"; a surrogate pair is written as the character
//   HtmlAttr   as XmlAttr, except U+00A0 "&nbsp;" and LF and CR kept
// In every escaping mode an unpaired surrogate becomes "&#xFFFD;". The output is
// always valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/string.h"

namespace ht {

enum class TUtf8Escape : uint8_t { None, XmlText, XmlAttr, HtmlAttr };

// Room EncodeUtf8Escaped needs: this many bytes per code unit plus the slack.
inline constexpr size_t Utf8EscapeBytesPerUnit = 8;
inline constexpr size_t Utf8EscapeSlack = 16;

// Writes [p, e) at d, escaped as Mode says, and returns the end of what it wrote.
// d has room for Utf8EscapeBytesPerUnit * (e - p) + Utf8EscapeSlack bytes (the bytes
// past the returned end may be overwritten). A high surrogate at e - 1 counts as
// unpaired, so callers that cut text never cut a pair.
char* EncodeUtf8Escaped(TUtf8Escape Mode, char* d, const Char* p, const Char* e);

// The number of bytes EncodeUtf8Escaped writes for [p, e) (without the slack), for
// writers that size their output before writing it.
size_t Utf8EscapedLength(TUtf8Escape Mode, const Char* p, const Char* e) noexcept;

// Appends s to an output that gives room in place: Out::Room(n) returns space for
// n bytes, Out::Wrote(end) takes the end of what was written there. Long text goes
// in slices, so the room asked for stays small.
template <typename Out>
void AppendUtf8Escaped(Out& o, StringView s, TUtf8Escape Mode) {
  constexpr size_t kSlice = 4096;
  const Char* p = s.data();
  const Char* const e = p + s.size();
  while (p < e) {
    const Char* stop = size_t(e - p) > kSlice ? p + kSlice : e;
    if (stop < e && IsHighSurrogate(stop[-1])) ++stop;  // never cut a pair
    char* d = o.Room(size_t(stop - p) * Utf8EscapeBytesPerUnit + Utf8EscapeSlack);
    o.Wrote(EncodeUtf8Escaped(Mode, d, p, stop));
    p = stop;
  }
}

}  // namespace ht
