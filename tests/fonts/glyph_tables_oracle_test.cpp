// Glyph names, PDF encodings, Unicode tables and predefined CMaps against outside
// sources (see glyph_tables_check.py): fontTools' glyph list and encodings, Python's
// cp1252 and pikepdf's PDFDocEncoding codecs, unicode-data's Scripts.txt and
// DerivedJoiningType.txt, poppler-data's text CMaps read by an independent parser,
// and the binary CMaps of npm pdfjs-dist. Every difference must be one of the listed
// intended ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

namespace {

std::string Check(const std::string& what, const std::string& extra, int* status) {
  return httest::RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                                "/tests/fonts/glyph_tables_check.py " + what + " " + HT_HTCLI +
                                extra + " 2>&1",
                            status);
}

struct OracleCase {
  const char* What;
  const char* MustMention;
};

class GlyphTablesOracle : public testing::TestWithParam<OracleCase> {};

TEST_P(GlyphTablesOracle, DiffersOnlyAsIntended) {
  int status = 0;
  const std::string what = GetParam().What;
  std::string extra;
  if (what == "pdfjs") {
    if (httest::RunCommand("command -v npm >/dev/null && echo yes") != "yes\n")
      GTEST_SKIP() << "npm is not installed (see tools/packages.txt)";
    // pdfjs-dist is installed beside the test program once.
    extra = " " + (std::filesystem::current_path() / "npm_pdfjs").string();
  }
  const std::string out = Check(what, extra, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(GetParam().MustMention), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    All, GlyphTablesOracle,
    testing::Values(OracleCase{"names", "\"Char\" and two hex digits"},
                    OracleCase{"encodings", "unused codes 127 to 160 show a bullet"},
                    OracleCase{"scripts", "checked 65536"},
                    OracleCase{"cmaps", "a not-defined range maps its first code only"},
                    OracleCase{"pdfjs", "checked"}),
    [](const testing::TestParamInfo<OracleCase>& i) { return std::string(i.param.What); });

}  // namespace
