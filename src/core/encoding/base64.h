// Base64 (RFC 4648 standard alphabet, "=" padding).
//
// The MIME form breaks the output with CR LF after every 76 characters (no break
// after the last line). The decoders skip every character outside the alphabet
// (line breaks, spaces, anything else), stop at the first "=", and turn a final
// group of 2 or 3 characters into 1 or 2 bytes (a single leftover character gives
// nothing). They never fail and never read outside their input.
#pragma once

#include <string_view>

#include "core/base/string.h"

namespace ht {

// MIME form: lines of 76 characters separated by CR LF.
String BytesToBase64(const TBytes& bytes);
String BytesToBase64(std::string_view bytes);
// One line, no breaks: (n + 2) / 3 * 4 characters.
String BytesToBase64NoWrap(const TBytes& bytes);
String BytesToBase64NoWrap(std::string_view bytes);
// The UTF-8 bytes of s in MIME form.
String StrToBase64(StringView s);

TBytes Base64DecodetoBytes(StringView s);
// Base64 text given as bytes.
TBytes Base64DecodeBytes(const TBytes& bytes);
TBytes Base64DecodeBytes(std::string_view bytes);
// Decoded bytes read as UTF-8 (ill-formed sequences become U+FFFD).
String Base64DecodetoStr(StringView s);

namespace base64_detail {
// The plain 3-bytes-to-4-characters encoder, without the vector path (for tests
// and benchmarks that compare both).
String EncodeScalar(std::string_view bytes);
}  // namespace base64_detail

}  // namespace ht
