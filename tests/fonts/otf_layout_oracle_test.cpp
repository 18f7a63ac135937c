// The layout tables of installed fonts written back by our writer: fontTools reads the
// same lookups from them, tables we cannot write come back byte for byte, and
// ots-sanitize accepts the fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "font_test_util.h"
#include "fonts/otf_layout.h"

namespace {

using namespace fonttest;
using httest::RunCommand;

// Both sides of a comparison pass the source font as names, so glyphs are called the same in the
// two dumps. Error output is merged into the result, so a failed run returns its message instead
// of XML.
std::string Xml(const std::string& path, const std::string& names, const std::string& tag) {
  return RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                    "/tests/fonts/fonttools_dump.py xml '" + path + "' '" + names + "' " + tag +
                    " 2>&1");
}

// Gives each test its own temporary directory. dir ends in a slash, so file names are simply
// appended to it.
class LayoutOracle : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = httest::TempDir() + "ht_layout_oracle_XXXXXX";
    // mkdtemp replaces the X characters inside tmpl itself. If it fails, the test body is not run
    // and dir stays empty, so TearDown has nothing to remove.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl + "/";
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

TEST_F(LayoutOracle, WrittenTablesReadBackAlike) {
  if (!HaveFontTools())
    GTEST_SKIP() << "python3-fonttools is not installed (see tools/packages.txt)";
  const struct {
    const char* font;
    const char* tag;
    bool parsed;  // written from the parsed form (else from the loaded bytes)
  } cases[] = {{kNimbusSans, "GSUB", true},     {kNimbusSans, "GPOS", true},
               {kLiberationSans, "GSUB", true}, {kLiberationSans, "GPOS", false},
               {kDejaVuSans, "GSUB", false},    {kDejaVuSans, "GPOS", false},
               {kDejaVuSans, "kern", false}};
  for (const auto& c : cases) {
    if (!Exists(c.font)) {
      // A missing font fails the test but lets the other cases run.
      ADD_FAILURE() << c.font << " is not installed (see tools/packages.txt)";
      continue;
    }
    const TBytes source = ReadBytes(c.font);
    if (TableBytes(source, c.tag).empty()) continue;  // DejaVu Sans has no kern table
    ht::TOTFFont font;
    font.LoadFromBytes(source);
    auto* table = dynamic_cast<ht::TOTFUnknownTable*>(font.FindTable(Tag(c.tag)));
    ASSERT_NE(table, nullptr) << c.font << " " << c.tag;
    // GSUB tables pass this cast too, as TOTFGSUBTable derives from TOTFGPOSTable.
    if (auto* layout = dynamic_cast<ht::TOTFGPOSTable*>(table)) {
      EXPECT_TRUE(layout->Parsed) << c.font << " " << c.tag;
      EXPECT_GT(layout->LookupCount(), 0) << c.font << " " << c.tag;
      // Parsed and Writable are separate: a table may be read in full and still hold something the
      // writer can't produce. Such a table is saved from its loaded bytes.
      EXPECT_EQ(layout->Writable(), c.parsed) << c.font << " " << c.tag;
    }
    const TBytes saved = font.SaveToBytes();
    const std::string out = dir + std::filesystem::path(c.font).filename().string() + "." + c.tag;
    {
      // The enclosing block closes the stream, so the whole font is on disk before the tools below
      // open it.
      std::ofstream f(out, std::ios::binary);
      f.write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    }
    if (c.parsed) {
      // Different bytes show that the table was really rebuilt and not copied; the XML comparison
      // then shows that its meaning is unchanged.
      EXPECT_NE(TableBytes(saved, c.tag), TableBytes(source, c.tag)) << c.font << " " << c.tag;
      const std::string theirs = Xml(c.font, c.font, c.tag);
      // Two equal error messages would also compare as equal, so the dump must first be long
      // enough to be a real one.
      EXPECT_GT(theirs.size(), 1000u) << theirs;
      // Past the first line: an OpenType-CFF font is written as TrueType.
      auto body = [](const std::string& s) { return s.substr(s.find('\n') + 1); };
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing both dumps in full.
      EXPECT_TRUE(body(Xml(out, c.font, c.tag)) == body(theirs)) << c.font << " " << c.tag;
    } else {
      EXPECT_TRUE(TableBytes(saved, c.tag) == TableBytes(source, c.tag)) << c.font << " " << c.tag;
    }
    int status = 0;
    // The cleaned font is thrown away; the exit status is the verdict, and the messages are shown
    // when it is not 0. Unlike the fontTools check there is no skip here.
    const std::string ots = RunCommand("ots-sanitize '" + out + "' /dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << c.font << " " << c.tag << "\n" << ots;
  }
}

// Some tests compare this output with HbShape's as whole strings, so both must print the same
// format down to the line end.
std::string Ours(const std::string& font, const std::string& text) {
  return RunCommand(httest::Htcli("font-layout '" + font + "' '" + text + "'") + " 2>&1");
}

// Glyph numbers replace names and clusters are dropped, which leaves "gid+advance" items. With no
// font size given, hb-shape reports advances in font units.
std::string HbShape(const std::string& font, const std::string& text,
                    const std::string& opts = "") {
  return RunCommand("hb-shape --no-glyph-names --no-clusters " + opts + " '" + font + "' '" + text +
                    "' 2>&1");
}

// The "gid+advance" items of a "[...|...]" line.
std::vector<std::string> Items(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == ']')) line.pop_back();
  // For example, "[36+1214|57+1366]" and a line end become "36+1214" and "57+1366".
  if (!line.empty() && line[0] == '[') line.erase(0, 1);
  std::vector<std::string> v;
  size_t at = 0;
  // The end position is included, so an empty line gives one empty item, and so does a bar at the
  // end.
  while (at <= line.size()) {
    const size_t bar = line.find('|', at);
    v.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return v;
}

