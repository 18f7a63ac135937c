// Case mapping for text-transform: by words (capitalize), and upper or lower
// case with the origin of every character.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/string.h"

namespace ht {

// text-transform: capitalize. The first character of every word goes to title
// case (the one-to-one mapping, so the length stays); the rest is unchanged.
// Words are cut where ICU's word boundaries cut them, and a full stop between
// letters cuts one too ("foo.bar" is two words, "1.5" one). Before is the
// character the text follows (0: none, the text starts a word).
String UnicodeCapitalize(StringView s, char32_t Before = 0);

// UnicodeLower and UnicodeUpper, with the origin of every character of the
// result: Source gets one entry per character of the result, the index in s of
// the character whose mapping wrote it ("ß" upper-cased writes "SS", both from
// the same index), then s's length. A character that maps to nothing goes with
// the next one written. Never decreasing.
String UnicodeLower(StringView s, std::vector<int32_t>& Source);
String UnicodeUpper(StringView s, std::vector<int32_t>& Source);

}  // namespace ht
