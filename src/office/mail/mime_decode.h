// Decoders of Internet mail text: encoded words of header values, named character
// sets, header parameters, the transfer encodings base64 and quoted-printable, and
// the date of a Received or Date field. They hold no state. THtMIMEMessage
// (mime_message.h) offers DecodeCharset, DecodeHeader, DecodeText and DecodeBody as
// class operations too, so that other mail readers can call them without a message.
//
// None raises an error of its own except ParseMailDate (EConvertError for a date that
// does not fit its mask or a zone offset that is not a number). A character set that
// cannot be decoded gives one character per byte.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/datetime.h"
#include "core/base/string.h"

namespace ht {

// Bytes in the named character set. The code page is the HTML parser's for the
// lower-cased name (an unknown name: the ANSI page). UTF-8 skips a byte-order mark
// and turns the first ="UTF-8" (else ="utf-8") into =8", so that an HTML body is not
// decoded a second time; for the other pages, a text holding "<" loses the first
// occurrence of the charset name (exact case, else lower case within the first 1000
// characters) for the same reason.
String DecodeCharset(std::string_view AText, StringView ACharset);
// A header value with its encoded words ("=?charset?B|Q|8?text?=") decoded; adjacent
// words of one charset are decoded as one byte sequence, and a blank right after a
// word is dropped.
String DecodeHeader(StringView AHeader);
// The value of a parameter of a header value ("boundary", "charset", "name"): quoted,
// up to the next quote; else up to ";", else up to a space when another "=" follows,
// else the rest. Empty when absent. The first occurrence of the name wins, and so
// does an extended form written before the plain one: name*=charset'language'%XX
// and the sections name*0=, name*1*=, ... joined in number order and decoded in the
// charset (none, an unknown one or us-ascii: UTF-8).
String GetHeaderParam(StringView AValue, StringView AName);
// Quoted-printable bytes decoded: soft line breaks removed, "=XY" a byte, "=X" and a
// character that is no hex digit the byte X0 (the character is dropped), a final "="
// dropped, any other "=" kept.
std::string QuotedPrintableDecode(std::string_view AData);
// The bytes of the text of a Q-encoded word: "_" is a space, "=XY" a byte, "=" with a
// CR, LF or space after it is dropped with that character (and an LF after it); any
// other character gives its low byte ("=" that starts no escape included).
std::string QDecodeWord(StringView AText);
// Text of a body: the transfer encoding (any letter case) first, then the charset.
// "7bit" without a charset widens each byte; anything but 7bit, base64 and
// quoted-printable decodes the bytes as they are.
String DecodeText(std::string_view AData, StringView AEncoding, StringView ACharset);
// Bytes of a body after its transfer encoding, compared exactly: "7bit", "8bit" and ""
// keep the bytes, "base64" and "quoted-printable" decode them, anything else gives none.
std::string DecodeBody(std::string_view AData, StringView AEncoding);
// The local time of the date of a Received (after its last ";") or Date value,
// "Tue, 1 Mar 2022 10:15:00 +0300" or "2022-03-01 10:15:00 GMT". The zone (GMT, UTC,
// UT, Z, BST, PDT or +hhmm / -hhmm) gives universal time, which becomes local time by
// the system's time-zone rules for that instant, daylight saving included.
TDateTime ParseMailDate(StringView AValue);
// Header bytes as text: all below 129 in the ANSI code page, else in the header charset.
String HeaderBytesToStr(std::string_view AData, StringView ACharset);

}  // namespace ht
