#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

#include "core/base/datetime.h"
#include "core/io/zip.h"
#include "font_test_util.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"

namespace {

using namespace fonttest;
using ht::TOTFFont;

TEST(OTFFont, TableCountFields) {
  struct Case {
    int n;
    uint16_t range, selector, shift;
  } cases[] = {{1, 16, 0, 0}, {12, 128, 3, 64}, {16, 256, 4, 0}, {19, 256, 4, 48}};
  for (const Case& c : cases) {
    TOTFFont f;
    f.SetTableCount(c.n);
    EXPECT_EQ(f.numTables, c.n);
    EXPECT_EQ(f.searchRange, c.range) << c.n;
    EXPECT_EQ(f.entrySelector, c.selector) << c.n;
    EXPECT_EQ(f.rangeShift, c.shift) << c.n;
  }
}

TEST(OTFFont, TagToString) {
  EXPECT_EQ(ht::TagToString(0x636D6170), u"cmap");
  EXPECT_EQ(ht::TagToString(ht::OTFTag("OS/2")), u"OS/2");
}

TEST(OTFFont, TrueTypeWithoutLocaFails) {
  const TBytes b = Sfnt(0x00010000, {{"head", Head()}, {"hhea", Hhea(0)}, {"maxp", Maxp(0)}});
  TOTFFont f;
  EXPECT_EQ(Message([&] { f.LoadFromBytes(b); }), "Required table loca not found in font file");
}

TEST(OTFFont, MissingHeaderTablesAreRequiredOnlyWithoutCFF) {
  const TBytes cff(40, 1);
  TOTFFont a;
  a.LoadFromBytes(Sfnt(ht::OTF_OTTO, {{"CFF ", cff}}));
  EXPECT_EQ(a.head, nullptr);
  ASSERT_NE(a.CFF, nullptr);
  EXPECT_EQ(a.CFF->Data, cff);
  EXPECT_EQ(a.UnitsPerEm(), 2048);
  // Loaded lazily, the outlines convert from the loaded bytes: a program that does not
  // convert still leaves the table its bytes, written back.
  const TBytes lazyBytes = Sfnt(ht::OTF_OTTO, {{"CFF ", cff}});
  TOTFFont lazy;
  lazy.LazyGlyphs = true;
  lazy.LoadFromBytes(lazyBytes);
  ASSERT_NE(lazy.CFF, nullptr);
  EXPECT_EQ(lazy.CFF->Data, cff);
  EXPECT_EQ(TableBytes(lazy.SaveToBytes(), "CFF "), cff);
  TOTFFont b;
  EXPECT_EQ(Message([&] {
              b.LoadFromBytes(Sfnt(ht::OTF_OTTO, {{"name", TBytes(6, 0)}}));
            }),
            "Required table maxp not found in font file");
}

TEST(OTFFont, FFTMDroppedDuplicateKeptUnknownWrittenBack) {
  const TBytes prep = {0xB0, 0x01, 0x2C, 0x4B, 0xB0, 0x09, 0x50, 0x58};
  const TBytes dsig1 = {1, 2, 3}, dsig2 = {4, 5, 6, 7, 8};
  const TBytes b =
      GlyphFont({{1, 0, 0, 10, 10, TBytes(12, 0)}},
                {{"FFTM", TBytes(28, 9)}, {"prep", prep}, {"DSIG", dsig1}, {"DSIG", dsig2}});
  TOTFFont f;
  f.LoadFromBytes(b);
  EXPECT_EQ(f.FindTable(ht::OTFTag("FFTM")), nullptr);
  std::vector<TBytes> dsigs;
  for (int32_t i = 0; i < f.TableCount(); ++i)
    if (f.Table(i)->Tag == ht::OTFTag("DSIG"))
      dsigs.push_back(static_cast<ht::TOTFUnknownTable*>(f.Table(i))->Data);
  EXPECT_EQ(dsigs, (std::vector<TBytes>{dsig1, dsig2}));
  const TBytes out = f.SaveToBytes();
  EXPECT_EQ(TableBytes(out, "prep"), prep);
  EXPECT_EQ(TableBytes(out, "FFTM"), TBytes());
  int dsigEntries = 0;
  for (const DirEntry& e : Directory(out)) dsigEntries += e.tag == "DSIG";
  EXPECT_EQ(dsigEntries, 2);
}

// A table count the file cannot hold is an error: the bytes after the records would be
// read as more records (junk named as tables).
TEST(OTFFont, DirectoryLongerThanTheFileFails) {
  TBytes b = Sfnt(0x00010000, {{"head", Head()}, {"hhea", Hhea(0)}, {"maxp", Maxp(0)}});
  b[4] = 0xFF;
  b[5] = 0xFF;
  TOTFFont f;
  EXPECT_EQ(Message([&] { f.LoadFromBytes(b); }),
            "Incorrect font file: its table directory does not fit the file");
}

// Tables and counts are cut to what the file holds: a font cut anywhere loads.
TEST(OTFFont, TruncatedFontLoads) {
  FONTTEST_REQUIRE(kDejaVuSans);
  const TBytes whole = ReadBytes(kDejaVuSans);
  for (size_t size : {size_t(20), size_t(300), size_t(5000), whole.size() / 2, whole.size() - 1}) {
    TOTFFont f;
    f.UnpackOutlines = true;
    const TBytes cut(whole.begin(), whole.begin() + ptrdiff_t(size));
    try {
      f.LoadFromBytes(cut);
    } catch (const ht::EHtFontException& e) {
      // Cut inside the directory: the tables named after the cut are missing.
      EXPECT_LT(size, 400u) << e.what();
      continue;
    }
    EXPECT_NO_THROW(f.SaveToBytes()) << size;
    ASSERT_NE(f.glyf, nullptr);
    ASSERT_NE(f.maxp, nullptr);
    EXPECT_LE(f.glyf->GlyphCount(), f.maxp->numGlyphs) << size;
    if (size > whole.size() / 2) {
      EXPECT_EQ(f.glyf->GlyphCount(), 6253);
    }
  }
}

TEST(OTFFont, InstalledFonts) {
  FONTTEST_REQUIRE(kDejaVuSans);
  TOTFFont dejavu;
  dejavu.LoadFromBytes(ReadBytes(kDejaVuSans));
  // (0,3) and (3,1) share a format-4 subtable, (0,4) and (3,10) a format-12 one.
  ASSERT_EQ(dejavu.cmap->Count(), 3);
  EXPECT_EQ(dejavu.cmap->Subtable(0)->format, 4);
  EXPECT_EQ(dejavu.cmap->Subtable(1)->format, 12);
  EXPECT_EQ(dejavu.cmap->Subtable(2)->format, 6);
  FONTTEST_REQUIRE(kNimbusSans);
  TOTFFont nimbus;
  nimbus.LoadFromBytes(ReadBytes(kNimbusSans));
  // Its CFF outlines are converted on loading: TrueType glyf and loca, no "CFF " table.
  EXPECT_TRUE(nimbus.IsTrueType());
  ASSERT_NE(nimbus.loca, nullptr);
  ASSERT_NE(nimbus.glyf, nullptr);
  EXPECT_EQ(nimbus.CFF, nullptr);
  EXPECT_EQ(nimbus.FindTable(ht::OTFTag("CFF ")), nullptr);
  EXPECT_GT(nimbus.glyf->GlyphCount(), 800);
}

TEST(OTFFont, ConversionsKeepOrRenameFamily) {
  FONTTEST_REQUIRE(kDejaVuSansMono);
  const TBytes ttf = ReadBytes(kDejaVuSansMono);
  auto family = [](const TOTFFont& f) {
    for (size_t i = 0; i < f.name->Records.size(); ++i)
      if (f.name->Records[i].platformID == 3 && f.name->Records[i].nameID == 1)
        return f.name->Strings[i];
    return TBytes();
  };
  TOTFFont plain;
  plain.LoadWOFF(ht::FontToWOFF(ttf));
  TOTFFont source;
  source.LoadFromBytes(ttf);
  EXPECT_EQ(family(plain), family(source));
  EXPECT_EQ(plain.name->Records.size(), source.name->Records.size());
  TOTFFont renamed;
  renamed.LoadFromBytes(ht::WOFFToFont(ht::FontToWOFF(ttf), u"Ab"));
  EXPECT_EQ(family(renamed), (TBytes{0, 'A', 0, 'b'}));
  EXPECT_EQ(renamed.glyf->GlyphCount(), source.glyf->GlyphCount());
  // Loading errors pass through.
  EXPECT_THROW(ht::WOFFToFont(ttf), ht::EHtFontException);
}

TEST(OTFFont, UnitsPerEmWithoutHead) {
  TOTFFont f;
  EXPECT_EQ(f.UnitsPerEm(), 2048);
}

TEST(OTFFont, AdvanceWidthPastLongMetrics) {
  FONTTEST_REQUIRE(kDejaVuSansMono);
  TOTFFont f;
  f.LoadFromBytes(ReadBytes(kDejaVuSansMono));
  ASSERT_EQ(f.hhea->numberOfHMetrics, 4);
  EXPECT_EQ(f.GetAdvanceWidth(1), 0);
  EXPECT_EQ(f.GetAdvanceWidth(3), 1233);
  EXPECT_EQ(f.GetAdvanceWidth(4), 1233);
  EXPECT_EQ(f.GetAdvanceWidth(3000), 1233);
}

TEST(OTFFont, ScaledAscentAndDescent) {
  FONTTEST_REQUIRE(kDejaVuSans);
  TOTFFont f;
  f.LoadFromBytes(ReadBytes(kDejaVuSans));
  EXPECT_DOUBLE_EQ(f.ScaledAscent(2048), f.OS2->sTypoAscender);
  EXPECT_DOUBLE_EQ(f.ScaledDescent(2048), -f.OS2->sTypoDescender);
}

// The shortcut of a removed table no longer points at freed memory.
TEST(OTFFont, RemoveTableClearsShortcut) {
  TOTFFont f;
  f.LoadFromBytes(GlyphFont({{1, 0, 0, 10, 10, TBytes(12, 0)}}));
  ASSERT_NE(f.hmtx, nullptr);
  f.RemoveTable(ht::OTFTag("hmtx"));
  EXPECT_EQ(f.hmtx, nullptr);
  EXPECT_EQ(f.GetAdvanceWidth(0), 0);
  EXPECT_NO_THROW(f.SaveToBytes());
  f.RemoveTable(ht::OTFTag("zzzz"));
  EXPECT_EQ(f.TableCount(), 5);
}

TEST(OTFFont, GlyphUsedSet) {
  TOTFFont f;
  EXPECT_TRUE(f.IsGlyphUsed(12345));
  f.SetGlyphUsed(3);
  EXPECT_TRUE(f.GlyphUsed.empty());
  f.GlyphUsed.assign(2, 0);
  f.SetGlyphUsed(9);
  f.SetGlyphUsed(16);  // past the set: ignored
  EXPECT_EQ(f.GlyphUsed, (TBytes{0, 2}));
  EXPECT_TRUE(f.IsGlyphUsed(9));
  EXPECT_FALSE(f.IsGlyphUsed(8));
  EXPECT_FALSE(f.IsGlyphUsed(16));
}

// ---------------------------------------------------------------------------
// Writing

TEST(OTFWrite, DirectorySortedAlignedWithChecksums) {
  FONTTEST_REQUIRE(kDejaVuSans);
  TOTFFont f;
  f.LoadFromBytes(ReadBytes(kDejaVuSans));
  ht::TOTFWriter w;
  w.WriteZeros(3);  // an odd start
  f.SaveToStream(w);
  // The writer stands at the end of the font, so that what comes next follows it.
  EXPECT_EQ(w.Position(), w.Size());
  const TBytes& out = w.Bytes();
  EXPECT_EQ(U16(out, 3 + 4), f.TableCount());
  const std::vector<DirEntry> dir = Directory(out, 3);
  ASSERT_EQ(dir.size(), 19u);
  EXPECT_EQ(U16(out, 3 + 6), 256);  // 19 tables: searchRange 256, entrySelector 4, rangeShift 48
  EXPECT_EQ(U16(out, 3 + 8), 4);
  EXPECT_EQ(U16(out, 3 + 10), 48);
  for (size_t i = 1; i < dir.size(); ++i) EXPECT_LT(dir[i - 1].tag, dir[i].tag);
  for (const DirEntry& e : dir) {
    EXPECT_EQ(e.offset % 4, 0u) << e.tag;
    TBytes t = TableBytes(out, e.tag, 3);
    if (e.tag == "head") std::fill_n(t.begin() + 8, 4, 0);
    EXPECT_EQ(e.checkSum, ht::CalcTableChecksum(t.data(), t.size())) << e.tag;
  }
  // The whole font sums to the magic number through head.checkSumAdjustment.
  const TBytes sfnt(out.begin() + 3, out.end());
  EXPECT_EQ(ht::CalcTableChecksum(sfnt.data(), sfnt.size()), 0xB1B0AFBAu);
}

TEST(OTFWrite, TwelveTables) {
  std::vector<std::pair<std::string, TBytes>> extra;
  for (const char* t : {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"}) extra.push_back({t, {1}});
  TOTFFont f;
  f.LoadFromBytes(GlyphFont({{1, 0, 0, 10, 10, TBytes(12, 0)}}, extra));
  const TBytes out = f.SaveToBytes();
  EXPECT_EQ(U16(out, 4), 12);
  EXPECT_EQ(U16(out, 6), 128);
  EXPECT_EQ(U16(out, 8), 3);
  EXPECT_EQ(U16(out, 10), 64);
}

TEST(OTFWrite, SmallTableSizes) {
  struct Case {
    uint16_t os2Version;
    size_t loadedSize, writtenSize;
  } cases[] = {{0, 78, 96}, {1, 86, 86}, {3, 96, 96}, {5, 100, 100}};
  for (const Case& c : cases) {
    Bytes os2;
    os2.u16(c.os2Version).u16(0).zeros(c.loadedSize - 4);
    os2.b[c.loadedSize - 2] = 0x12;  // the version's last field survives
    TOTFFont f;
    f.LoadFromBytes(GlyphFont({{1, 0, 0, 10, 10, TBytes(12, 0)}}, {{"OS/2", os2.b}}));
    const TBytes t = TableBytes(f.SaveToBytes(), "OS/2");
    EXPECT_EQ(t.size(), c.writtenSize) << c.os2Version;
    EXPECT_EQ(t[c.loadedSize - 2], 0x12) << c.os2Version;
  }
  // maxp 0.5 keeps 6 bytes; post 2.0 is written as a 32-byte 3.0 header.
  Bytes post;
  post.u32(0x00020000).u32(0xFFF00000).u16(uint16_t(-100)).u16(50).zeros(20);
  // Two names of their own, the second longer than what the table holds.
  post.u16(2).u16(258).u16(259).u8(3).raw({'a', 'b', 'c'}).u8(5).raw({'x'});
  TOTFFont f;
  f.LoadFromBytes(Sfnt(ht::OTF_OTTO, {{"CFF ", {1}},
                                      {"head", Head()},
                                      {"hhea", Hhea(0)},
                                      {"maxp", Maxp(2, false)},
                                      {"post", post.b}}));
  ASSERT_EQ(f.post->NameCount(), 2u);
  EXPECT_EQ(f.post->Name(0), (TBytes{'a', 'b', 'c'}));
  EXPECT_EQ(f.post->Name(1), (TBytes{'x'}));
  const TBytes out = f.SaveToBytes();
  EXPECT_EQ(TableBytes(out, "maxp"), (TBytes{0, 0, 0x50, 0, 0, 2}));
  const TBytes p = TableBytes(out, "post");
  ASSERT_EQ(p.size(), 32u);
  EXPECT_EQ(U32(p, 0), 0x00030000u);
  EXPECT_EQ(U32(p, 4), 0xFFF00000u);
}

TEST(OTFWrite, HeadDatesFromClock) {
  TOTFFont f;
  f.LoadFromBytes(
      GlyphFont({{1, -5, -7, 10, 20, TBytes(12, 0)}, {1, 3, 0, 30, 15, TBytes(12, 0)}}));
  f.Clock = [] { return ht::EncodeDateTime(2024, 2, 29, 12, 30, 15, 600); };
  const TBytes head = TableBytes(f.SaveToBytes(), "head");
  // 2024-02-29 12:30:16 (rounded) in seconds since 1904-01-01.
  const uint64_t expected = uint64_t(43889) * 86400 + 12 * 3600 + 30 * 60 + 16;
  EXPECT_EQ(uint64_t(U32(head, 20)) << 32 | U32(head, 24), expected);
  EXPECT_EQ(uint64_t(U32(head, 28)) << 32 | U32(head, 32), expected);
  EXPECT_EQ(int16_t(U16(head, 36)), -5);  // xMin .. yMax over the glyphs
  EXPECT_EQ(int16_t(U16(head, 38)), -7);
  EXPECT_EQ(U16(head, 40), 30);
  EXPECT_EQ(U16(head, 42), 20);
  EXPECT_EQ(U16(head, 50), 0);  // short offsets
}

TEST(OTFWrite, NameRecordsSortedAndFamilyName) {
  Bytes name;
  const TBytes s1 = {0, 'B'}, s2 = {0, 'A'};
  name.u16(0).u16(2).u16(6 + 24);
  name.u16(3).u16(0).u16(0x409).u16(4).u16(2).u16(0);
  name.u16(3).u16(0).u16(0x409).u16(1).u16(2).u16(2);
  name.raw(s1).raw(s2);
  TOTFFont f;
  f.LoadFromBytes(GlyphFont({{1, 0, 0, 10, 10, TBytes(12, 0)}}, {{"name", name.b}}));
  ASSERT_EQ(f.name->Records.size(), 2u);
  f.name->SetFamilyName(u"Žluť Font");
  EXPECT_EQ(f.name->Records.size(), 2u + 7 + 5);
  EXPECT_EQ(f.name->Records[5].nameID, 3);
  EXPECT_EQ(f.name->Strings[5], (TBytes{'V', 'e', 'l', 'm', 'a', 'r', 'i', 's'}));
  f.name->SetFamilyName(u"Žluť Font");
  EXPECT_EQ(f.name->Records.size(), 2u + 7 + 5);
  TOTFFont g;
  g.LoadFromBytes(f.SaveToBytes());
  const auto& r = g.name->Records;
  ASSERT_EQ(r.size(), 14u);
  for (size_t i = 1; i < r.size(); ++i)
    EXPECT_LT(
        std::tie(r[i - 1].platformID, r[i - 1].encodingID, r[i - 1].languageID, r[i - 1].nameID),
        std::tie(r[i].platformID, r[i].encodingID, r[i].languageID, r[i].nameID));
  // Macintosh records first: the low byte of each character.
  EXPECT_EQ(r[1].platformID, 1);
  EXPECT_EQ(r[1].nameID, 1);
  EXPECT_EQ(g.name->Strings[1], (TBytes{0x7D, 'l', 'u', 0x65, ' ', 'F', 'o', 'n', 't'}));
  EXPECT_EQ(g.name->Strings[2], (TBytes{'R', 'e', 'g', 'u', 'l', 'a', 'r'}));
  // Windows records: UTF-16BE, the loaded ones moved to encoding 1.
  for (size_t i = 7; i < r.size(); ++i) {
    EXPECT_EQ(r[i].platformID, 3);
    EXPECT_EQ(r[i].encodingID, 1);
    EXPECT_EQ(r[i].languageID, 0x409);
  }
  EXPECT_EQ(g.name->Strings[8], (TBytes{0x01, 0x7D, 0, 'l', 0, 'u', 0x01, 0x65, 0, ' ', 0, 'F', 0,
                                        'o', 0, 'n', 0, 't'}));
}

// ---------------------------------------------------------------------------
// WOFF

TBytes Woff(const std::vector<std::tuple<std::string, uint32_t, uint32_t, uint32_t>>& entries,
            size_t dataSize) {
  Bytes w;
  w.u32(ht::WOFF_SIGNATURE).u32(0x00010000).u32(0).u16(uint16_t(entries.size())).u16(0);
  w.zeros(24);
  for (const auto& [tag, offset, comp, orig] : entries)
    w.u32(Tag(tag)).u32(offset).u32(comp).u32(orig).u32(0);
  w.zeros(dataSize);
  return w.b;
}

TEST(OTFWOFF, IncorrectFiles) {
  // A table past the end of the file, and tables whose sizes add up past 128 MiB.
  const TBytes past = Woff({{"head", 64, 60, 60}}, 40);
  const TBytes huge = Woff({{"aaaa", 84, 4, 0x5000000}, {"bbbb", 84, 4, 0x3000001}}, 8);
  // A table count whose entries the file cannot hold.
  TBytes count = Woff({{"head", 64, 60, 60}}, 60);
  count[12] = 0xFF;
  count[13] = 0xFF;
  for (const TBytes& b : {past, huge, count}) {
    TOTFFont f;
    EXPECT_EQ(Message([&] { f.LoadWOFF(b); }), "Incorrect WOFF file");
  }
  // A compressed table that is not a zlib stream raises the inflater's error.
  TOTFFont f;
  EXPECT_THROW(f.LoadWOFF(Woff({{"head", 64, 8, 54}}, 8)), ht::EZDecompressionError);
}

TEST(OTFWOFF, StorageAndRoundTrip) {
  // An incompressible table of 300 bytes, a compressible one of 200 and a large glyf.
  TBytes noise(300);
  uint32_t x = 12345;
  for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245 + 12345) >> 16);
  std::vector<GlyphBytes> glyphs(40, {1, 0, 0, 10, 10, TBytes(40, 7)});
  TOTFFont f;
  f.LoadFromBytes(GlyphFont(glyphs, {{"nois", noise}, {"zero", TBytes(200, 0)}}));
  const TBytes woff = f.SaveAsWOFFBytes();
  EXPECT_EQ(U32(woff, 0), ht::WOFF_SIGNATURE);
  EXPECT_EQ(U32(woff, 8), woff.size());
  EXPECT_EQ(woff.size() % 4, 0u);
  const uint16_t n = U16(woff, 12);
  ASSERT_EQ(n, 8);
  std::map<std::string, std::pair<uint32_t, uint32_t>> sizes;
  std::string last;
  for (uint16_t i = 0; i < n; ++i) {
    const size_t at = 44 + 20 * size_t(i);
    const std::string tag(woff.begin() + ptrdiff_t(at), woff.begin() + ptrdiff_t(at + 4));
    EXPECT_LT(last, tag);
    last = tag;
    EXPECT_EQ(U32(woff, at + 4) % 4, 0u);
    sizes[tag] = {U32(woff, at + 8), U32(woff, at + 12)};
  }
  EXPECT_EQ(sizes["nois"], std::make_pair(300u, 300u));
  EXPECT_EQ(sizes["zero"], std::make_pair(200u, 200u));
  EXPECT_LT(sizes["glyf"].first, sizes["glyf"].second);
  TOTFFont g;
  g.LoadWOFF(woff);
  ASSERT_NE(g.glyf, nullptr);
  EXPECT_EQ(g.glyf->GlyphCount(), 40);
  EXPECT_EQ(g.glyf->Glyphs[39].data, f.glyf->Glyphs[39].data);
  EXPECT_EQ(static_cast<ht::TOTFUnknownTable*>(g.FindTable(Tag("nois")))->Data, noise);
  // totalSfntSize is the size of the sfnt the WOFF rebuilds.
  EXPECT_EQ(U32(woff, 16), 12 + 16 * 8 + 300 + 200 + (40 * 52) + 56 + 36 + 4 * 40 + 84 +
                               32);  // short loca: 41 entries padded
}

// Tables deflated while loading give the WOFF the writer alone gives, and a table whose
// bytes changed after loading is deflated again from what is written.
TEST(OTFWOFF, TablesDeflatedWhileLoadingAsTheWriterDeflatesThem) {
  // Large enough to start deflating while loading: an unknown table, a raw GSUB and a
  // raw kern table (compressible, with some noise), and a small one that is not.
  auto table = [](size_t n, uint32_t seed) {
    TBytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t((seed = seed * 1103515245 + 12345) >> 28);
    return b;
  };
  const TBytes big = table(70000, 1), gsub = table(40000, 2), kern = table(20000, 3),
               small = table(3000, 4);
  std::vector<GlyphBytes> glyphs(40, {1, 0, 0, 10, 10, TBytes(40, 7)});
  const TBytes sfnt = GlyphFont(
      glyphs, {{"bigT", big}, {"GSUB", gsub}, {"kern", kern}, {"smal", small}});
  auto write = [&](bool Early, const std::function<void(TOTFFont&)>& Edit) {
    TOTFFont f;
    f.KeepLayoutRaw = true;
    f.PackWhileLoading = Early;
    f.Clock = [] { return ht::EncodeDateTime(2024, 2, 29, 12, 30, 15, 600); };
    f.LoadFromBytes(sfnt);
    if (Edit) Edit(f);
    return f.SaveAsWOFFBytes();
  };
  const TBytes plain = write(false, nullptr);
  EXPECT_EQ(write(true, nullptr), plain);
  // A second write of the same font takes the deflated bytes again.
  {
    TOTFFont f;
    f.KeepLayoutRaw = true;
    f.PackWhileLoading = true;
    f.Clock = [] { return ht::EncodeDateTime(2024, 2, 29, 12, 30, 15, 600); };
    f.LoadFromBytes(sfnt);
    EXPECT_EQ(f.SaveAsWOFFBytes(), plain);
    EXPECT_EQ(f.SaveAsWOFFBytes(), plain);
  }
  // Changed after loading: the table is written as it is now, in both roads.
  auto edit = [](TOTFFont& f) {
    auto* t = static_cast<ht::TOTFUnknownTable*>(f.FindTable(Tag("bigT")));
    std::fill(t->Data.begin(), t->Data.begin() + 5000, uint8_t(9));
  };
  const TBytes edited = write(true, edit);
  EXPECT_EQ(edited, write(false, edit));
  TOTFFont back;
  back.LoadWOFF(edited);
  const TBytes& data = static_cast<ht::TOTFUnknownTable*>(back.FindTable(Tag("bigT")))->Data;
  ASSERT_EQ(data.size(), big.size());
  EXPECT_EQ(data[0], 9);
  EXPECT_TRUE(std::equal(big.begin() + 5000, big.end(), data.begin() + 5000));
  EXPECT_EQ(static_cast<ht::TOTFUnknownTable*>(back.FindTable(Tag("GSUB")))->Data, gsub);
  // A font dropped before it is written waits for its threads (no leak, no race).
  TOTFFont dropped;
  dropped.PackWhileLoading = true;
  dropped.LoadFromBytes(sfnt);
}

}  // namespace
