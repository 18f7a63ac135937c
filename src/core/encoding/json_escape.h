// Escaping of text for the inside of a JSON string (the writers add the quotes).
#pragma once

#include "core/base/string.h"

namespace ht {

// S with JSON string escapes: backslash -> \\, double quote -> \", TAB -> \t,
// BS -> \b, CR -> \r, LF -> \n, FF -> \f, and every other character below 32 ->
// \u00XX (lower-case hex), so that the result is always a valid JSON string body.
// Everything else, "/" and characters above 127 included, is copied unchanged.
// Text that needs no escape is returned as it is.
String JSONEscape(StringView S);

}  // namespace ht
