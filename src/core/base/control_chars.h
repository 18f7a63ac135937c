// The control characters that text and typed keys carry, by name. A key press comes to
// the editors as the character its event gives: Enter kCarriageReturnChar, Backspace
// kBackspaceChar, Tab kTabChar, Escape kEscapeChar, Delete kDeleteChar; a line of text
// ends in kLineFeedChar, kCarriageReturnChar or both. It uses only the string type.
#pragma once

#include "core/base/string.h"

namespace ht {

inline constexpr Char kBackspaceChar = 8;
inline constexpr Char kTabChar = 9;
inline constexpr Char kLineFeedChar = 10;
inline constexpr Char kCarriageReturnChar = 13;
inline constexpr Char kEscapeChar = 27;
inline constexpr Char kDeleteChar = 127;

}  // namespace ht
