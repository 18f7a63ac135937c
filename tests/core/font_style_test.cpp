/*
 * Pins the ordinals and names of the font styles, the bits of a style set and the reading of a
 * name, so that reordering or renaming a style fails here.
 */
#include "core/system/font_style.h"

#include <gtest/gtest.h>

namespace {

using ht::THtFontStyle;

TEST(FontStyle, OrdinalsAndNamesAsListed) {
  const char16_t* names[] = {u"hfsBold",  u"hfsItalic",     u"hfsUnderline", u"hfsStrikeOut",
                             u"hfsLight", u"hfsUltraLight", u"hfsBlack"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ht::EnumName(THtFontStyle(i)), names[i]);
  EXPECT_EQ(ht::EnumNames<THtFontStyle>().size(), 7u);
  const ht::THtFontStyles s{THtFontStyle::hfsItalic, THtFontStyle::hfsBlack};
  // Italic is ordinal 1 and black is 6, so bits 1 and 6 are set: 2 + 64 = 66.
  EXPECT_EQ(s.toBits(), 0b1000010u);
  int32_t v = -1;
  // Reading ignores the prefix, the case and the hyphen. v starts at -1, so a value never written
  // would show.
  EXPECT_TRUE(ht::StrToEnumValue<THtFontStyle>(u"hfs", u"strike-out", v));
  EXPECT_EQ(v, 3);
}

}  // namespace
