// The font engine against outside tools: fontTools reads the same fields, glyphs and
// character maps from the installed fonts; ots-sanitize accepts what we write; ttx dumps
// of the written fonts match the sources; woff2sfnt and sfnt2woff exchange WOFF files
// with us; fontconfig sees a renamed family.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "font_test_util.h"

namespace {

using namespace fonttest;
using httest::RunCommand;

const char* kFonts[] = {kDejaVuSans, kDejaVuSansMono, kLiberationSans,
                        kCarlito,    kDroidFallback,  kNimbusSans};

#define REQUIRE_TOOL(name) \
  if (!HaveTool(name)) GTEST_SKIP() << name << " is not installed (see tools/packages.txt)"
#define REQUIRE_FONTTOOLS() \
  if (!HaveFontTools())     \
  GTEST_SKIP() << "python3-fonttools is not installed (see tools/packages.txt)"

// fontTools' reading of a font (see fonttools_dump.py), Extra appended to the arguments.
std::string Dump(const std::string& mode, const std::string& path, const std::string& extra = "") {
  return RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                    "/tests/fonts/fonttools_dump.py " + mode + " '" + path + "' " + extra +
                    " 2>/dev/null");
}

std::string Htcli(const std::string& args, int* status = nullptr) {
  return RunCommand(httest::Htcli(args) + " 2>&1", status);
}

std::string Name(const std::string& path) {
  return std::filesystem::path(path).filename();
}

// The lines of text that do not start with a prefix.
std::string Without(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) != 0) out += line + "\n";
  return out;
}

// "tag hex" lines as a map.
std::map<std::string, std::string> Tables(const std::string& raw) {
  std::map<std::string, std::string> m;
  std::istringstream in(raw);
  std::string line;
  while (std::getline(in, line)) m[line.substr(0, 4)] = line.substr(5);
  return m;
}

class FontOracle : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = httest::TempDir() + "ht_font_oracle_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    Dir() = tmpl + "/";
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(Dir(), ec);
  }
  static std::string& Dir() {
    static std::string dir;
    return dir;
  }
  // The font written back by htcli (sfnt, or WOFF with ".woff"), made once per name.
  static std::string Saved(const std::string& font, const std::string& ext = ".ttf",
                           const std::string& options = "") {
    const std::string out = Dir() + Name(font) + ext;
    if (!std::filesystem::exists(out)) {
      int status = 0;
      const std::string msg = Htcli("font-save '" + font + "' '" + out + "' " + options, &status);
      EXPECT_EQ(status, 0) << msg;
    }
    return out;
  }
};

TEST_F(FontOracle, TablesAndFieldsEqualFontTools) {
  REQUIRE_FONTTOOLS();
  for (const char* font : kFonts) {
    if (!Exists(font)) {
      ADD_FAILURE() << font << " is not installed (see tools/packages.txt)";
      continue;
    }
    std::string ours = Htcli(std::string("font-info '") + font + "'");
    std::string theirs = Dump("info", font);
    // An OpenType-CFF font is TrueType once loaded: other version, tables and maxp (the
    // conversion is judged in cff_oracle_test.cpp); the other tables are the file's.
    if (std::string(font) == kNimbusSans)
      for (const char* line : {"sfnt", "tables", "maxp"}) {
        ours = Without(ours, line);
        theirs = Without(theirs, line);
      }
    EXPECT_EQ(ours, theirs) << font;
  }
}

TEST_F(FontOracle, GlyphIndexEqualsBestCmap) {
  REQUIRE_FONTTOOLS();
  for (const char* font : kFonts) {
    if (!Exists(font)) continue;
    const std::string ours = Without(Htcli(std::string("font-cmap '") + font + "'"), "subtable");
    const std::string theirs = Dump("cmap", font);
    EXPECT_GT(theirs.size(), 1000u) << font;
    EXPECT_TRUE(ours == theirs) << font;
  }
}

TEST_F(FontOracle, UnpackedPointsEqualFontTools) {
  REQUIRE_FONTTOOLS();
  for (const char* font : {kDejaVuSans, kCarlito, kLiberationSans}) {
    if (!Exists(font)) continue;
    const std::string ours = Htcli(std::string("font-glyphs '") + font + "'");
    EXPECT_GT(ours.size(), 10000u) << font;
    EXPECT_TRUE(ours == Dump("glyphs", font)) << font;
  }
}

