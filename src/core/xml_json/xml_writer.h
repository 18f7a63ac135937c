// Escaping of text for the XML writers of THtXMLNode (Code, FormattedCode, the UTF-8
// forms and the file savers, declared in core/xml_json/xml_node.h).
//
// Text (XMLEncode):
//   U+0000 .. U+0008                       "&#0;" .. "&#8;"
//   & < >                                  "&amp;" "&lt;" "&gt;"
//   U+00A0                                 "&#160;"
//   a surrogate pair                       "&#x" + six upper-case hex digits + ";"
//   an unpaired surrogate                  "&#xFFFD;" (the replacement character)
//   everything else (TAB, LF, CR, " too)   unchanged
//
// Attribute values are written as the XML attribute escaper does (HTMLEncodeXml):
// the same, except that TAB becomes "&#9;", LF "&#10;", CR "&#13;", the double quote
// "&quot;", and a surrogate pair stays as it is. No writer ever produces an unpaired surrogate, so the UTF-8
// forms are always valid UTF-8.
#pragma once

#include <cstdint>

#include "core/base/string.h"

namespace ht {

// The number of characters XMLEncode adds to s.
int32_t XMLEncodeExtraLength(StringView s) noexcept;
// s escaped for XML text. NewLength is the extra length when the caller has counted
// it already (a size hint only), -1 to let the function count it. Text that needs
// no escaping comes back unchanged.
String XMLEncode(StringView s, int32_t NewLength = -1);

// Name as an XML element or attribute name: Name itself when it is one (the
// usual field name, Cyrillic ones too), else Name with each character a name
// cannot hold (a blank, "*", "(", a leading digit) written "_xHHHH_" with four
// upper-case hex digits, and a "_" that would read as such an escape written
// "_x005F_", so that two texts never share one name. A data packet's rows carry
// the values of a field named "count *" under "count_x0020__x002A_"; its FIELD
// element keeps the name itself.
String XMLNameOf(StringView Name);

}  // namespace ht
