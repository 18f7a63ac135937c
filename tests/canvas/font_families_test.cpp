/*
 * Checks the reading of vertical font metrics from raw tables and the resolving of family names.
 * The metrics tests build tables as byte strings and cut them short to see which groups of fields
 * survive. The name tests pass a lookup function for private fonts, which gets its say before the
 * name is matched elsewhere, and then combine the result with requested styles to get a weight.
 */
#include "canvas/font_families.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace ht {
namespace {

// Big-endian 16-bit fields at their offsets in a table of Size bytes.
std::string Table(size_t Size, std::initializer_list<std::pair<size_t, int>> Fields) {
  // Fields not listed read as zero.
  std::string t(Size, '\0');
  for (const auto& [offset, v] : Fields) {
    t[offset] = char((v >> 8) & 0xFF);
    t[offset + 1] = char(v & 0xFF);
  }
  return t;
}

TEST(FontFamilies, ReadsVerticalMetricsFromTheTables) {
  const std::string head = Table(54, {{18, 2048}});
  // Negative values are given as their 16-bit pattern: 0x10000 - 434 = 0xFE4E, which reads back as
  // -434.
  const std::string hhea = Table(36, {{4, 1854}, {6, 0x10000 - 434}, {8, 67}});
  const std::string os2 = Table(96, {{62, 0x80}, {68, 1491}, {70, 0x10000 - 431}, {72, 307},
                                     {74, 1854}, {76, 434}});
  THtFaceVerticalMetrics m;
  ASSERT_TRUE(ReadFaceVerticalMetrics(head, hhea, os2, m));
  EXPECT_EQ(m.UnitsPerEm, 2048);
  EXPECT_EQ(m.HheaAscender, 1854);
  EXPECT_EQ(m.HheaDescender, -434);
  EXPECT_EQ(m.HheaLineGap, 67);
  EXPECT_TRUE(m.HasTypo);
  EXPECT_EQ(m.FsSelection, 0x80);
  EXPECT_EQ(m.TypoDescender, -431);
  EXPECT_TRUE(m.HasWin);
  EXPECT_EQ(m.WinDescent, 434);
  // A short OS/2 table has what it holds and no more; no head or hhea is no metrics.
  THtFaceVerticalMetrics s;
  // The typo fields end at byte 74. Cutting at 76 keeps the first win field but loses the second
  // at 76, and half a pair does not count.
  ASSERT_TRUE(ReadFaceVerticalMetrics(head, hhea, os2.substr(0, 76), s));
  EXPECT_TRUE(s.HasTypo);
  EXPECT_FALSE(s.HasWin);
  // The units per em lie at bytes 18 and 19, so 19 bytes hold only half of the value.
  EXPECT_FALSE(ReadFaceVerticalMetrics(head.substr(0, 19), hhea, os2, s));
  EXPECT_FALSE(ReadFaceVerticalMetrics(head, std::string(), os2, s));
}

TEST(FontFamilies, PrivateFontsComeFirstAndStyleWordsApply) {
  const auto lookup = [](StringView Name, String& Family) {
    // The name is lowered before comparing, so the lookup matches in any case; Family is set only
    // on a match.
    if (UnicodeLower(Name) != u"doc font") return false;
    Family = u"F0123";
    return true;
  };
  const TFontResolution p = ResolveFontFamily(u"Doc Font", lookup);
  EXPECT_EQ(httest::U8(p.Family), "F0123");
  EXPECT_TRUE(p.Found);
  EXPECT_EQ(p.Weight, 400);
  const TFontResolution r = ResolveFontFamily(u"DejaVu Sans Bold Italic", lookup);
  EXPECT_EQ(httest::U8(r.Family), "DejaVu Sans");
  EXPECT_TRUE(r.Found);
  EXPECT_TRUE(r.Italic);
  EXPECT_EQ(r.Weight, 700);
  // A requested light style overrides the 700 taken from the name; without styles the weight from
  // the name stands.
  EXPECT_EQ(StyledWeight(r, THtFontStyles{THtFontStyle::hfsLight}), 300);
  EXPECT_EQ(StyledWeight(r, THtFontStyles()), 700);
  // Generic names take the usual substitutes; a missing name is not found.
  EXPECT_EQ(httest::U8(ResolveFontFamily(u"serif").Family), "Times New Roman");
  EXPECT_EQ(httest::U8(ResolveFontFamily(u"Helvetica").Family), "Arial");
  EXPECT_FALSE(ResolveFontFamily(u"No Such Family Qzx").Found);
}

}  // namespace
}  // namespace ht
