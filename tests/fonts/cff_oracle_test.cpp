// CFF and Type 1 conversion against outside tools (see cff_check.py): glyph order and
// outline points equal fontTools' RecordingPen, the converted fonts pass ots-sanitize
// with one table per tag, maxp 1.0 and the original's cmap and advances, and they draw
// in Pillow like fontTools' own quadratic conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "font_test_util.h"
#include "test_util.h"

namespace {

using httest::RunCommand;

const char* kNotoCJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* kFreeSans = "/usr/share/fonts/opentype/freefont/FreeSans.otf";

std::string Check(const std::string& args) {
  return RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                    "/tests/fonts/cff_check.py " + args + " 2>&1");
}

bool HavePIL() {
  int status = 0;
  RunCommand(std::string(httest::Python()) + " -c 'import PIL' 2>/dev/null", &status);
  return status == 0;
}

// Every OpenType-CFF font of the packages the tests name.
std::vector<std::string> Fonts() {
  std::vector<std::string> out;
  const std::filesystem::path urw = "/usr/share/fonts/opentype/urw-base35";
  if (std::filesystem::exists(urw))
    for (const auto& e : std::filesystem::directory_iterator(urw))
      if (e.path().extension() == ".otf") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  if (fonttest::Exists(kFreeSans)) out.push_back(kFreeSans);
  if (fonttest::Exists(kNotoCJK)) out.push_back(std::string(kNotoCJK) + "#0");
  return out;
}

#define REQUIRE_ORACLE()                                                           \
  if (!fonttest::HaveFontTools())                                                  \
    GTEST_SKIP() << "python3-fonttools is not installed (see tools/packages.txt)"; \
  if (Fonts().empty())                                                             \
  GTEST_SKIP() << "fonts-urw-base35 is not installed (see "                        \
                  "tools/packages.txt)"

TEST(CFFOracle, GlyphOrderAndPointsEqualFontTools) {
  REQUIRE_ORACLE();
  for (const std::string& font : Fonts())
    EXPECT_EQ(Check("points '" + font + "' " + HT_HTCLI), "ok\n") << font;
}

TEST(CFFOracle, Type1GlyphsPointsAndWidthsEqualT1Lib) {
  REQUIRE_ORACLE();
  for (const char* name : {"D050000L", "StandardSymbolsPS"}) {
    const std::string path = std::string("/usr/share/fonts/type1/urw-base35/") + name + ".t1";
    if (!fonttest::Exists(path)) GTEST_SKIP() << path << " is not installed";
    EXPECT_EQ(Check("points '" + path + "' " + HT_HTCLI), "ok\n") << name;
  }
}

TEST(CFFOracle, ConvertedFontsPassOTSAndKeepCmapAndAdvances) {
  REQUIRE_ORACLE();
  if (!fonttest::HaveTool("ots-sanitize"))
    GTEST_SKIP() << "opentype-sanitizer is not installed (see tools/packages.txt)";
  const bool pil = HavePIL();
  const std::string dir = httest::TempDir();
  int n = 0;
  for (const std::string& font : Fonts()) {
    SCOPED_TRACE(font);
    const std::string out = dir + "converted" + std::to_string(n++) + ".ttf";
    int status = 0;
    RunCommand(httest::Htcli("font-convert '" + font + "' '" + out + "'") + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Check("tables '" + out + "' '" + font + "'"), "ok\n");
    const std::string ots =
        RunCommand("ots-sanitize '" + out + "' '" + out + ".ots' 2>&1", &status);
    EXPECT_EQ(status, 0) << ots;
    // The CJK face is drawn with Han, kana, Hangul and Latin letters: its converted
    // character map must reach them in FreeType too (Pillow draws through it).
    const bool cjk = font.find("CJK") != std::string::npos;
    if (pil) {
      const std::string text = cjk ? "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8B\xE3\x81\xAA"
                                     "\xE3\x82\xAB\xE3\x83\x8A\xED\x95\x9C\xEA\xB8\x80Hamburg"
                                   : "Hamburgefonstiv";
      EXPECT_EQ(Check("render '" + out + "' '" + font + "' '" + text + "'"), "ok\n");
    }
  }
  // The bare Type 1 programs become TrueType fonts ots accepts too.
  for (const char* name : {"D050000L", "StandardSymbolsPS", "NimbusSans-Regular"}) {
    const std::string path = std::string("/usr/share/fonts/type1/urw-base35/") + name + ".t1";
    if (!fonttest::Exists(path)) continue;
    const std::string out = dir + name + ".ttf";
    int status = 0;
    RunCommand(httest::Htcli("font-convert '" + path + "' '" + out + "'") + " 2>&1", &status);
    ASSERT_EQ(status, 0) << name;
    const std::string ots =
        RunCommand("ots-sanitize '" + out + "' '" + out + ".ots' 2>&1", &status);
    EXPECT_EQ(status, 0) << name << ots;
  }
}

}  // namespace
