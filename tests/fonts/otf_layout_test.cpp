// The kern, GPOS and GSUB tables: reading, writing back and applying to glyph runs,
// over small tables built byte by byte.
#include "fonts/otf_layout.h"

#include <gtest/gtest.h>

#include "core/base/fast_string.h"
#include "font_test_util.h"

namespace {

using namespace fonttest;
using namespace ht;

// A lookup: its type and one subtable.
struct LookupBytes {
  uint16_t type;
  TBytes subtable;
};

// A GSUB or GPOS table with one script whose default language lists every feature in
// order; feature i uses lookup i.
TBytes LayoutTable(const std::string& script, const std::vector<std::string>& features,
                   const std::vector<LookupBytes>& lookups) {
  const size_t n = features.size();
  Bytes scripts;
  scripts.u16(1).raw(Bytes().u32(Tag(script)).b).u16(8);
  scripts.u16(4).u16(0);  // default language right after the script header
  scripts.u16(0).u16(0xFFFF).u16(uint32_t(n));
  for (size_t i = 0; i < n; ++i) scripts.u16(uint32_t(i));
  Bytes feats;
  feats.u16(uint32_t(n));
  for (size_t i = 0; i < n; ++i) feats.u32(Tag(features[i])).u16(uint32_t(2 + 6 * n + 6 * i));
  for (size_t i = 0; i < n; ++i) feats.u16(0).u16(1).u16(uint32_t(i));
  Bytes list;
  list.u16(uint32_t(lookups.size()));
  size_t at = 2 + 2 * lookups.size();
  for (const LookupBytes& l : lookups) {
    list.u16(uint32_t(at));
    at += 8 + l.subtable.size();
  }
  for (const LookupBytes& l : lookups) list.u16(l.type).u16(0).u16(1).u16(8).raw(l.subtable);
  Bytes t;
  const size_t s = 14, f = s + scripts.b.size(), k = f + feats.b.size();
  t.u32(0x00010000).u16(uint32_t(s)).u16(uint32_t(f)).u16(uint32_t(k)).u32(0);
  return t.raw(scripts.b).raw(feats.b).raw(list.b).b;
}

TBytes Coverage1(const std::vector<uint16_t>& glyphs) {
  Bytes c;
  c.u16(1).u16(uint32_t(glyphs.size()));
  for (uint16_t g : glyphs) c.u16(g);
  return c.b;
}

// Ligature substitution: First followed by Rest becomes Lig.
TBytes Ligature(uint16_t First, const std::vector<uint16_t>& Rest, uint16_t Lig) {
  Bytes b;
  const uint32_t lig = 12, cov = lig + 4 + 2 * uint32_t(Rest.size());
  b.u16(1).u16(cov).u16(1).u16(8).u16(1).u16(4).u16(Lig).u16(uint32_t(Rest.size() + 1));
  for (uint16_t g : Rest) b.u16(g);
  return b.raw(Coverage1({First})).b;
}

// Single substitution format 2 of one glyph.
TBytes Single(uint16_t From, uint16_t To) {
  return Bytes().u16(2).u16(8).u16(1).u16(To).raw(Coverage1({From})).b;
}

template <class T>
std::unique_ptr<T> Load(const TBytes& bytes, uint32_t tag) {
  auto t = std::make_unique<T>(nullptr);
  TOTFReader r(bytes);
  t->LoadFromStream(r, uint32_t(bytes.size()), tag);
  return t;
}

THtLayout MakeRun(const std::u32string& text, const std::vector<uint16_t>& glyphs) {
  THtLayout run;
  for (size_t i = 0; i < text.size(); ++i) run.Glyphs.push_back({text[i], glyphs[i], 0, 0, 0});
  run.Flags = 14;
  run.Features = DefaultLayoutFeatures();
  return run;
}

std::vector<uint16_t> Glyphs(const THtLayout& run) {
  std::vector<uint16_t> g;
  for (const THtLayoutGlyph& x : run.Glyphs) g.push_back(x.Glyph);
  return g;
}

TEST(OTFLayout, CoverageRangesExpandAndWriteBack) {
  TOTFGSUBTable owner(nullptr);
  const TBytes bytes = Bytes().u16(2).u16(2).u16(10).u16(12).u16(0).u16(20).u16(20).u16(3).b;
  TCoverageTable c;
  TOTFReader r(bytes);
  c.LoadFromStream(r, owner);
  EXPECT_EQ(c.Glyphs, (std::vector<uint16_t>{10, 11, 12, 20}));
  EXPECT_EQ(c.IndexOf(20), 3);
  EXPECT_EQ(c.IndexOf(13), -1);
  TOTFWriter w;
  c.SaveToStream(w);
  EXPECT_EQ(w.Bytes(), bytes);
}

TEST(OTFLayout, ReadingErrors) {
  const struct {
    uint16_t type;
    TBytes sub;
    const char* message;
  } cases[] = {
      {1, Bytes().u16(1).u16(6).u16(0).u16(3).b, "Incorrect coverate format 3"},
      {1, Bytes().u16(3).u16(6).u16(0).b, "Unknown single position adjustment format"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        Message([&] {
          Load<TOTFGPOSTable>(LayoutTable("latn", {"kern"}, {{c.type, c.sub}}), OTFTag("GPOS"));
        }),
        c.message);
}

TEST(OTFLayout, KernTable) {
  const TBytes version1 = Bytes().u32(0x00010000).u32(1).u32(0x10).b;
  EXPECT_TRUE(Load<TOTFKerningTable>(version1, OTFTag("kern"))->Subtables.empty());
  // A format-0 subtable with (10, 20) = -80, then a format-2 one that is not pairs.
  Bytes k;
  k.u16(0).u16(2).u16(0).u16(14 + 6).u16(1).u16(1).u16(6).u16(0).u16(0);
  k.u32(10 << 16 | 20).u16(uint16_t(-80));
  k.u16(0).u16(14 + 6).u16(0x0201).u16(1).u16(6).u16(0).u16(0).u32(10 << 16 | 30).u16(7);
  auto kern = Load<TOTFKerningTable>(k.b, OTFTag("kern"));
  ASSERT_EQ(kern->Subtables.size(), 2u);
  EXPECT_TRUE(kern->Subtables[0].Format0);
  EXPECT_FALSE(kern->Subtables[1].Format0);
  THtLayout run = MakeRun(U"AVX", {10, 20, 30});
  run.Glyphs[1].XOffset = 33;
  kern->Apply(run);
  EXPECT_EQ(run.Glyphs[1].XOffset, -80);
  EXPECT_EQ(run.Glyphs[2].XOffset, 0);
  THtLayout one = MakeRun(U"A", {10});
  kern->Apply(one);
  EXPECT_EQ(one.Glyphs[0].XOffset, 0);
  // The kern table is written back as it was read.
  TOTFWriter w;
  kern->SaveToStream(w);
  EXPECT_EQ(w.Bytes(), k.b);
}

TEST(OTFLayout, PairAndSingleAdjustment) {
  // Pair (10, 20): XAdvance -50 on the first glyph; single: XPlacement 5 on glyph 30.
  const TBytes pair = Bytes()
                          .u16(1)
                          .u16(18)
                          .u16(4)
                          .u16(0)
                          .u16(1)
                          .u16(12)
                          .u16(1)
                          .u16(20)
                          .u16(uint16_t(-50))
                          .raw(Coverage1({10}))
                          .b;
  const TBytes single = Bytes().u16(1).u16(8).u16(1).u16(5).raw(Coverage1({30})).b;
  auto gpos = Load<TOTFGPOSTable>(LayoutTable("latn", {"kern", "mark"}, {{2, pair}, {1, single}}),
                                  OTFTag("GPOS"));
  THtLayout run = MakeRun(U"AVX", {10, 20, 30});
  gpos->Apply(run);
  EXPECT_EQ(run.Glyphs[0].XAdvance, -50);
  EXPECT_EQ(run.Glyphs[2].XOffset, 5);
  THtLayout one = MakeRun(U"A", {10});
  gpos->Apply(one);
  EXPECT_EQ(one.Glyphs[0].XAdvance, 0);
}

TEST(OTFLayout, LigatureAndScripts) {
  auto gsub = Load<TOTFGSUBTable>(LayoutTable("latn", {"liga"}, {{4, Ligature(5, {6}, 40)}}),
                                  OTFTag("GSUB"));
  THtLayout run = MakeRun(U"fix", {5, 6, 7});
  gsub->Apply(run);
  EXPECT_EQ(Glyphs(run), (std::vector<uint16_t>{40, 7}));
  EXPECT_EQ(run.Glyphs[0].CharCode, U'f');
  // Cyrillic text has no script in this table.
  THtLayout cyr = MakeRun(U"фи", {5, 6});
  gsub->Apply(cyr);
  EXPECT_EQ(Glyphs(cyr), (std::vector<uint16_t>{5, 6}));
  // The feature off: nothing.
  THtLayout off = MakeRun(U"fi", {5, 6});
  off.Features.reset();
  gsub->Apply(off);
  EXPECT_EQ(Glyphs(off), (std::vector<uint16_t>{5, 6}));
}

TEST(OTFLayout, JoiningForms) {
  auto gsub = Load<TOTFGSUBTable>(
      LayoutTable("arab", {"init", "medi", "fina"},
                  {{1, Single(7, 101)}, {1, Single(7, 102)}, {1, Single(7, 103)}}),
      OTFTag("GSUB"));
  THtLayout run = MakeRun(U"\u0628\u0628\u0628", {7, 7, 7});
  run.SetRightToLeft(true);
  gsub->Apply(run);
  EXPECT_EQ(Glyphs(run), (std::vector<uint16_t>{7, 102, 103}));
  run = MakeRun(U"\u0628\u0628\u0628", {7, 7, 7});
  run.SetRightToLeft(true);
  run.Features.set(FeatureRegistryIndex(OTFTag("init")));
  gsub->Apply(run);
  EXPECT_EQ(Glyphs(run), (std::vector<uint16_t>{101, 102, 103}));
}

TEST(OTFLayout, StylisticSetsByNumber) {
  auto gsub = Load<TOTFGSUBTable>(
      LayoutTable("latn", {"ss01", "ss10", "ss11"},
                  {{1, Single(1, 101)}, {1, Single(2, 110)}, {1, Single(3, 111)}}),
      OTFTag("GSUB"));
  const struct {
    uint32_t sets;
    std::vector<uint16_t> glyphs;
  } cases[] = {{0, {1, 2, 3}}, {1, {101, 2, 3}}, {1u << 9, {1, 110, 3}}, {1u << 10, {1, 2, 111}}};
  for (const auto& c : cases) {
    THtLayout run = MakeRun(U"abc", {1, 2, 3});
    run.StylisticSets = c.sets;
    gsub->Apply(run);
    EXPECT_EQ(Glyphs(run), c.glyphs) << c.sets;
  }
}

TEST(OTFLayout, WrittenTablesReadBack) {
  const TBytes pair = Bytes()
                          .u16(1)
                          .u16(18)
                          .u16(4)
                          .u16(0)
                          .u16(1)
                          .u16(12)
                          .u16(1)
                          .u16(20)
                          .u16(uint16_t(-50))
                          .raw(Coverage1({10}))
                          .b;
  for (const auto& [tag, bytes] : std::vector<std::pair<uint32_t, TBytes>>{
           {OTFTag("GSUB"), LayoutTable("latn", {"liga", "ss01"},
                                        {{4, Ligature(5, {6, 7}, 40)}, {1, Single(1, 2)}})},
           {OTFTag("GPOS"), LayoutTable("latn", {"kern"}, {{2, pair}})}}) {
    std::unique_ptr<TOTFGPOSTable> t =
        tag == OTFTag("GSUB") ? std::unique_ptr<TOTFGPOSTable>(Load<TOTFGSUBTable>(bytes, tag))
                              : Load<TOTFGPOSTable>(bytes, tag);
    t->Modified = true;  // write the parsed form
    TOTFWriter w;
    t->SaveToStream(w);
    // Our layout order is the builder's: the same bytes come back.
    EXPECT_EQ(w.Bytes(), bytes) << tag;
  }
}

TEST(OTFLayout, AddLigatureToEmptyTable) {
  TOTFGSUBTable gsub(nullptr);
  gsub.AddLigature(OTFScriptKey("latn"), {5, 6}, 40);
  gsub.AddLigature(OTFScriptKey("latn"), {5, 7, 8}, 41);
  TOTFWriter w;
  gsub.SaveToStream(w);
  auto back = Load<TOTFGSUBTable>(w.Bytes(), OTFTag("GSUB"));
  for (const auto& [glyphs, want] :
       std::vector<std::pair<std::vector<uint16_t>, uint16_t>>{{{5, 6}, 40}, {{5, 7, 8}, 41}}) {
    THtLayout run = MakeRun(glyphs.size() == 2 ? U"fi" : U"ffi", glyphs);
    back->Apply(run);
    EXPECT_EQ(Glyphs(run), std::vector<uint16_t>{want});
  }
}

TEST(OTFLayout, AddLigatureToTableWithFewerSetsThanCoverage) {
  // A ligature subtable read from a file covers glyphs 5 and 9 but holds no ligature sets:
  // new ligatures starting at a covered glyph (9) and at a new one (7) still land.
  const TBytes sub = Bytes().u16(1).u16(6).u16(0).raw(Coverage1({5, 9})).b;
  auto gsub = Load<TOTFGSUBTable>(LayoutTable("latn", {"liga"}, {{4, sub}}), OTFTag("GSUB"));
  gsub->AddLigature(OTFScriptKey("latn"), {9, 6}, 40);
  gsub->AddLigature(OTFScriptKey("latn"), {7, 6}, 41);
  TOTFWriter w;
  gsub->SaveToStream(w);
  auto back = Load<TOTFGSUBTable>(w.Bytes(), OTFTag("GSUB"));
  for (const auto& [glyphs, want] : std::vector<std::pair<std::vector<uint16_t>, uint16_t>>{
           {{9, 6}, 40}, {{7, 6}, 41}}) {
    THtLayout run = MakeRun(U"fi", glyphs);
    back->Apply(run);
    EXPECT_EQ(Glyphs(run), std::vector<uint16_t>{want});
  }
  // In GPOS lookup type 4 places marks: no ligature goes there.
  TOTFGPOSTable gpos(nullptr);
  EXPECT_EQ(Message([&] { gpos.AddLigature(OTFScriptKey("latn"), {5, 6}, 40); }),
            "Ligatures are added to a GSUB table");
}

TEST(OTFLayout, HostileTablesStayBounded) {
  // A chained context lookup that calls itself at every step stops at the nesting limit.
  const TBytes chained =
      Bytes().u16(3).u16(0).u16(1).u16(16).u16(0).u16(1).u16(0).u16(0).raw(Coverage1({5})).b;
  auto gsub = Load<TOTFGSUBTable>(LayoutTable("latn", {"liga"}, {{6, chained}}), OTFTag("GSUB"));
  THtLayout run = MakeRun(U"ab", {5, 5});
  gsub->Apply(run);
  EXPECT_EQ(Glyphs(run), (std::vector<uint16_t>{5, 5}));
  // Thousands of input coverages at one offset, each covering every glyph: reading stops.
  Bytes big;
  const uint32_t n = 30000;
  big.u16(3).u16(0).u16(n);
  for (uint32_t i = 0; i < n; ++i) big.u16(10 + 2 * n);
  big.u16(0).u16(0).u16(2).u16(1).u16(0).u16(0xFFFF).u16(0);
  const TBytes many = LayoutTable("latn", {"liga"}, {{6, big.b}});
  EXPECT_EQ(Message([&] { Load<TOTFGSUBTable>(many, OTFTag("GSUB")); }),
            "Font layout table too complex");
  // Offsets pointing outside the table read zeros: a coverage of format 0.
  const TBytes outside = Bytes().u16(1).u16(0xFFF0).u16(1).u16(0xFFF0).b;
  EXPECT_EQ(Message([&] {
              Load<TOTFGSUBTable>(LayoutTable("latn", {"liga"}, {{4, outside}}), OTFTag("GSUB"));
            }),
            "Incorrect coverate format 0");
}

TEST(OTFLayout, FontWithBrokenLayoutTableLoads) {
  // A GSUB whose coverage has format 3: the font loads and writes the table unchanged.
  const TBytes broken = LayoutTable("latn", {"liga"}, {{1, Bytes().u16(1).u16(6).u16(0).u16(3).b}});
  const TBytes bytes = GlyphFont({{0, 0, 0, 0, 0, {}}, {0, 0, 0, 0, 0, {}}}, {{"GSUB", broken}});
  TOTFFont font;
  ASSERT_EQ(Message([&] { font.LoadFromBytes(bytes); }), "");
  auto* gsub = dynamic_cast<TOTFGSUBTable*>(font.FindTable(OTFTag("GSUB")));
  ASSERT_NE(gsub, nullptr);
  EXPECT_FALSE(gsub->Parsed);
  EXPECT_EQ(gsub->LookupCount(), 0);
  EXPECT_EQ(TableBytes(font.SaveToBytes(), "GSUB"), broken);
}

TEST(OTFLayout, DefaultFeatures) {
  const std::bitset<kFeatureCount> f = DefaultLayoutFeatures();
  EXPECT_EQ(f.count(), 37u);
  const uint8_t want[] = {0xEC, 0xFB, 0x48, 0x40, 0x1C, 0x20, 0x68, 0xAB,
                          0x08, 0xC0, 0x71, 0x02, 0x00, 0x20, 0x02};
  for (size_t i = 0; i < 15 * 8; ++i) EXPECT_EQ(f.test(i), bool(want[i / 8] >> (i % 8) & 1)) << i;
  EXPECT_EQ(FeatureRegistryIndex(OTFTag("fina")), 30);
  EXPECT_EQ(FeatureRegistryIndex(OTFTag("rtla")), 89);
  EXPECT_EQ(FeatureRegistryIndex(OTFTag("xxxx")), 119);
}

}  // namespace

namespace {

using namespace fonttest;
using namespace ht;

TEST(TextLayout, LayoutTextFillsTheRun) {
  FONTTEST_REQUIRE(kDejaVuSans);
  TOTFFont font;
  font.LoadFromBytes(ReadBytes(kDejaVuSans));
  const struct {
    String text;
    size_t glyphs;
    bool rtl;
    bool all;
  } cases[] = {{u"Hello", 5, false, true},
               {u"\u05E9\u05DC\u05D5\u05DD", 4, true, true},
               {u"a\U0001F600", 3, false, false}};
  for (const auto& c : cases) {
    THtLayout run;
    EXPECT_EQ(font.LayoutText(c.text, 12, run), c.all) << httest::U8(c.text);
    EXPECT_EQ(run.Glyphs.size(), c.glyphs);
    EXPECT_EQ(run.RightToLeft(), c.rtl);
    EXPECT_EQ(run.Flags & ~1, 14);
    EXPECT_EQ(run.Features, DefaultLayoutFeatures());
    EXPECT_EQ(run.Glyphs[0].CharCode, uint32_t(c.text[0]));
  }
  // Without a cmap nothing maps.
  font.RemoveTable(OTFTag("cmap"));
  THtLayout run;
  EXPECT_FALSE(font.LayoutText(u"ab", 12, run));
  EXPECT_EQ(run.Glyphs.size(), 2u);
  EXPECT_EQ(run.Glyphs[0].Glyph, 0);
}

TEST(TextLayout, ApplyFeaturesOnlyAdvancesWithoutFlags) {
  FONTTEST_REQUIRE(kNimbusSans);
  TOTFFont font;
  font.LoadFromBytes(ReadBytes(kNimbusSans));
  THtLayout run;
  ASSERT_TRUE(font.LayoutText(u"AVfi", 12, run));
  THtLayout plain = run;
  plain.Flags = 0;
  font.ApplyFeatures(plain);
  ASSERT_EQ(plain.Glyphs.size(), 4u);
  for (const THtLayoutGlyph& g : plain.Glyphs) {
    EXPECT_GT(g.XAdvance, 0);
    EXPECT_EQ(g.XOffset, 0);
  }
  font.ApplyFeatures(run);
  EXPECT_EQ(run.Glyphs.size(), 3u);                             // the fi ligature
  EXPECT_LT(run.Glyphs[0].XAdvance, plain.Glyphs[0].XAdvance);  // A V kerned
}

// A shaped run has the advances HarfBuzz gives it (hb-shape --font-size=2048):
// DejaVu Sans kerns by GPOS class pairs, Liberation Sans by GPOS glyph pairs, its kern table
// beside them not applied a second time.
TEST(TextLayout, ShapedRunKernsAsHarfBuzz) {
  struct Case {
    const char* Path;
    std::vector<int16_t> Advances;  // of "AVTo"
  };
  const Case cases[] = {{kDejaVuSans, {1270, 1401, 903, 1253}},
                        {kLiberationSans, {1214, 1366, 1024, 1139}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    FONTTEST_REQUIRE(c.Path);
    TOTFFont font;
    font.LoadFromBytes(ReadBytes(c.Path));
    THtLayout run;
    ASSERT_TRUE(font.LayoutText(u"AVTo", 2048, run));
    font.ApplyFeatures(run);
    // (An old kern table's pair value is the second glyph's offset.)
    std::vector<int16_t> advances;
    for (size_t i = 0; i < run.Glyphs.size(); ++i)
      advances.push_back(int16_t(run.Glyphs[i].XAdvance +
                                 (i + 1 < run.Glyphs.size() ? run.Glyphs[i + 1].XOffset : 0)));
    EXPECT_EQ(advances, c.Advances);
  }
}

TEST(TextLayout, FontFaceCSS) {
  FONTTEST_REQUIRE(kDejaVuSans);
  TOTFFont font;
  font.LoadFromBytes(ReadBytes(kDejaVuSans));
  // Writing stamps the head table with the clock: both forms must see one time.
  font.Clock = [] { return EncodeDateTime(2024, 2, 29, 12, 30, 15, 600); };
  const std::string css = httest::U8(font.AsFontFaceCSS(u"F1"));
  const std::string head = "@font-face {font-family: 'F1'; src:url('data:font/woff;base64,d09G";
  const std::string tail = "') format('woff');}";
  EXPECT_EQ(css.substr(0, head.size()), head);
  ASSERT_GT(css.size(), tail.size());
  EXPECT_EQ(css.substr(css.size() - tail.size()), tail);
  TFastString b;
  font.AsFontFaceCSS(u"F1", b);
  std::string text = css;
  text.replace(text.find("; src"), 5, ";src");
  EXPECT_EQ(httest::U8(b.AsString()), text);
  // The family is a CSS string: quotes and backslashes are escaped.
  EXPECT_NE(httest::U8(font.AsFontFaceCSS(u"O'K\\")).find("font-family: 'O\\'K\\\\';"),
            std::string::npos);
}

}  // namespace
