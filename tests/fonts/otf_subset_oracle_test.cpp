// Installed fonts cut to 100 characters, judged by outside tools: ots-sanitize accepts
// them, fontTools reads the source's outlines from them, hb-shape shapes texts in them
// as in the source, fontconfig reads the new family, and woff2sfnt decodes their WOFF
// form into the same tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "font_test_util.h"
#include "canvas/cmap.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "fonts/otf_glyf.h"
#include "fonts/otf_tables.h"

namespace {

using namespace fonttest;
using httest::RunCommand;

void WriteFile(const std::string& path, const TBytes& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// hb-shape's glyph ids and advances of the text in the file.
std::string HbShape(const std::string& font, const std::string& textFile,
                    const std::string& opts = "") {
  return RunCommand("hb-shape --no-glyph-names --no-clusters " + opts + " --text-file='" +
                    textFile + "' '" + font + "' 2>&1");
}

// The glyph ids of a "[g|g|...]" line.
std::vector<std::string> Ids(const std::string& line) {
  std::vector<std::string> ids;
  std::string cur;
  for (char c : line) {
    if (c >= '0' && c <= '9') {
      cur += c;
    } else {
      if (!cur.empty()) ids.push_back(cur);
      cur.clear();
    }
  }
  return ids;
}

struct Case {
  const char* font;
  const char* text;   // 100 characters
  const char* words;  // shaped in both fonts (characters of the text only)
};

const Case kCases[] = {
    {kDejaVuSans,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
     "АБВГДЕЖЗИЙабвгдежзийΑΒΓΔΕαβγδεéàçñ .,!",
     "Affine office, fluffy AV To Wa! Где жаба! éàçñ ΑΒΓ αβγδε 0123456789"},
    {kDroidFallback,
     "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对"
     "可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开ABCDEFGHIJKLMabcdefghij ",
     "我们的国家 中国人 ABC abc 天下大事 学而时"},
};

class SubsetOracle : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = httest::TempDir() + "ht_subset_oracle_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

TEST_F(SubsetOracle, CutFontsPassTheOutsideTools) {
  for (const char* tool : {"ots-sanitize", "hb-shape", "fc-query", "woff2sfnt"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (see tools/packages.txt)";
  if (!HaveFontTools())
    GTEST_SKIP() << "python3-fonttools is not installed (see tools/packages.txt)";
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.font);
    if (!Exists(c.font)) {
      ADD_FAILURE() << c.font << " is not installed (see tools/packages.txt)";
      continue;
    }
    const ht::String text = ht::Utf8ToString(c.text);
    ASSERT_EQ(text.size(), 100u);
    const TBytes source = ReadBytes(c.font);
    ht::TOTFFont font;
    font.LoadFromBytes(source);
    ht::SubsetFontToText(font, text, u"HtSubset Test");
    font.Clock = [] { return ht::EncodeDateTime(2024, 2, 29, 12, 30, 15, 600); };
    const TBytes sfnt = font.SaveToBytes();
    const TBytes woff = font.SaveAsWOFFBytes();
    EXPECT_LT(sfnt.size(), source.size() / 4);
    const std::string base = dir + std::to_string(n++);
    const std::string sub = base + ".ttf", subWoff = base + ".woff", decoded = base + ".back.ttf";
    WriteFile(sub, sfnt);
    WriteFile(subWoff, woff);
    int status = 0;
    // ots-sanitize accepts the cut font.
    std::string out = RunCommand("ots-sanitize '" + sub + "' /dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The text and the words shape alike in both fonts.
    const std::string textFile = base + ".txt", wordsFile = base + ".words.txt";
    WriteText(textFile, c.text);
    WriteText(wordsFile, c.words);
    for (const std::string& f : {textFile, wordsFile})
      EXPECT_EQ(HbShape(sub, f), HbShape(c.font, f)) << f;
    // fontTools reads the source's outlines for every glyph the text shapes to.
    std::string ids;
    for (const std::string& f : {textFile, wordsFile})
      for (const std::string& id : Ids(HbShape(sub, f, "--no-positions"))) ids += " " + id;
    out = RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                     "/tests/fonts/subset_check.py '" + c.font + "' '" + sub + "'" + ids + " 2>&1");
    std::istringstream lines(out);
    std::string line, last;
    while (std::getline(lines, line)) {
      if (line.rfind("kept ", 0) != 0) ADD_FAILURE() << line;
      last = line;
    }
    int kept = 0, all = 0;
    ASSERT_EQ(std::sscanf(last.c_str(), "kept %d of %d", &kept, &all), 2) << out;
    EXPECT_GE(kept, 90) << out;
    EXPECT_LT(kept, 400) << out;
    EXPECT_GT(all, 3000) << out;
    // fontconfig reads the new family.
    out = RunCommand("fc-query -f '%{family}\\n' '" + sub + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("HtSubset Test"), std::string::npos) << out;
    // woff2sfnt decodes the WOFF form into the tables of the sfnt form.
    RunCommand("woff2sfnt '" + subWoff + "' > '" + decoded + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    const TBytes back = ReadBytes(decoded);
    const std::vector<DirEntry> ours = Directory(sfnt);
    ASSERT_GE(back.size(), 12u);
    ASSERT_EQ(Directory(back).size(), ours.size());
    for (const DirEntry& e : ours)
      EXPECT_TRUE(TableBytes(back, e.tag) == TableBytes(sfnt, e.tag)) << e.tag;
    out = RunCommand("ots-sanitize '" + decoded + "' /dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
  }
}

struct MapDescription : ht::THtBaseFont {
  ht::THtCMap* ToUnicode() override { return &Map; }
  ht::THtCMap Map;
};

// A font whose outlines need converting (CFF in an OpenType file) is cut to a web font
// converting only the glyphs it keeps; the result has the tables of the font converted
// whole and cut afterwards, and outside tools read it.
TEST_F(SubsetOracle, CFFFontsCutToWOFFConvertOnlyTheKeptGlyphs) {
  for (const char* tool : {"ots-sanitize", "hb-shape", "woff2sfnt"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (see tools/packages.txt)";
  const char* kFreeSansOTF = "/usr/share/fonts/opentype/freefont/FreeSans.otf";
  FONTTEST_REQUIRE(kFreeSansOTF);
  const TBytes source = ReadBytes(kFreeSansOTF);
  const char* text = "Affine office, fluffy AV To Wa! Где жаба! éàçñ ΑΒΓ αβγδε 0123456789";
  MapDescription d;
  d.FontName = u"HtSubset CFF";
  d.Ascent = 900;
  d.Descent = -200;
  ht::TOTFFont whole;
  whole.KeepLayoutRaw = true;
  whole.LoadFromBytes(source);  // every glyph converted
  const ht::String codes = ht::Utf8ToString(text);
  for (ht::Char c : codes)
    if (const uint32_t g = whole.cmap->GlyphIndex(c)) d.Map.AddRec(c, c, int32_t(g), u"", u"");
  d.Map.Sort();
  const TBytes lazy = ht::SubsetFontToWOFF(source, d);
  // The same cut of the wholly converted font.
  whole.GlyphUsed.assign(65536 / 8, 0);
  whole.SetGlyphUsed(0);
  for (const ht::THtCMapRec& r : d.Map.List()) whole.SetGlyphUsed(int32_t(r.CBase));
  whole.Subset(d, &d.Map);
  const TBytes eager = whole.SaveAsWOFFBytes();
  const std::string lazyFile = dir + "lazy.woff", eagerFile = dir + "eager.woff";
  WriteFile(lazyFile, lazy);
  WriteFile(eagerFile, eager);
  int status = 0;
  for (const std::string& f : {lazyFile, eagerFile}) {
    RunCommand("woff2sfnt '" + f + "' > '" + f + ".ttf' 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << f;
  }
  const TBytes a = ReadBytes(lazyFile + ".ttf"), b = ReadBytes(eagerFile + ".ttf");
  ASSERT_EQ(Directory(a).size(), Directory(b).size());
  for (const DirEntry& e : Directory(b)) {
    TBytes x = TableBytes(a, e.tag), y = TableBytes(b, e.tag);
    if (e.tag == "head" && x.size() >= 36 && y.size() >= 36)
      for (size_t i : {8, 9, 10, 11}) x[i] = y[i] = 0;  // checksum adjustment
    if (e.tag == "head" && x.size() >= 36 && y.size() >= 36)
      for (size_t i = 20; i < 36; ++i) x[i] = y[i] = 0;  // created, modified
    EXPECT_TRUE(x == y) << e.tag;
  }
  // Far smaller than the whole font, and still a font the tools accept and shape alike.
  EXPECT_LT(a.size(), source.size() / 4);
  std::string out = RunCommand("ots-sanitize '" + lazyFile + ".ttf' /dev/null 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  const std::string textFile = dir + "text.txt";
  WriteText(textFile, text);
  EXPECT_EQ(Ids(HbShape(lazyFile + ".ttf", textFile, "--no-positions")),
            Ids(HbShape(kFreeSansOTF, textFile, "--no-positions")));
  ht::TOTFFont back;
  back.LoadWOFF(lazy);
  size_t outlines = 0;
  for (const ht::TOTFGlyph& g : back.glyf->Glyphs) outlines += g.Empty ? 0 : 1;
  EXPECT_GE(outlines, 40u);
  EXPECT_LT(outlines, 200u);
  // The kept glyphs keep their metrics; those left out are written as zeros, all but the
  // advance of the last long record, which the glyphs after it share.
  ASSERT_NE(back.hmtx, nullptr);
  ASSERT_EQ(back.hmtx->hMetrics.size(), whole.hmtx->hMetrics.size());
  const size_t longs = back.hmtx->hMetrics.size();
  size_t zeroed = 0;
  for (size_t g = 0; g < longs; ++g) {
    const auto& m = back.hmtx->hMetrics[g];
    const auto& w = whole.hmtx->hMetrics[g];
    if (whole.IsGlyphUsed(int32_t(g))) {
      EXPECT_EQ(m.advanceWidth, w.advanceWidth) << g;
      EXPECT_EQ(m.lsb, w.lsb) << g;
    } else {
      EXPECT_EQ(m.advanceWidth, g + 1 == longs ? w.advanceWidth : 0) << g;
      EXPECT_EQ(m.lsb, 0) << g;
      zeroed += g + 1 < longs;
    }
  }
  EXPECT_GT(zeroed, longs / 2);
}

TEST_F(SubsetOracle, HtcliWritesTheCutFont) {
  for (const char* tool : {"ots-sanitize", "fc-query", "woff2sfnt"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (see tools/packages.txt)";
  FONTTEST_REQUIRE(kDejaVuSans);
  const std::string sfnt = dir + "cli.ttf", woff = dir + "cli.woff", back = dir + "cli.back.ttf";
  int status = 0;
  for (const auto& [out, opts] :
       {std::pair{sfnt, std::string()}, std::pair{woff, std::string(" --woff")}}) {
    RunCommand(httest::Htcli(std::string("font-subset '") + kDejaVuSans + "' 'Hello office' '" +
                             out + "'" + opts + " --name 'Cli Sub'"),
               &status);
    EXPECT_EQ(status, 0) << out;
  }
  EXPECT_NE(RunCommand("fc-query -f '%{family}' '" + sfnt + "'").find("Cli Sub"),
            std::string::npos);
  RunCommand("woff2sfnt '" + woff + "' > '" + back + "'", &status);
  EXPECT_EQ(status, 0);
  for (const std::string& f : {sfnt, back}) {
    const std::string ots = RunCommand("ots-sanitize '" + f + "' /dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << f << "\n" << ots;
  }
}

}  // namespace