TEST_F(LayoutOracle, LatinAndCyrillicShapeAsHarfBuzz) {
  if (!HaveTool("hb-shape")) GTEST_SKIP() << "hb-shape is not installed (see tools/packages.txt)";
  FONTTEST_REQUIRE(kNimbusSans);
  const char* lines[] = {"The quick brown fox jumps over the lazy dog",
                         "AVATAR Wave To Yellow LT office affluent ffi fl",
                         "Pack my box with five dozen liquor jugs 0123456789",
                         "Съешь же ещё этих мягких французских булок",
                         "ВАЛЮТА Узнать Гараж Тёплый",
                         "Широкая электрификация южных губерний"};
  for (const char* line : lines) EXPECT_EQ(Ours(kNimbusSans, line), HbShape(kNimbusSans, line));
}

// Faces that kern in GPOS and keep an old kern table too (Liberation, DejaVu):
// each pair is kerned once, as HarfBuzz does it.
TEST_F(LayoutOracle, FacesWithBothKerningTablesKernOnce) {
  if (!HaveTool("hb-shape")) GTEST_SKIP() << "hb-shape is not installed (see tools/packages.txt)";
  const char* lines[] = {"AVATAR Wave To Yellow LT", "Type, Tower, WAY, Yes. P. F, r.",
                         "The quick brown fox jumps over the lazy dog"};
  for (const char* font : {kLiberationSans, kDejaVuSans}) {
    FONTTEST_REQUIRE(font);
    for (const char* line : lines) EXPECT_EQ(Ours(font, line), HbShape(font, line)) << font;
  }
}

TEST_F(LayoutOracle, ArabicShapesAsHarfBuzzWithoutInitialForms) {
  if (!HaveTool("hb-shape")) GTEST_SKIP() << "hb-shape is not installed (see tools/packages.txt)";
  FONTTEST_REQUIRE(kDejaVuSans);
  // Words without lam-alef: HarfBuzz's required ligatures are the known difference.
  const char* same[] = {"عليكم", "كتب", "بيت", "محمد", "شمس", "قمر"};
  for (const char* word : same) {
    // The default feature set leaves "init" off, so HarfBuzz has to be told to do the same or each
    // joined word would differ in its first letter.
    std::vector<std::string> hb = Items(HbShape(kDejaVuSans, word, "--features=-init"));
    std::reverse(hb.begin(), hb.end());  // HarfBuzz prints right-to-left runs in visual order
    EXPECT_EQ(Items(Ours(kDejaVuSans, word)), hb) << word;
  }
  // Lam-alef and friends: the differences are listed, not judged.
  for (const char* word : {"سلام", "الله", "لا"}) {
    std::vector<std::string> hb = Items(HbShape(kDejaVuSans, word, "--features=-init"));
    std::reverse(hb.begin(), hb.end());
    const std::vector<std::string> ours = Items(Ours(kDejaVuSans, word));
    if (ours != hb) {
      std::string a, b;
      for (const auto& x : ours) a += x + " ";
      for (const auto& x : hb) b += x + " ";
      // This goes into the test report as a property and does not fail the test.
      RecordProperty(word, "ours " + a + "/ hb-shape " + b);
    }
  }
}

