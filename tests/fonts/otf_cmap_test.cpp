#include <gtest/gtest.h>

#include "canvas/cmap.h"
#include "font_test_util.h"
#include "fonts/otf_cmap.h"

namespace {

using namespace fonttest;
using namespace ht;

struct Seg {
  uint16_t start, end, delta, rangeOffset;
};

// A format-4 subtable of the given segments and glyphIdArray.
TBytes Format4(const std::vector<Seg>& segs, const std::vector<uint16_t>& glyphIds = {}) {
  Bytes b;
  const uint16_t n = uint16_t(segs.size());
  b.u16(4).u16(uint16_t(16 + 8 * n + 2 * glyphIds.size())).u16(0).u16(2 * n).u16(0).u16(0).u16(0);
  for (const Seg& s : segs) b.u16(s.end);
  b.u16(0);
  for (const Seg& s : segs) b.u16(s.start);
  for (const Seg& s : segs) b.u16(s.delta);
  for (const Seg& s : segs) b.u16(s.rangeOffset);
  for (uint16_t g : glyphIds) b.u16(g);
  return b.b;
}

TBytes Format12(uint16_t format, const std::vector<std::array<uint32_t, 3>>& groups) {
  Bytes b;
  b.u16(format).u16(0).u32(uint32_t(16 + 12 * groups.size())).u32(0).u32(uint32_t(groups.size()));
  for (const auto& g : groups) b.u32(g[0]).u32(g[1]).u32(g[2]);
  return b.b;
}

TBytes Format6(uint16_t first, const std::vector<uint16_t>& glyphs) {
  Bytes b;
  b.u16(6).u16(uint16_t(10 + 2 * glyphs.size())).u16(0).u16(first).u16(uint16_t(glyphs.size()));
  for (uint16_t g : glyphs) b.u16(g);
  return b.b;
}

struct Record {
  uint16_t platform, encoding;
  int subtable;  // index into the subtables; -1: an offset past the table
};

// A cmap table: records pointing at subtables laid out one after the other.
TBytes Cmap(const std::vector<Record>& records, const std::vector<TBytes>& subtables) {
  Bytes b;
  b.u16(0).u16(uint16_t(records.size()));
  std::vector<uint32_t> offsets;
  uint32_t at = uint32_t(4 + 8 * records.size());
  for (const TBytes& s : subtables) {
    offsets.push_back(at);
    at += uint32_t(s.size());
  }
  for (const Record& r : records)
    b.u16(r.platform)
        .u16(r.encoding)
        .u32(r.subtable < 0 ? 0xFFFFFF00 : offsets[size_t(r.subtable)]);
  for (const TBytes& s : subtables) b.raw(s);
  return b.b;
}

std::unique_ptr<TOTFCMAPTable> Load(const TBytes& bytes) {
  auto t = std::make_unique<TOTFCMAPTable>(nullptr);
  TOTFReader r(bytes);
  t->LoadFromStream(r, uint32_t(bytes.size()), OTFTag("cmap"));
  return t;
}

TBytes Save(TOTFCMAPTable& t) {
  TOTFWriter w;
  t.SaveToStream(w);
  return w.Bytes();
}

// The written encoding records as "platform,encoding,offset".
std::vector<std::array<uint32_t, 3>> Records(const TBytes& cmap) {
  std::vector<std::array<uint32_t, 3>> r;
  for (uint16_t i = 0; i < U16(cmap, 2); ++i)
    r.push_back({U16(cmap, 4 + 8 * i), U16(cmap, 6 + 8 * i), U32(cmap, 8 + 8 * i)});
  return r;
}

TEST(OTFCmap, SharedSubtableLoadsOnceAndIsWrittenUnderBothRecords) {
  const TBytes sub = Format4({{65, 70, uint16_t(-60), 0}, {0xFFFF, 0xFFFF, 1, 0}});
  auto t = Load(Cmap({{0, 3, 0}, {3, 1, 0}}, {sub}));
  ASSERT_EQ(t->Count(), 1);
  EXPECT_EQ(t->Subtable(0)->platformID, 0);
  EXPECT_EQ(t->Subtable(0)->encodingID, 3);
  EXPECT_EQ(t->GlyphIndex(66), 6u);
  const TBytes out = Save(*t);
  const auto recs = Records(out);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0], (std::array<uint32_t, 3>{0, 3, 20}));
  EXPECT_EQ(recs[1], (std::array<uint32_t, 3>{3, 1, 20}));
  // A Windows-only subtable gains its Unicode-platform record.
  auto w = Load(Cmap({{3, 1, 0}}, {sub}));
  EXPECT_EQ(Records(Save(*w)), (std::vector<std::array<uint32_t, 3>>{{0, 3, 20}, {3, 1, 20}}));
  auto back = Load(out);
  EXPECT_EQ(back->Count(), 1);
  EXPECT_EQ(back->GlyphIndex(70), 10u);
}

