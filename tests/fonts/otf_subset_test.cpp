// Subsetting and completing fonts for embedding, over small fonts built byte by byte.
#include <gtest/gtest.h>

#include "canvas/cmap.h"
#include "core/base/datetime.h"
#include "font_test_util.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_layout.h"
#include "fonts/otf_tables.h"

namespace {

using namespace fonttest;
using namespace ht;

// A font description with a character map of its own.
struct Description : THtBaseFont {
  Description() {
    FontName = u"Subset1";
    Ascent = 905;
    Descent = -212;
    UnderlinePosition = -100;
    UnderlineThickness = 50;
    ItalicAngle = -12;
  }
  THtCMap* ToUnicode() override { return &Map; }
  THtCMap Map;
};

TDateTime FixedClock() {
  return EncodeDateTime(2024, 2, 29, 12, 30, 15, 600);
}

// A simple glyph of one contour with three points.
GlyphBytes Triangle(int16_t Size) {
  GlyphBytes g;
  g.xMax = g.yMax = Size;
  // endPts 2, no instructions, three on-curve flags, x and y as words.
  g.data = Bytes()
               .u16(2)
               .u16(0)
               .u8(1)
               .u8(1)
               .u8(1)
               .u16(0)
               .u16(uint16_t(Size))
               .u16(0)
               .u16(0)
               .u16(0)
               .u16(uint16_t(Size))
               .b;
  return g;
}

// A composite glyph of the given components (offsets as bytes).
GlyphBytes Composite(std::vector<uint16_t> Components) {
  GlyphBytes g;
  g.contours = -1;
  g.xMax = g.yMax = 10;
  Bytes b;
  for (size_t i = 0; i < Components.size(); ++i)
    b.u16(i + 1 < Components.size() ? 0x0020 : 0).u16(Components[i]).u8(0).u8(0);
  g.data = b.b;
  return g;
}

std::vector<GlyphBytes> Glyphs(size_t N) {
  std::vector<GlyphBytes> g;
  for (size_t i = 0; i < N; ++i) g.push_back(Triangle(int16_t(10 + i)));
  return g;
}

void Reload(TOTFFont& Font, TOTFFont& Back) {
  Font.Clock = FixedClock;
  Back.LoadFromBytes(Font.SaveToBytes());
}

TEST(OTFSubset, FontWithoutOS2GetsTheDescriptionsMetrics) {
  TOTFFont font;
  font.LoadFromBytes(GlyphFont(Glyphs(3)));
  ASSERT_EQ(font.OS2, nullptr);
  font.head->unitsPerEm = 2048;
  Description d;
  font.Subset(d, nullptr);
  TOTFFont back;
  Reload(font, back);
  ASSERT_NE(back.OS2, nullptr);
  EXPECT_EQ(back.OS2->version, 4);
  EXPECT_EQ(back.hhea->ascender, 1853);
  EXPECT_EQ(back.hhea->descender, -434);
  EXPECT_EQ(back.OS2->sTypoAscender, 1853);
  EXPECT_EQ(back.OS2->sTypoDescender, -434);
  EXPECT_EQ(back.OS2->usWinAscent, 1853);
  EXPECT_EQ(back.OS2->usWinDescent, 434);
  EXPECT_EQ(back.OS2->usWeightClass, 400);
  EXPECT_EQ(back.OS2->usWidthClass, 5);
  EXPECT_EQ(back.OS2->sxHeight, 452);  // Ascent div 2
  EXPECT_EQ(back.OS2->sCapHeight, 0);
  EXPECT_EQ(back.OS2->usDefaultChar, 32);
  EXPECT_EQ(back.OS2->usBreakChar, 32);
  EXPECT_EQ(back.OS2->ulCodePageRange1, 1u);
  EXPECT_EQ(back.OS2->ulUnicodeRange1, 0x80000001u);
  EXPECT_EQ(back.OS2->usFirstCharIndex, 0);
  const std::array<uint8_t, 10> panose = {2, 0, 10, 3, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(back.OS2->panose, panose);
  ASSERT_NE(back.post, nullptr);
  EXPECT_EQ(back.post->version, 0x00030000u);
  EXPECT_EQ(back.post->underlinePosition, -100);
  EXPECT_EQ(back.post->underlineThickness, 50);
  EXPECT_EQ(back.post->italicAngle, -12 * 65536);
  ASSERT_NE(back.name, nullptr);
  EXPECT_EQ(back.name->Records.size(), 14u);
  ASSERT_NE(back.cmap, nullptr);
}

TEST(OTFSubset, EmptyFontGetsEveryTableWithItsDefaults) {
  TOTFFont font;
  Description d;
  d.Map.AddRec(0x41, 0x42, 1, u"", u"");
  font.Subset(d, &d.Map);
  // Without outlines the font does not load back: its tables are read where they stand.
  TOTFFont& back = font;
  font.Clock = FixedClock;
  std::vector<std::string> tags;
  for (const DirEntry& e : Directory(font.SaveToBytes())) tags.push_back(e.tag);
  EXPECT_EQ(tags,
            (std::vector<std::string>{"OS/2", "cmap", "head", "hhea", "maxp", "name", "post"}));
  EXPECT_EQ(back.sfntVersion, OTF_TRUETYPE);
  ASSERT_NE(back.head, nullptr);
  EXPECT_EQ(back.head->magicNumber, 0x5F0F3CF5u);
  EXPECT_EQ(back.head->flags, 11);
  EXPECT_EQ(back.head->unitsPerEm, 2048);
  EXPECT_EQ(back.head->lowestRecPPEM, 8);
  EXPECT_EQ(back.head->fontDirectionHint, 2);
  ASSERT_NE(back.hhea, nullptr);
  EXPECT_EQ(back.hhea->caretSlopeRise, 1);
  EXPECT_EQ(back.hhea->ascender, 1853);
  ASSERT_NE(back.maxp, nullptr);
  EXPECT_EQ(back.maxp->version, 0x00010000u);
  ASSERT_NE(back.OS2, nullptr);
  EXPECT_EQ(back.OS2->usLastCharIndex, 0x42);
  ASSERT_NE(back.cmap, nullptr);
  EXPECT_EQ(back.cmap->GlyphIndex(0x41), 1u);
  EXPECT_EQ(back.cmap->GlyphIndex(0x42), 2u);
  ASSERT_NE(back.name, nullptr);
  // The fourteen records: Macintosh bytes and Windows UTF-16, ids 0 to 6.
  const struct {
    uint16_t id;
    std::string mac, win;
  } names[] = {{0, "(c)", "(c)"},           {1, "Subset1", "Subset1"}, {2, "Regular", "Regular"},
               {3, "Velmaris", "Velmaris"}, {4, "Subset1", "Subset1"}, {5, "1.0", "Version 1.0"},
               {6, "Subset1", "Subset1"}};
  ASSERT_EQ(back.name->Records.size(), 14u);
  for (const auto& n : names) {
    for (size_t i = 0; i < back.name->Records.size(); ++i) {
      const TOTFNameRec& r = back.name->Records[i];
      if (r.nameID != n.id) continue;
      const TBytes& s = back.name->Strings[i];
      std::string text;
      if (r.platformID == 1) {
        EXPECT_EQ(r.encodingID, 0);
        EXPECT_EQ(r.languageID, 0);
        text.assign(s.begin(), s.end());
        EXPECT_EQ(text, n.mac) << n.id;
      } else {
        EXPECT_EQ(r.platformID, 3);
        EXPECT_EQ(r.encodingID, 1);
        EXPECT_EQ(r.languageID, 0x409);
        for (size_t k = 1; k < s.size(); k += 2) text += char(s[k]);
        EXPECT_EQ(text, n.win) << n.id;
      }
    }
  }
}

TEST(OTFSubset, OS2VersionsBelowFourAreRaised) {
  const std::array<uint8_t, 10> own = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::array<uint8_t, 10> raised = {2, 0, 10, 3, 0, 0, 0, 0, 0, 0};
  const struct {
    uint16_t version;
    std::array<uint8_t, 10> panose;
    int16_t sxHeight, sCapHeight;
  } cases[] = {{2, raised, 1853, 1853 + 434}, {3, raised, 1853, 1853 + 434}, {4, own, 7, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    TOTFFont font;
    font.LoadFromBytes(GlyphFont(Glyphs(2)));
    font.head->unitsPerEm = 2048;
    auto* os2 = font.AddTable<TOTFOS2Table>();
    os2->Tag = OTFTag("OS/2");
    font.OS2 = os2;
    os2->version = c.version;
    os2->panose = own;
    os2->sxHeight = 7;
    os2->sCapHeight = 8;
    os2->ulCodePageRange2 = 5;
    Description d;
    font.Subset(d, nullptr);
    TOTFFont back;
    Reload(font, back);
    ASSERT_NE(back.OS2, nullptr);
    EXPECT_EQ(back.OS2->version, 4);
    EXPECT_EQ(back.OS2->panose, c.panose);
    EXPECT_EQ(back.OS2->sxHeight, c.sxHeight);
    EXPECT_EQ(back.OS2->sCapHeight, c.sCapHeight);
    EXPECT_EQ(back.OS2->ulCodePageRange2, c.version < 4 ? 0u : 5u);
    EXPECT_EQ(back.OS2->usWinDescent, 434);
  }
}

TEST(OTFSubset, WindowsOnlyFamilyGetsMacintoshRecordsToo) {
  // A name table with the family in Windows records only.
  Bytes name;
  const std::u16string family = u"Old";
  name.u16(0).u16(2).u16(6 + 24);
  name.u16(3).u16(1).u16(0x409).u16(1).u16(6).u16(0);
  name.u16(3).u16(1).u16(0x409).u16(4).u16(6).u16(6);
  for (int k = 0; k < 2; ++k)
    for (char16_t c : family) name.u16(c);
  TOTFFont font;
  font.LoadFromBytes(GlyphFont(Glyphs(2), {{"name", name.b}}));
  ASSERT_NE(font.name, nullptr);
  Description d;
  font.Subset(d, nullptr);
  TOTFFont back;
  Reload(font, back);
  int mac = 0, win = 0;
  for (size_t i = 0; i < back.name->Records.size(); ++i) {
    const TOTFNameRec& r = back.name->Records[i];
    if (r.nameID != 1) continue;
    const TBytes& s = back.name->Strings[i];
    if (r.platformID == 1) {
      ++mac;
      EXPECT_EQ(std::string(s.begin(), s.end()), "Subset1");
    } else if (r.platformID == 3) {
      ++win;
      EXPECT_EQ(s, Bytes().u16('S').u16('u').u16('b').u16('s').u16('e').u16('t').u16('1').b);
    }
  }
  EXPECT_EQ(mac, 1);
  EXPECT_EQ(win, 1);
}

TEST(OTFSubset, SignatureAndCFFOutlinesGo) {
  const TBytes source = Sfnt(OTF_OTTO, {{"CFF ", TBytes(40, 1)},
                                        {"DSIG", Bytes().u32(1).u16(0).u16(0).b},
                                        {"head", Head()},
                                        {"hhea", Hhea(0)},
                                        {"maxp", Maxp(0, false)}});
  TOTFFont font;
  font.LoadFromBytes(source);
  ASSERT_NE(font.CFF, nullptr);
  ASSERT_NE(font.FindTable(OTFTag("DSIG")), nullptr);
  Description d;
  font.Subset(d, nullptr);
  EXPECT_EQ(font.CFF, nullptr);
  font.Clock = FixedClock;
  const TBytes out = font.SaveToBytes();
  EXPECT_EQ(U32(out, 0), OTF_TRUETYPE);
  for (const DirEntry& e : Directory(out)) {
    EXPECT_NE(e.tag, "DSIG");
    EXPECT_NE(e.tag, "CFF ");
  }
  EXPECT_FALSE(TableBytes(out, "OS/2").empty());
  EXPECT_FALSE(TableBytes(out, "name").empty());
  EXPECT_FALSE(TableBytes(out, "post").empty());
}

// The glyphs whose outlines a written font holds.
std::vector<int> Outlines(const TBytes& Sfnt) {
  TOTFFont back;
  back.LoadFromBytes(Sfnt);
  std::vector<int> out;
  for (size_t i = 0; i < back.glyf->Glyphs.size(); ++i)
    if (!back.glyf->Glyphs[i].Empty) out.push_back(int(i));
  return out;
}

TBytes GSUBWithLigature() {
  TOTFGSUBTable gsub(nullptr);
  gsub.AddLigature(OTFScriptKey("latn"), {5, 6}, 40);
  TOTFWriter w;
  gsub.SaveToStream(w);
  return w.Bytes();
}

TEST(OTFSubset, GlyphSelectionKeepsLigatures) {
  TOTFFont font;
  font.LoadFromBytes(GlyphFont(Glyphs(45), {{"GSUB", GSUBWithLigature()}}));
  font.GlyphUsed.assign(45 / 8 + 1, 0);
  font.SetGlyphUsed(5);
  Description d;
  font.Subset(d, nullptr);
  font.Clock = FixedClock;
  EXPECT_EQ(Outlines(font.SaveToBytes()), (std::vector<int>{5, 40}));
}

TEST(OTFSubset, ShortGlyphSelectionStillTakesTheLigature) {
  // A set of one byte: the ligature glyph lies past its end.
  TOTFFont font;
  font.LoadFromBytes(GlyphFont(Glyphs(45), {{"GSUB", GSUBWithLigature()}}));
  font.GlyphUsed.assign(1, 0);
  font.SetGlyphUsed(5);
  Description d;
  font.Subset(d, nullptr);
  font.Clock = FixedClock;
  EXPECT_EQ(Outlines(font.SaveToBytes()), (std::vector<int>{5, 40}));
}

TEST(OTFSubset, GlyphSelectionKeepsSubstitutesAndComponents) {
  // Glyph 3 is a composite of 1 and 2; a single substitution turns 5 into 7, which is a
  // composite of 3; glyph 9 substitutes an unused glyph and stays out.
  std::vector<GlyphBytes> g = Glyphs(12);
  g[3] = Composite({1, 2});
  g[7] = Composite({3});
  TOTFFont font;
  font.LoadFromBytes(GlyphFont(g, {{"GSUB", GSUBWithLigature()}}));
  auto* gsub = dynamic_cast<TOTFGSUBTable*>(font.FindTable(OTFTag("GSUB")));
  ASSERT_NE(gsub, nullptr);
  auto lookup = std::make_unique<TLookupTable>();
  lookup->LookupType = 1;
  auto single = std::make_unique<TSingleSubLookupTable>(gsub);
  single->Format = 2;
  single->Coverage.Glyphs = {5, 8};
  single->Substitutes = {7, 9};
  lookup->Subtables.push_back(std::move(single));
  gsub->Lookups.push_back(std::move(lookup));
  font.GlyphUsed.assign(12 / 8 + 1, 0);
  font.SetGlyphUsed(0);
  font.SetGlyphUsed(5);
  Description d;
  font.Subset(d, nullptr);
  for (int k : {0, 1, 2, 3, 5, 7}) EXPECT_TRUE(font.IsGlyphUsed(k)) << k;
  for (int k : {4, 6, 8, 9, 10, 11}) EXPECT_FALSE(font.IsGlyphUsed(k)) << k;
}

TEST(OTFSubset, CharacterMapRebuildSortsAndKeepsLigatureRecords) {
  TOTFFont font;
  font.LoadFromBytes(GlyphFont(Glyphs(20)));
  Description d;
  // Out of order, with a supplementary range and a ligature record.
  d.Map.AddRec(0x20000, 0x20001, 10, u"", u"");
  d.Map.AddRec(0x10000, 0x10000, 12, u"", u"");
  d.Map.AddRec(0xFB01, 0xFB01, 13, u"fi", u"");
  d.Map.AddRec(0x41, 0x43, 3, u"", u"");
  font.Subset(d, &d.Map);
  ASSERT_NE(font.cmap->Format12, nullptr);
  const auto& groups = font.cmap->Format12->Groups;
  ASSERT_EQ(groups.size(), 4u);
  for (size_t i = 1; i < groups.size(); ++i)
    EXPECT_LT(groups[i - 1].endCharCode, groups[i].endCharCode);
  TOTFFont back;
  Reload(font, back);
  const struct {
    uint32_t code, glyph;
  } cases[] = {{0x41, 3}, {0x43, 5}, {0xFB01, 13}, {0x10000, 12}, {0x20001, 11}, {0x44, 0}};
  for (const auto& c : cases) EXPECT_EQ(back.cmap->GlyphIndex(c.code), c.glyph) << c.code;
  ASSERT_NE(back.cmap->Format4, nullptr);
  EXPECT_EQ(back.cmap->Format4->GlyphIndex(0xFB01), 13u);
  // The last code of the first subtable that maps any (the format-4 one).
  EXPECT_EQ(back.OS2->usLastCharIndex, 0xFB01);
}

TEST(OTFSubset, ResetTablesDropsGlyphsNotUsed) {
  std::vector<GlyphBytes> g = Glyphs(6);
  g[4] = Composite({1});
  TOTFFont font;
  font.LoadFromBytes(GlyphFont(g));
  font.Clock = FixedClock;
  const TBytes before = font.SaveToBytes();
  for (TOTFGlyph& gl : font.glyf->Glyphs) gl.Used = true;
  font.ResetTables();
  EXPECT_EQ(font.SaveToBytes(), before);  // all used: nothing changes
  for (TOTFGlyph& gl : font.glyf->Glyphs) gl.Used = false;
  font.glyf->Glyphs[4].Used = true;
  font.ResetTables();
  EXPECT_EQ(Outlines(font.SaveToBytes()), (std::vector<int>{1, 4}));
}

TEST(OTFSubset, SubsetFontToWOFF) {
  Description d;
  d.Map.AddRec(0x30, 0x31, 1, u"", u"");
  const TBytes woff = SubsetFontToWOFF(GlyphFont(Glyphs(3)), d);
  ASSERT_GE(woff.size(), 44u);
  EXPECT_EQ(U32(woff, 0), WOFF_SIGNATURE);
  EXPECT_EQ(U32(woff, 4), OTF_TRUETYPE);
  TOTFFont back;
  back.LoadWOFF(woff);
  EXPECT_EQ(back.cmap->GlyphIndex(0x31), 2u);
  ASSERT_NE(back.OS2, nullptr);
  EXPECT_EQ(back.hhea->ascender, 905);  // 1000 units per em
  // Loading errors come through unchanged.
  const TBytes bad = Sfnt(OTF_TRUETYPE, {{"head", Head()}});
  TOTFFont probe;
  const std::string expected = Message([&] { probe.LoadFromBytes(bad); });
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Message([&] { SubsetFontToWOFF(bad, d); }), expected);
}

}  // namespace

namespace {

TEST(OTFSubset, NewCMapIsWrittenUnderItsTag) {
  // BuildCMap on a font without a cmap: the new table is written as "cmap".
  ht::TOTFFont font;
  font.LoadFromBytes(fonttest::GlyphFont(Glyphs(3)));
  ASSERT_EQ(font.cmap, nullptr);
  ht::THtCMap map;
  map.AddRec(0x41, 0x41, 1, u"", u"");
  font.BuildCMap(map);
  font.Clock = FixedClock;
  ht::TOTFFont back;
  back.LoadFromBytes(font.SaveToBytes());
  ASSERT_NE(back.cmap, nullptr);
  EXPECT_EQ(back.cmap->GlyphIndex(0x41), 1u);
}

}  // namespace

namespace {

using namespace fonttest;
using namespace ht;

// The bytes with the directory's length of a table cut by Cut bytes.
TBytes CutTable(TBytes Sfnt, const std::string& TableTag, uint32_t Cut) {
  const uint16_t n = U16(Sfnt, 4);
  for (uint16_t i = 0; i < n; ++i) {
    const size_t at = 12 + 16 * size_t(i);
    if (std::string(Sfnt.begin() + ptrdiff_t(at), Sfnt.begin() + ptrdiff_t(at + 4)) != TableTag)
      continue;
    const uint32_t length = U32(Sfnt, at + 12) - Cut;
    for (int k = 0; k < 4; ++k) Sfnt[at + 12 + size_t(k)] = uint8_t(length >> (24 - 8 * k));
  }
  return Sfnt;
}

// A font cut to a text as sfnt and as WOFF, its glyphs loaded lazily or as records.
std::pair<TBytes, TBytes> CutToText(const TBytes& Source, StringView Text, bool Lazy) {
  TOTFFont font;
  font.LazyGlyphs = Lazy;
  font.Clock = FixedClock;
  font.LoadFromBytes(Source);
  EXPECT_EQ(font.glyf != nullptr && font.glyf->IsLazy(), Lazy && font.glyf != nullptr);
  SubsetFontToText(font, Text, u"Cut");
  return {font.SaveToBytes(), font.SaveAsWOFFBytes()};
}

// Glyphs left in the loaded bytes cut a font exactly as glyph records do: the same
// selection (composites' components, substitutes, ligatures), bounds, metrics and
// offsets, also when the glyph table is shorter than loca says.
TEST(OTFSubset, LazyGlyphsCutAsTheRecords) {
  std::vector<GlyphBytes> g = Glyphs(45);
  g[3] = Composite({1, 2});
  g[36] = Composite({3, 44});  // 'A' (glyph 36 below) reaches 3, then 1 and 2, and 44
  g[20] = GlyphBytes{0, 0, 0, 0, 0, {}};
  g[44].xMin = -7;
  const TBytes synthetic = GlyphFont(g, {{"GSUB", GSUBWithLigature()}});
  // 'A' to 'E' on glyphs 36 to 40 (the ligature glyph of 5 and 6), 'f' to 'i' on 5 to 8.
  Bytes cmap;
  cmap.u16(0).u16(1).u16(3).u16(1).u32(12);
  cmap.u16(4).u16(40).u16(0).u16(6).u16(4).u16(1).u16(2);  // three segments
  cmap.u16(0x45).u16(0x69).u16(0xFFFF).u16(0);
  cmap.u16(0x41).u16(0x66).u16(0xFFFF);
  cmap.u16(uint16_t(36 - 0x41)).u16(uint16_t(5 - 0x66)).u16(1);
  cmap.u16(0).u16(0).u16(0);
  const TBytes withCmap = GlyphFont(g, {{"GSUB", GSUBWithLigature()}, {"cmap", cmap.b}});
  struct Case {
    std::string what;
    TBytes font;
    String text;
  };
  std::vector<Case> cases = {{"synthetic", withCmap, u"ABfi"}, {"no cmap", synthetic, u"A"}};
  for (uint32_t cut : {2u, 9u, 14u, 30u})
    cases.push_back({"glyf cut by " + std::to_string(cut), CutTable(withCmap, "glyf", cut),
                     u"AEfi"});
  for (const char* path : {kDejaVuSans, kDroidFallback, kLiberationSans})
    if (Exists(path))
      cases.push_back({path, ReadBytes(path), u"Quick fox, Съешь же ещё 的一是不了 fiﬁ"});
  // The selection: 'A' and the components it reaches, 'f', 'i', and the ligature glyph.
  EXPECT_EQ(Outlines(CutToText(withCmap, u"Afi", true).first),
            (std::vector<int>{0, 1, 2, 3, 5, 8, 36, 40, 44}));
  for (const Case& c : cases) {
    const auto records = CutToText(c.font, c.text, false);
    const auto lazy = CutToText(c.font, c.text, true);
    EXPECT_EQ(lazy.first, records.first) << c.what;
    EXPECT_EQ(lazy.second, records.second) << c.what;
  }
}

// An OpenType-CFF font loaded lazily converts its outlines from the loaded bytes (the
// "CFF " table is not copied): the same font as one whose table was copied, every glyph
// converted or only those of a selection made before loading.
TEST(OTFSubset, LazyOpenTypeCFFConvertsAsTheCopiedTable) {
  const char* kFreeSansOTF = "/usr/share/fonts/opentype/freefont/FreeSans.otf";
  int fonts = 0;
  for (const char* path : {kNimbusSans, kFreeSansOTF}) {
    if (!Exists(path)) continue;
    ++fonts;
    const TBytes bytes = ReadBytes(path);
    for (bool selection : {false, true}) {
      auto load = [&](bool Lazy) {
        TOTFFont font;
        font.LazyGlyphs = Lazy;
        font.Clock = FixedClock;
        if (selection) {
          font.GlyphUsed.assign(65536 / 8, 0);
          for (int32_t g : {0, 3, 36, 37, 68, 90}) font.SetGlyphUsed(g);
        }
        font.LoadFromBytes(bytes);
        EXPECT_EQ(font.CFF, nullptr) << path;
        EXPECT_TRUE(font.IsTrueType()) << path;
        return font.SaveToBytes();
      };
      EXPECT_EQ(load(true), load(false)) << path << " selection " << selection;
    }
  }
  if (!fonts) GTEST_SKIP() << "no OpenType-CFF font installed";
}

TEST(OTFSubset, LazyGlyphTableMaterializesIntoTheRecords) {
  std::vector<GlyphBytes> g = Glyphs(8);
  g[4] = Composite({1, 2});
  g[5] = GlyphBytes{0, 0, 0, 0, 0, {}};
  const TBytes source = CutTable(GlyphFont(g), "glyf", 9);
  TOTFFont records, lazy;
  records.LoadFromBytes(source);
  lazy.LazyGlyphs = true;
  lazy.LoadFromBytes(source);
  ASSERT_TRUE(lazy.glyf->IsLazy());
  EXPECT_TRUE(lazy.glyf->Glyphs.empty());
  EXPECT_EQ(lazy.glyf->GlyphCount(), 8);
  EXPECT_EQ(lazy.glyf->ComponentsOf(4), (std::vector<uint16_t>{1, 2}));
  lazy.glyf->Materialize();
  EXPECT_FALSE(lazy.glyf->IsLazy());
  ASSERT_EQ(lazy.glyf->Glyphs.size(), records.glyf->Glyphs.size());
  for (size_t i = 0; i < records.glyf->Glyphs.size(); ++i) {
    const TOTFGlyph &a = records.glyf->Glyphs[i], &b = lazy.glyf->Glyphs[i];
    EXPECT_EQ(std::tie(a.Empty, a.numberOfContours, a.xMin, a.yMin, a.xMax, a.yMax, a.data),
              std::tie(b.Empty, b.numberOfContours, b.xMin, b.yMin, b.xMax, b.yMax, b.data))
        << i;
  }
  // A WOFF file's sfnt is rebuilt for the call: its glyphs always become records.
  TOTFFont woff;
  woff.LazyGlyphs = true;
  records.Clock = FixedClock;
  woff.LoadWOFF(records.SaveAsWOFFBytes());
  EXPECT_FALSE(woff.glyf->IsLazy());
  EXPECT_EQ(woff.glyf->Glyphs.size(), 8u);
}

}  // namespace

namespace {

using namespace fonttest;
using namespace ht;

// SubsetFontToWOFF writes GSUB back as its bytes, ligatures and all: the ligatures the
// kept glyphs can form keep their outlines (a browser applying 'liga' drew nothing for
// "fi" without them).
TEST(OTFSubset, SubsetFontToWOFFKeepsTheLigaturesOfTheRawGSUB) {
  Description d;
  d.Map.AddRec(0x66, 0x66, 5, u"", u"");
  d.Map.AddRec(0x69, 0x69, 6, u"", u"");
  const TBytes woff = SubsetFontToWOFF(GlyphFont(Glyphs(45), {{"GSUB", GSUBWithLigature()}}), d);
  TOTFFont back;
  back.LoadWOFF(woff);
  std::vector<int> outlines;
  for (size_t i = 0; i < back.glyf->Glyphs.size(); ++i)
    if (!back.glyf->Glyphs[i].Empty) outlines.push_back(int(i));
  EXPECT_EQ(outlines, (std::vector<int>{0, 5, 6, 40}));
  EXPECT_EQ(TableBytes(WOFFToFont(woff), "GSUB"), GSUBWithLigature());
  // Without the 'i' the ligature cannot form, and its glyph stays out.
  Description f;
  f.Map.AddRec(0x66, 0x66, 5, u"", u"");
  TOTFFont alone;
  alone.LoadWOFF(SubsetFontToWOFF(GlyphFont(Glyphs(45), {{"GSUB", GSUBWithLigature()}}), f));
  outlines.clear();
  for (size_t i = 0; i < alone.glyf->Glyphs.size(); ++i)
    if (!alone.glyf->Glyphs[i].Empty) outlines.push_back(int(i));
  EXPECT_EQ(outlines, (std::vector<int>{0, 5}));
  // A GSUB that does not parse (a coverage of format 3) is kept and reaches nothing.
  const TBytes broken = Bytes()
                            .u32(0x00010000).u16(0).u16(0).u16(10)  // lookups at 10
                            .u16(1).u16(4)                          // one, at 14
                            .u16(1).u16(0).u16(1).u16(8)            // single, subtable at 22
                            .u16(1).u16(6).u16(0)                   // coverage at 28
                            .u16(3).u16(0)
                            .b;
  TOTFGSUBTable probe(nullptr);
  TOTFReader r(broken);
  EXPECT_EQ(Message([&] { probe.LoadFromStream(r, uint32_t(broken.size()), OTFTag("GSUB")); }),
            "Incorrect coverate format 3");
  const TBytes cut = SubsetFontToWOFF(GlyphFont(Glyphs(45), {{"GSUB", broken}}), d);
  EXPECT_EQ(TableBytes(WOFFToFont(cut), "GSUB"), broken);
}

}  // namespace
