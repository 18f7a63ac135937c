// Case mapping by words (text-transform: capitalize).
#pragma once

#include "core/base/string.h"

namespace ht {

// text-transform: capitalize. The first character of every word goes to title
// case (the one-to-one mapping, so the length stays); the rest is unchanged.
// Words are cut where ICU's word boundaries cut them, and a full stop between
// letters cuts one too ("foo.bar" is two words, "1.5" one). Before is the
// character the text follows (0: none, the text starts a word).
String UnicodeCapitalize(StringView s, char32_t Before = 0);

}  // namespace ht