// Variation sequences (format 14) stand under Unicode encoding 5 alone: written
// under Windows' full-repertoire record as well, FreeType took them for the
// character map and mapped every character to .notdef.
TEST(OTFCmap, VariationSequencesKeepTheirOneRecord) {
  const TBytes sub4 = Format4({{65, 70, uint16_t(-60), 0}, {0xFFFF, 0xFFFF, 1, 0}});
  const TBytes sub12 = Format12(12, {{0x20000, 0x20001, 7}});
  Bytes uvs;  // one default-UVS-less record: selector U+FE00, no mappings
  uvs.u16(14).u32(10 + 11).u32(1).u8(0).u8(0xFE).u8(0).u32(0).u32(0);
  auto t = Load(Cmap({{0, 3, 0}, {0, 4, 1}, {0, 5, 2}}, {sub4, sub12, uvs.b}));
  ASSERT_EQ(t->Count(), 3);
  const auto recs = Records(Save(*t));
  std::vector<std::array<uint32_t, 2>> ids;
  for (const auto& r : recs) ids.push_back({r[0], r[1]});
  EXPECT_EQ(ids, (std::vector<std::array<uint32_t, 2>>{{0, 3}, {0, 4}, {0, 5}, {3, 1}, {3, 10}}));
  // The Windows records share the bytes of the Unicode ones.
  EXPECT_EQ(recs[3][2], recs[0][2]);
  EXPECT_EQ(recs[4][2], recs[1][2]);
}

TEST(OTFCmap, BuildCMapWithSupplementaryCodes) {
  THtCMap map;
  map.AddRec(0x41, 0x43, 5, u"", u"");
  map.AddRec(0x20, 0x20, 3, u"", u"");
  map.AddRec(0x1F600, 0x1F601, 9, u"", u"");
  map.AddRec(0x66, 0x66, 40, u"fi", u"");  // ligatures are not mapped
  TOTFFont f;
  f.BuildCMap(map);
  ASSERT_NE(f.cmap, nullptr);
  ASSERT_EQ(f.cmap->Count(), 2);
  EXPECT_EQ(f.cmap->Subtable(0)->format, 4);
  EXPECT_EQ(f.cmap->Subtable(1)->format, 12);
  const TBytes out = Save(*f.cmap);
  const auto recs = Records(out);
  ASSERT_EQ(recs.size(), 4u);
  const uint16_t expected[4][3] = {{0, 3, 4}, {0, 4, 12}, {3, 1, 4}, {3, 10, 12}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(recs[i][0], expected[i][0]);
    EXPECT_EQ(recs[i][1], expected[i][1]);
    EXPECT_EQ(U16(out, recs[i][2]), expected[i][2]);
  }
  auto back = Load(out);
  auto* f4 = back->Format4;
  auto* f12 = back->Format12;
  ASSERT_TRUE(f4 && f12);
  EXPECT_EQ(f4->endCode.back(), 0xFFFF);
  EXPECT_EQ(f4->GlyphIndex(0xFFFF), 0u);
  EXPECT_EQ(f4->GlyphIndex(0x42), 6u);
  EXPECT_EQ(f4->GlyphIndex(0x1F600 & 0xFFFF), 0u);
  EXPECT_EQ(f4->GlyphIndex(0x66), 0u);
  EXPECT_EQ(f12->GlyphIndex(0x20), 3u);
  EXPECT_EQ(f12->GlyphIndex(0x1F601), 10u);
  EXPECT_EQ(back->GlyphIndex(0x43), 7u);
  // A map within the BMP gives one format-4 subtable.
  THtCMap bmp;
  bmp.AddRec(0x30, 0x39, 20, u"", u"");
  f.BuildCMap(bmp);
  ASSERT_EQ(f.cmap->Count(), 1);
  EXPECT_EQ(f.cmap->GlyphIndex(0x35), 25u);
}

TEST(OTFCmap, Format4AddRange) {
  TCMAPFormat4Table t;
  t.AddRange(10, 20, 100);
  t.AddRange(12, 15, 7);  // inside 10..20: nothing changes
  EXPECT_EQ(t.SegCount(), 1);
  EXPECT_EQ(t.GlyphIndex(12), 102u);
  t.AddRange(10, 20, 200);  // the same range again: new delta
  EXPECT_EQ(t.SegCount(), 1);
  EXPECT_EQ(t.GlyphIndex(12), 202u);
  t.AddRange(30, 31, 50);
  t.AddRange(40, 41, 60);
  t.AddRange(25, 45, 1);  // 30..31 and 40..41 lie inside: they go
  EXPECT_EQ(t.SegCount(), 2);
  EXPECT_EQ(t.GlyphIndex(40), 16u);
  EXPECT_EQ(t.GlyphIndex(12), 202u);
  EXPECT_EQ(t.CharCode(16), 40u);
  EXPECT_EQ(t.LastCharCode(), 20u);  // the segment before the last one
}

