/*
 * Builds small fonts with GlyphFont, or loads DejaVu Sans, changes the parsed glyphs, and checks
 * them either directly or by saving with SaveToBytes and loading the bytes into a second font. The
 * round trip shows what the writer decides by itself: the loca format, the padding, which glyphs
 * come out empty and the maxp counts. Composite and packed outlines are written byte by byte, so
 * each expected value can be followed from the flags.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "font_test_util.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"

namespace {

using namespace fonttest;
using namespace ht;

// The limit is tested on unpadded sizes, each glyph counting a 10-byte header plus its data. Glyph
// 0 takes 30000 bytes and glyph 2 takes 34999 or 35000, which both pad to 35000. The last loca
// entry is therefore 65000 in both cases, and only the format differs.
TEST(OTFGlyf, ShortOffsetsUpTo64999Bytes) {
  for (size_t total : {size_t(64999), size_t(65000)}) {
    TOTFFont f;
    f.LoadFromBytes(GlyphFont(
        {{1, 0, 0, 1, 1, TBytes(2, 0)}, {0, 0, 0, 0, 0, {}}, {1, 0, 0, 1, 1, TBytes(2, 0)}}));
    f.glyf->Glyphs[0].data.assign(30000 - 10, 1);
    f.glyf->Glyphs[2].data.assign(total - 30000 - 10, 2);
    const bool fits = total < 65000;
    EXPECT_EQ(f.glyf->FitsShortOffsets(), fits);
    const TBytes out = f.SaveToBytes();
    // Byte 50 of head is indexToLocFormat: 0 for 16-bit entries that store half the offset, 1 for
    // 32-bit entries. Three glyphs need four entries, hence 8 or 16 bytes.
    EXPECT_EQ(U16(TableBytes(out, "head"), 50), fits ? 0 : 1);
    const TBytes loca = TableBytes(out, "loca");
    ASSERT_EQ(loca.size(), fits ? 8u : 16u);
    // Glyphs padded to 4 bytes; the empty glyph 1 takes none.
    const uint32_t scale = fits ? 2 : 1;
    auto entry = [&](size_t i) { return fits ? U16(loca, 2 * i) * scale : U32(loca, 4 * i); };
    EXPECT_EQ(entry(1), 30000u);
    EXPECT_EQ(entry(2), 30000u);
    EXPECT_EQ(entry(3), 30000u + ((total - 30000 + 3) & ~size_t(3)));
    TOTFFont g;
    g.LoadFromBytes(out);
    EXPECT_TRUE(g.glyf->Glyphs[1].Empty);
    EXPECT_EQ(g.glyf->Glyphs[0].data.size(), 29990u);
  }
}

TEST(OTFGlyf, ResetKeepsUsedGlyphAndItsComponents) {
  FONTTEST_REQUIRE(kDejaVuSans);
  TOTFFont f;
  f.LoadFromBytes(ReadBytes(kDejaVuSans));
  const uint32_t aacute = f.cmap->GlyphIndex(0xC1), a = f.cmap->GlyphIndex('A');
  // g refers into the Glyphs vector and is read again after Reset, so this test relies on Reset
  // emptying glyphs in place.
  TOTFGlyph& g = f.glyf->Glyphs[aacute];
  ASSERT_TRUE(g.IsComposite());
  const std::vector<uint16_t> parts = g.ComponentGlyphs();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], a);
  g.Used = true;
  f.glyf->Reset();
  std::vector<uint32_t> kept;
  // Glyphs keep their numbers: the unused ones stay in the vector as empty entries, so cmap and
  // component references remain valid.
  for (int32_t i = 0; i < f.glyf->GlyphCount(); ++i)
    if (!f.glyf->Glyphs[size_t(i)].Empty) kept.push_back(uint32_t(i));
  std::vector<uint32_t> expected = {a, parts[1], aacute};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
  TOTFFont h;
  h.LoadFromBytes(f.SaveToBytes());
  EXPECT_EQ(h.glyf->GlyphCount(), f.glyf->GlyphCount());
  int nonEmpty = 0;
  for (const TOTFGlyph& k : h.glyf->Glyphs) nonEmpty += !k.Empty;
  EXPECT_EQ(nonEmpty, 3);
  EXPECT_EQ(h.glyf->Glyphs[aacute].data, g.data);
}

TEST(OTFGlyf, GlyphOutsideUsedSetWrittenEmpty) {
  TOTFFont f;
  f.LoadFromBytes(GlyphFont({{1, 0, 0, 1, 1, TBytes(12, 1)},
                             {1, 0, 0, 1, 1, TBytes(12, 2)},
                             {1, 0, 0, 1, 1, TBytes(12, 3)}}));
  f.GlyphUsed = {0x05};  // glyphs 0 and 2
  TOTFFont g;
  g.LoadFromBytes(f.SaveToBytes());
  EXPECT_FALSE(g.glyf->Glyphs[0].Empty);
  EXPECT_TRUE(g.glyf->Glyphs[1].Empty);
  // 10 header bytes and 12 data bytes make 22, padded to 24. The reader takes a glyph's length
  // from loca, so 14 data bytes come back.
  TBytes padded(12, 3);
  padded.resize(14);  // with its padding
  EXPECT_EQ(g.glyf->Glyphs[2].data, padded);
}

TEST(OTFGlyf, ComponentsWithTransformsAndInstructions) {
  Bytes c;
  // Word arguments, a 2x2 transform and more components to come: this record is 2 + 2 + 4 + 8 = 16
  // bytes long. A walk that sizes the arguments or the transform wrongly misses glyph 7.
  c.u16(0x0001 | 0x0080 | 0x0020).u16(5).u16(10).u16(20).u16(1).u16(2).u16(3).u16(4);
  // Byte arguments and a single scale, with no "more components" bit, so the walk must stop before
  // the instructions.
  c.u16(0x0008 | 0x0100).u16(7).u8(1).u8(2).u16(0x4000);
  c.u16(2).u8(0xB0).u8(0x01);  // instructions
  TOTFFont f;
  f.LoadFromBytes(GlyphFont({{-1, 0, 0, 1, 1, c.b}, {1, 0, 0, 1, 1, TBytes(12, 0)}}));
  const TOTFGlyph& g = f.glyf->Glyphs[0];
  EXPECT_EQ(g.ComponentGlyphs(), (std::vector<uint16_t>{5, 7}));
  // Components past the glyph count are skipped; a cut component list ends the walk.
  f.glyf->Glyphs[0].Used = true;
  EXPECT_NO_THROW(f.glyf->Reset());
  TOTFGlyph cut = g;
  cut.data.resize(3);
  EXPECT_TRUE(cut.ComponentGlyphs().empty());
}

TEST(OTFGlyf, Unpack) {
  // Two contours: 0..1 and 2..4; flags with a repeat, short and same coordinates.
  Bytes d;
  d.u16(1).u16(4).u16(1).u8(0x4B);                      // ends, one instruction byte
  d.u8(0x01 | 0x02 | 0x04 | 0x10 | 0x20 | 0x08).u8(2);  // 3 points: +x, +y short
  d.u8(0x00);                                           // a point with long x and y
  d.u8(0x01 | 0x10 | 0x20);                             // same x, same y
  d.u8(10).u8(20).u8(30).u16(uint16_t(-400));           // x stream
  d.u8(1).u8(2).u8(3).u16(500);                         // y stream
  TOTFFont f;
  f.LoadFromBytes(GlyphFont({{2, 0, 0, 1, 1, d.b}}));
  TOTFGlyph& g = f.glyf->Glyphs[0];
  g.Unpack();
  EXPECT_EQ(g.endPtsOfContours, (std::vector<uint16_t>{1, 4}));
  EXPECT_EQ(g.instructions, (TBytes{0x4B}));
  // flags keeps the packed form, repeat count included: four bytes for five points.
  EXPECT_EQ(g.flags, (TBytes{0x3F, 2, 0x00, 0x31}));
  ASSERT_EQ(g.points.size(), 5u);
  // Points hold deltas from the previous point, not absolute positions. The last one has the
  // "same" bits without the short ones, so it reads nothing from either stream.
  const int16_t dx[] = {10, 20, 30, -400, 0}, dy[] = {1, 2, 3, 500, 0};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g.points[i].dx, dx[i]) << i;
    EXPECT_EQ(g.points[i].dy, dy[i]) << i;
    EXPECT_EQ(g.points[i].onCurve, i != 3) << i;
    EXPECT_EQ(g.points[i].endOfContour, i == 1 || i == 4) << i;
  }
  // maxp counts the points of unpacked glyphs.
  f.maxp->maxPoints = 0;
  TOTFFont h;
  h.LoadFromBytes(f.SaveToBytes());
  // maxPoints was zeroed before saving, so a value merely carried through would not pass.
  EXPECT_EQ(h.maxp->maxPoints, 5);
  EXPECT_EQ(h.maxp->maxContours, 2);
}

TEST(OTFGlyf, UnpackShortDataFails) {
  TOTFGlyph g;
  g.numberOfContours = 3;
  // Three contour ends need 6 bytes and only 4 are there.
  g.data = {0, 1, 0, 2};
  g.Empty = false;
  EXPECT_EQ(Message([&] { g.Unpack(); }), "Assertion failure");
  // Data that ends inside the flags or coordinates gives zeros, never a read past it.
  g.numberOfContours = 1;
  // The contour ends at point 0x7FFF, which asks for 0x8000 points, while the flag and its repeat
  // count cover just 256 of them.
  g.data = {0x7F, 0xFF, 0, 0, 0x08, 0xFF};
  EXPECT_NO_THROW(g.Unpack());
  EXPECT_EQ(g.points.size(), 0x8000u);
}

}  // namespace
