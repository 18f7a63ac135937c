// Escaping of text for HTML and XML output.
//
// Three escapers share one scheme and differ only in a few characters:
//
//   character            HTMLEncode (text)   HTMLEncodeAttr      HTMLEncodeXml
//   U+0000 .. U+0008     "&#n;"              "&#n;"              "&#n;"
//   TAB                  kept                "&#9;"              "&#9;"
//   double quote         kept                "&quot;"            "&quot;"
//   & < >                "&amp;" "&lt;" "&gt;" in all three
//   U+00A0               "&nbsp;"            "&nbsp;"            "&#160;"
//
// HTMLEncode also writes a character outside the basic plane (a surrogate pair) as
// "&#x" + six upper-case hexadecimal digits + ";", and a character that has a named
// reference in the reverse entity dictionary as "&name;". Latin extended, Greek,
// Cyrillic, Armenian to Syriac and general punctuation are always kept as they are.
// All three write an unpaired surrogate as "&#xFFFD;".
#pragma once

#include <cstdint>

#include "core/base/string.h"

namespace ht {

class TFastString;

// Escapes a text for HTML text content. NewLength is a size hint: -1 lets the
// function count the extra characters itself, another value is the number of
// extra characters the caller has counted. Text that needs no escaping comes back
// unchanged.
String HTMLEncode(StringView s, int32_t NewLength = -1);
// Escapes an attribute value of an HTML start tag.
String HTMLEncodeAttr(StringView s, int32_t NewLength = -1);
// Escapes an attribute value of an XML start tag (U+00A0 numerically).
String HTMLEncodeXml(StringView s, int32_t NewLength = -1);

// The same escapers writing straight into a builder; a builder with
// KeepCharacters gets every wide character as itself (no "&name;" or "&#x...;").
void FastHTMLEncode(TFastString& FS, StringView s);
void FastHTMLEncodeAttr(TFastString& FS, StringView s);
void FastHTMLEncodeXml(TFastString& FS, StringView s);

}  // namespace ht