TEST(OTFCmap, Format4AdjacentSegmentsMergeOnWrite) {
  TCMAPFormat4Table t;
  t.AddRange(66, 66, 2);
  t.AddRange(65, 65, 1);
  t.AddRange(67, 67, 9);
  t.AddRange(0xFFFF, 0xFFFF, 0x10000);
  TOTFWriter w;
  t.SaveToStream(w);
  EXPECT_EQ(t.SegCount(), 3);
  EXPECT_EQ(t.startCode, (std::vector<uint16_t>{65, 67, 0xFFFF}));
  EXPECT_EQ(t.endCode, (std::vector<uint16_t>{66, 67, 0xFFFF}));
  const TBytes& b = w.Bytes();
  EXPECT_EQ(U16(b, 2), 16 + 8 * 3);  // length
  EXPECT_EQ(U16(b, 6), 6);           // segCountX2
  EXPECT_EQ(U16(b, 8), 4);           // searchRange
  EXPECT_EQ(U16(b, 10), 1);          // entrySelector
  EXPECT_EQ(U16(b, 12), 2);          // rangeShift
}

// Segments mapped through glyphIdArray keep their glyphs when other segments are sorted
// away or dropped (idRangeOffset counts from the segment's own slot).
TEST(OTFCmap, Format4ArraySegmentsSurviveDroppedSegments) {
  // 10..12 through the array; 20..20 twice (the second is dropped on writing).
  const std::vector<Seg> segs = {
      {10, 12, 0, 8}, {20, 20, 5, 0}, {20, 20, 5, 0}, {0xFFFF, 0xFFFF, 1, 0}};
  auto t = Load(Cmap({{3, 1, 0}}, {Format4(segs, {41, 42, 43})}));
  EXPECT_EQ(t->GlyphIndex(11), 42u);
  auto back = Load(Save(*t));
  ASSERT_EQ(back->Format4->SegCount(), 3);
  EXPECT_EQ(back->GlyphIndex(10), 41u);
  EXPECT_EQ(back->GlyphIndex(12), 43u);
  EXPECT_EQ(back->GlyphIndex(20), 25u);
}

TEST(OTFCmap, Format4RangeGlyphs) {
  // idDelta applies to a glyph found in the array; an index outside the array gives 0.
  const std::vector<Seg> segs = {{10, 11, 100, 6}, {30, 40, 0, 8}, {0xFFFF, 0xFFFF, 1, 0}};
  auto t = Load(Cmap({{3, 1, 0}}, {Format4(segs, {7, 0, 9})}));
  EXPECT_EQ(t->GlyphIndex(10), 107u);
  EXPECT_EQ(t->GlyphIndex(11), 0u);  // array entry 0: no glyph, no delta
  EXPECT_EQ(t->GlyphIndex(30), 9u);
  EXPECT_EQ(t->GlyphIndex(31), 0u);  // past glyphIdArray
  EXPECT_EQ(t->GlyphIndex(40), 0u);
  EXPECT_EQ(t->Format4->CharCode(107), 10u);
  EXPECT_EQ(t->Format4->CharCode(9), 30u);
}

TEST(OTFCmap, LookupOrder) {
  const TBytes f4 = Format4({{65, 66, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}});
  const TBytes f12 = Format12(12, {{{65, 65, 50}}});
  const TBytes mac = Format6(65, {70, 71, 72});
  // The last subtable answers first; a Macintosh subtable only when nothing else maps.
  auto t = Load(Cmap({{0, 3, 0}, {0, 4, 1}, {1, 0, 2}}, {f4, f12, mac}));
  ASSERT_EQ(t->Count(), 3);
  EXPECT_EQ(t->GlyphIndex(65), 50u);
  EXPECT_EQ(t->GlyphIndex(66), 67u);
  EXPECT_EQ(t->GlyphIndex(67), 0u);
  auto macOnly = Load(Cmap({{1, 0, 0}}, {mac}));
  EXPECT_EQ(macOnly->GlyphIndex(67), 72u);
  // Text goes through one subtable, one lookup per UTF-16 unit.
  EXPECT_EQ(t->TextToGlyphs(u"AB\U0001F600"), (std::vector<uint32_t>{50, 0, 0, 0}));
  EXPECT_EQ(t->LastCharCode(), 66u);
}