TEST_F(LayoutOracle, WebFontSetsTextAsWideAsOurAdvances) {
  if (!HaveTool("chromium")) GTEST_SKIP() << "chromium is not installed (see tools/packages.txt)";
  const char* text = "office AVATAR Wave fifty";
  for (const char* path : {kNimbusSans, kDejaVuSans}) {
    if (!Exists(path)) continue;
    ht::TOTFFont font;
    font.LoadFromBytes(ReadBytes(path));
    // Both fonts use the same file name; opening it for writing replaces the previous font's CSS.
    const std::string css = dir + "face.css";
    {
      std::ofstream f(css, std::ios::binary);
      f << httest::U8(font.AsFontFaceCSS(u"F1"));
    }
    ht::THtLayout run;
    ASSERT_TRUE(font.LayoutText(ht::Utf8ToString(text), 100, run));
    // This must follow LayoutText, which sets the kerning and ligature flags itself.
    run.Flags = 0;  // advances only: no kerning, no ligatures
    font.ApplyFeatures(run);
    double units = 0;
    for (const ht::THtLayoutGlyph& g : run.Glyphs) units += g.XAdvance;
    // Converts font units to the width at size 100: in a font of 2048 units per em, 1366 units
    // give about 66.7.
    const double ours = units * 100 / font.UnitsPerEm();
    const std::string theirs =
        RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                   "/tests/fonts/webfont_width.py '" + css + "' '" + text + "' 2>&1");
    // If the script fails, atof turns its message into 0, so the comparison fails and prints that
    // message.
    EXPECT_NEAR(std::atof(theirs.c_str()), ours, 1.0) << path << ": " << theirs;
  }
}

TEST_F(LayoutOracle, AddedLigatureShapesInHarfBuzz) {
  if (!HaveTool("hb-shape")) GTEST_SKIP() << "hb-shape is not installed (see tools/packages.txt)";
  FONTTEST_REQUIRE(kLiberationSans);
  ht::TOTFFont font;
  font.LoadFromBytes(ReadBytes(kLiberationSans));
  // Without the font's own GSUB and GPOS, the ligature added below is the sole substitution
  // HarfBuzz can find.
  font.RemoveTable(Tag("GSUB"));
  font.RemoveTable(Tag("GPOS"));
  ht::THtLayout run;
  // Used just to map characters to glyph numbers: entries 0, 1 and 2 are f, i and A. ApplyFeatures
  // is not called, so they are still separate glyphs.
  ASSERT_TRUE(font.LayoutText(u"fiA", 12, run));
  auto* gsub = font.AddTable<ht::TOTFGSUBTable>();
  // The tag is set by hand here, and it is the name under which HarfBuzz looks for the table.
  gsub->Tag = Tag("GSUB");
  // f i becomes the glyph of A.
  gsub->AddLigature(ht::OTFScriptKey("latn"), {run.Glyphs[0].Glyph, run.Glyphs[1].Glyph},
                    run.Glyphs[2].Glyph);
  const TBytes saved = font.SaveToBytes();
  const std::string out = dir + "ligature.ttf";
  {
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
  }
  const std::string a = std::to_string(run.Glyphs[2].Glyph);
  // A single item shows that f and i were merged, and 1366 is the advance of A in font units, so
  // the result is measured as A and not as f plus i.
  EXPECT_EQ(Items(HbShape(out, "fi")), std::vector<std::string>{a + "+1366"});
  int status = 0;
  const std::string ots = RunCommand("ots-sanitize '" + out + "' /dev/null 2>&1", &status);
  EXPECT_EQ(status, 0) << ots;
}

}  // namespace