TEST_F(FontOracle, WrittenFontsPassOTS) {
  REQUIRE_TOOL("ots-sanitize");
  for (const char* font : kFonts) {
    if (!Exists(font)) continue;
    int status = 0;
    const std::string out =
        RunCommand("ots-sanitize '" + Saved(font) + "' /dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << font << "\n" << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << font << "\n" << out;
  }
}

// Tables the writer recomputes are compared by their ttx dumps; the others byte for byte.
TEST_F(FontOracle, WrittenTablesMatchSource) {
  REQUIRE_FONTTOOLS();
  const std::set<std::string> recomputed = {"OS/2", "cmap", "head", "hhea", "hmtx",
                                            "loca", "maxp", "name", "post", "glyf"};
  for (const char* font : kFonts) {
    if (!Exists(font)) continue;
    const auto source = Tables(Dump("raw", font));
    const auto written = Tables(Dump("raw", Saved(font)));
    for (const auto& [tag, hex] : source) {
      // FFTM is dropped; CFF outlines are written as glyf and loca.
      if (tag == "FFTM" || tag == "CFF ") {
        EXPECT_EQ(written.count(tag), 0u) << font;
        continue;
      }
      ASSERT_EQ(written.count(tag), 1u) << font << " " << tag;
      if (!recomputed.count(tag)) {
        EXPECT_TRUE(written.at(tag) == hex) << font << " " << tag;
      }
    }
    // The character map still maps every code as before.
    EXPECT_TRUE(Dump("cmap", Saved(font)) == Dump("cmap", font)) << font;
  }
}

// ttx's XML of the tables; the written post table (version 3) has no glyph names, so both
// dumps name the glyphs as the source does.
TEST_F(FontOracle, TtxDumpsMatchSource) {
  REQUIRE_FONTTOOLS();
  for (const char* font : {kDejaVuSans, kDroidFallback}) {
    if (!Exists(font)) continue;
    const std::string tables =
        std::string(font) == kDejaVuSans ? "glyf hmtx name prep" : "hmtx name";
    auto xml = [&](const std::string& path) {
      return Dump("xml", path, "'" + std::string(font) + "' " + tables);
    };
    const std::string a = xml(font);
    EXPECT_GT(a.size(), 10000u);
    EXPECT_TRUE(a == xml(Saved(font))) << font;
  }
}

TEST_F(FontOracle, CmapRecordsShareSubtables) {
  REQUIRE_FONTTOOLS();
  struct Case {
    const char* font;
    std::vector<std::string> records;  // platform encoding format, and the offset group
  } cases[] = {
      {kDejaVuSans, {"0 3 4 a", "0 4 12 b", "1 0 6 c", "3 1 4 a", "3 10 12 b"}},
      {kDroidFallback, {"0 3 4 a", "0 4 12 b", "3 1 4 a", "3 10 12 b"}},
  };
  for (const Case& c : cases) {
    if (!Exists(c.font)) continue;
    std::istringstream in(Dump("records", Saved(c.font)));
    std::vector<std::string> got;
    std::map<std::string, char> groups;
    int p, e, f;
    std::string offset;
    while (in >> p >> e >> f >> offset) {
      if (!groups.count(offset)) groups[offset] = char('a' + groups.size());
      got.push_back(std::to_string(p) + " " + std::to_string(e) + " " + std::to_string(f) + " " +
                    groups[offset]);
    }
    EXPECT_EQ(got, c.records) << c.font;
  }
}

TEST_F(FontOracle, WoffToolsReadOurWOFF) {
  REQUIRE_TOOL("woff2sfnt");
  REQUIRE_FONTTOOLS();
  for (const char* font : kFonts) {
    if (!Exists(font)) continue;
    const std::string woff = Saved(font, ".woff", "--woff");
    const std::string back = woff + ".ttf";
    int status = 0;
    const std::string warnings =
        RunCommand("woff2sfnt '" + woff + "' 2>&1 >'" + back + "'", &status);
    EXPECT_EQ(status, 0) << font;
    EXPECT_EQ(warnings, "") << font;
    // Our tables come back; head differs only by its dates and checksum adjustment.
    auto theirs = Tables(Dump("raw", back));
    auto ours = Tables(Dump("raw", Saved(font)));
    ASSERT_EQ(theirs.size(), ours.size()) << font;
    for (auto* t : {&theirs, &ours}) (*t)["head"].replace(16, 8, 8, '0').replace(40, 32, 32, '0');
    EXPECT_TRUE(theirs == ours) << font;
  }
}

TEST_F(FontOracle, Sfnt2WoffOutputLoads) {
  REQUIRE_TOOL("sfnt2woff");
  for (const char* font : {kDejaVuSans, kNimbusSans}) {
    if (!Exists(font)) continue;
    const std::string copy = Dir() + "sfnt2woff_" + Name(font);
    std::filesystem::copy_file(font, copy, std::filesystem::copy_options::overwrite_existing);
    int status = 0;
    RunCommand("sfnt2woff '" + copy + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << font;
    const std::string woff = copy.substr(0, copy.rfind('.')) + ".woff";
    const std::string fromWoff = Htcli("font-info '" + woff + "'");
    EXPECT_GT(fromWoff.size(), 1000u);
    EXPECT_EQ(fromWoff, Htcli(std::string("font-info '") + font + "'")) << font;
  }
}

TEST_F(FontOracle, RenamedFamilyForFontconfig) {
  REQUIRE_TOOL("fc-query");
  if (!Exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  const std::string woff = Dir() + "renamed.woff";
  const std::string ttf = Dir() + "renamed.ttf";
  int status = 0;
  Htcli(std::string("font-save '") + kDejaVuSans + "' '" + woff + "' --woff --name 'Quorvine Test'",
        &status);
  ASSERT_EQ(status, 0);
  Htcli("font-save '" + woff + "' '" + ttf + "' --name 'Quorvine Back'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(RunCommand("fc-query -f '%{family}' '" + woff + "'"), "Quorvine Test");
  EXPECT_EQ(RunCommand("fc-query -f '%{family}' '" + ttf + "'"), "Quorvine Back");
}

}  // namespace
