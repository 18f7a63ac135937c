// Direction classes of characters, for splitting text into runs of one direction,
// and the Arabic-mark test that keeps a combining mark with its letter.
#pragma once

#include <cstdint>

#include "core/base/enum_names.h"
#include "core/base/string.h"

namespace ht {

enum class THtTextRunBidi : uint8_t { bdLTR, bdNeutral, bdWeakLRT, bdRTL };

// Direction class of one UTF-16 code unit: ASCII letters and the letters below
// U+2000 are left-to-right, digits weak left-to-right, Hebrew and the Arabic blocks
// right-to-left, ASCII punctuation and everything from U+2000 up (outside the
// right-to-left blocks) neutral. Surrogate halves are neutral.
THtTextRunBidi GetCharBidi(Char C) noexcept;

// True for the Arabic vowel and shadda marks U+064B to U+0653.
inline bool IsArabicMark(Char C) noexcept {
  return C >= 0x064B && C <= 0x0653;
}

}  // namespace ht

HT_ENUM_NAMES(ht::THtTextRunBidi, u"bdLTR", u"bdNeutral", u"bdWeakLRT", u"bdRTL");
