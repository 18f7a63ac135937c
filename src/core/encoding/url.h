// URL escaping in the form style of HTML forms and query strings.
#pragma once

#include "core/base/string.h"

namespace ht {

// Letters, digits and - _ . ! * ~ \ ( ) are copied, a space becomes "+", every
// other character is written as the "%xx" escapes (lower-case hexadecimal) of its
// UTF-8 bytes: "/" gives "%2f", U+00E9 "%c3%a9". A surrogate pair is one
// character (four escapes); an unpaired surrogate is escaped as U+FFFD.
String HtEncodeUrl(StringView s);

// Reverses HtEncodeUrl and any other "%xx" escaping: "+" gives a space, "%%" a
// "%", "%" and two hexadecimal digits (either case) that byte; the bytes are then
// read as UTF-8 (ill-formed sequences become U+FFFD). A "%" not followed by two
// hexadecimal digits stays as it is, except that a "%" or "%" and one digit at the
// very end end the text. Characters above U+007F are taken as they are.
String URLDecode(StringView s);

}  // namespace ht
