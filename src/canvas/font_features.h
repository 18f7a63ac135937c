// The OpenType features a font is made with (THtFont::FontFeatureSettings, a
// part of the font's key in its collection), spelt as font-feature-settings
// spells them.
#pragma once

#include <algorithm>
#include <vector>

#include "core/base/string.h"

namespace ht {

// Kerning off (font-kerning: none): the glyphs keep their own advances, in
// measuring and in drawing.
inline constexpr StringView kNoKerningFeature = u"\"kern\" 0";

inline bool KerningOff(const std::vector<String>& Features) {
  return std::find(Features.begin(), Features.end(), kNoKerningFeature) != Features.end();
}

}  // namespace ht
