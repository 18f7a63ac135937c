// Font style bits shared by the font manager and the canvas.
#pragma once

#include <cstdint>

#include "core/base/enum_names.h"
#include "core/base/enum_set.h"

namespace ht {

enum class THtFontStyle : uint8_t {
  hfsBold,
  hfsItalic,
  hfsUnderline,
  hfsStrikeOut,
  hfsLight,
  hfsUltraLight,
  hfsBlack
};

using THtFontStyles = EnumSet<THtFontStyle>;

}  // namespace ht

HT_ENUM_NAMES(ht::THtFontStyle, u"hfsBold", u"hfsItalic", u"hfsUnderline", u"hfsStrikeOut",
              u"hfsLight", u"hfsUltraLight", u"hfsBlack");