TEST(OTFCmap, Format12And13) {
  auto t = Load(Cmap({{3, 10, 0}, {0, 6, 1}},
                     {Format12(12, {{{0x10000, 0x10005, 100}, {0x20000, 0x20000, 7}}}),
                      Format12(13, {{{0x30000, 0x300FF, 9}}})}));
  ASSERT_EQ(t->Count(), 2);
  EXPECT_EQ(t->GlyphIndex(0x10003), 103u);
  EXPECT_EQ(t->GlyphIndex(0x20000), 7u);
  EXPECT_EQ(t->GlyphIndex(0x30000), 9u);
  EXPECT_EQ(t->GlyphIndex(0x30077), 9u);  // format 13: one glyph for the whole group
  EXPECT_EQ(t->Format12->CharCode(104), 0x10004u);
  EXPECT_EQ(t->Format12->LastCharCode(), 0x20000u);
  TCMAPFormat12Table g;
  g.AddRange(0x20, 0x30, 5);
  g.AddRange(0x10, 0x11, 1);
  g.AddRange(0x22, 0x25, 99);  // inside a group: ignored
  g.Finish();
  EXPECT_EQ(g.GroupCount(), 2);
  EXPECT_EQ(g.GlyphIndex(0x22), 7u);
  EXPECT_EQ(g.GlyphIndex(0x11), 2u);
  // Format 13 is written back unchanged.
  auto back = Load(Save(*t));
  EXPECT_EQ(back->GlyphIndex(0x30077), 9u);
  EXPECT_EQ(back->Subtable(1)->format, 13);
}

TEST(OTFCmap, Format0) {
  Bytes f0;
  f0.u16(0).u16(262).u16(0);
  for (int i = 0; i < 256; ++i) f0.u8(i == 65 ? 3 : 0);
  auto t = Load(Cmap({{1, 0, 0}}, {f0.b}));
  ASSERT_NE(t->Format0, nullptr);
  EXPECT_EQ(t->GlyphIndex(65), 3u);
  EXPECT_EQ(t->GlyphIndex(300), 0u);
  t->Format0->AddRange(250, 300, 10);
  EXPECT_EQ(t->Format0->GlyphIndex(255), 15u);
  EXPECT_EQ(t->Format0->CharCode(3), 65u);
  // Beside a format-4 subtable the format-0 one is dropped on writing.
  auto f4 = std::make_unique<TCMAPFormat4Table>();
  f4->AssignFrom(*t->Format0, nullptr);
  EXPECT_EQ(f4->GlyphIndex(65), 3u);
  EXPECT_EQ(f4->GlyphIndex(0xFFFF), 0u);
  t->AddSubtable(std::move(f4));
  auto back = Load(Save(*t));
  ASSERT_EQ(back->Count(), 1);
  EXPECT_EQ(back->Subtable(0)->format, 4);
}

TEST(OTFCmap, Format6AssignThroughMap) {
  auto t = Load(Cmap({{1, 0, 0}}, {Format6(32, {3, 4, 5})}));
  THtCMap map;
  map.AddRec(32, 34, 0x410, u"", u"");
  map.Sort();
  TCMAPFormat4Table f4;
  f4.AssignFrom(*t->Format6, &map);
  EXPECT_EQ(f4.GlyphIndex(0x411), 4u);
  EXPECT_EQ(t->Format6->LastCharCode(), 34u);
}

// Counts from the file size arrays only up to what the table holds.
TEST(OTFCmap, HostileCounts) {
  Bytes f12;
  f12.u16(12).u16(0).u32(0xFFFFFFF0).u32(0).u32(0x10000000).u32(1).u32(2).u32(3);
  Bytes f4;
  f4.u16(4).u16(0xFFFF).u16(0).u16(0xFFFE).u16(0).u16(0).u16(0).u16(65).u16(0).u16(65);
  Bytes f14;
  f14.u16(14).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u8(0);
  Bytes unknown;
  unknown.u16(2).u16(0xFFFF).u16(1);
  const TBytes cmap = Cmap({{3, 10, 0}, {3, 1, 1}, {0, 5, 2}, {3, 2, 3}, {3, 3, -1}},
                           {f12.b, f4.b, f14.b, unknown.b});
  auto t = Load(cmap);
  ASSERT_EQ(t->Count(), 5);
  EXPECT_LE(size_t(t->Format12->GroupCount()), cmap.size() / 12);
  EXPECT_LE(size_t(t->Format4->SegCount()), cmap.size() / 8);
  EXPECT_EQ(t->Subtable(4)->format, 0);  // read as zeros
  EXPECT_NO_THROW(Save(*t));
}

}  // namespace
