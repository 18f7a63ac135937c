// The web fonts of converted PDF files against outside tools: a file that
// Ghostscript's ps2pdf writes over the URW base fonts (CFF programs); every
// @font-face payload opens as WOFF in python3-fonttools, its cmap holds the
// page's characters, and the sfnt inside passes ots-sanitize after woff2sfnt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "core/encoding/base64.h"
#include "pdf/pdf_document.h"
#include "pdf_test_file.h"
#include "test_util.h"

using namespace ht;

namespace {

bool Have(const char* Tool) {
  return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct TFace {
  std::string Family;
  std::string Woff;
};

std::vector<TFace> Faces(const std::string& CSS) {
  std::vector<TFace> r;
  static const std::regex re(
      "@font-face \\{font-family: '([^']*)';src:url\\('data:font/woff;base64,([^']*)'\\) "
      "format\\('woff'\\);\\}\r\n");
  for (auto it = std::sregex_iterator(CSS.begin(), CSS.end(), re); it != std::sregex_iterator();
       ++it) {
    const TBytes b = Base64DecodeBytes((*it)[2].str());
    r.push_back({(*it)[1].str(), std::string(b.begin(), b.end())});
  }
  return r;
}

}  // namespace

TEST(WebFontsOracle, GhostscriptCFFFontsBecomeSoundWOFF) {
  if (!Have("ps2pdf") || !Have("ots-sanitize") || !Have("woff2sfnt"))
    GTEST_SKIP() << "ghostscript, ots-sanitize or woff-tools is not installed";
  if (std::system((std::string(httest::Python()) + " -c 'import fontTools' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  const std::string dir = httest::TempDir();
  httest::TempFile("t.ps",
                   "%!PS\n/NimbusSans-Regular findfont 24 scalefont setfont 72 700 moveto "
                   "(Hello World) show\n/NimbusRoman-Bold findfont 18 scalefont setfont 72 650 "
                   "moveto (Quick fox) show showpage\n");
  int rc = 0;
  httest::RunCommand("cd " + dir + " && ps2pdf t.ps t.pdf 2>&1", &rc);
  ASSERT_EQ(rc, 0);
  TPDFDocument doc;
  doc.LoadFromBytes(httest::ReadFile(dir + "t.pdf"));
  const std::string html = StringToUtf8(doc.AsStyledHTML());
  const auto faces = Faces(StringToUtf8(doc.CSS()));
  ASSERT_EQ(faces.size(), 2u) << html.substr(0, 2000);
  const std::string py = httest::TempFile(
      "cmap.py",
      "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
      "assert f.flavor == 'woff', f.flavor\n"
      "print(''.join(sorted(chr(c) for c in f.getBestCmap() if 32 < c < 127)))\n");
  const char* texts[] = {"HelloWorld", "Quickfox"};
  int found = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    const std::string woff = httest::TempFile("f" + std::to_string(i) + ".woff", faces[i].Woff);
    const std::string chars =
        httest::RunCommand(std::string(httest::Python()) + " " + py + " " + woff + " 2>&1", &rc);
    ASSERT_EQ(rc, 0) << chars;
    // The family's page text is all in its cmap.
    const char* text = faces[i].Family.find("Sans") != std::string::npos ? texts[0] : texts[1];
    for (const char* c = text; *c; ++c)
      EXPECT_NE(chars.find(*c), std::string::npos) << faces[i].Family << " lacks " << *c;
    EXPECT_NE(html.find("font-family:'" + faces[i].Family + "'"), std::string::npos)
        << faces[i].Family;
    const std::string ttf = dir + "f" + std::to_string(i) + ".ttf";
    httest::RunCommand("woff2sfnt " + woff + " > " + ttf, &rc);
    ASSERT_EQ(rc, 0);
    const std::string ots = httest::RunCommand("ots-sanitize " + ttf + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << ots;
    ++found;
  }
  EXPECT_EQ(found, 2);
}

namespace {

// A Type0 font over an embedded TrueType program with Identity-H and no
// ToUnicode (characters are glyph + U+E000), showing CID 5; CIDSet as given.
std::string CIDSetFile(const std::string& Program, const std::string& CIDSet) {
  std::map<int, std::string> objects;
  objects[1] = "<</Type /Catalog /Pages 2 0 R>>";
  objects[2] = "<</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]>>";
  objects[3] = "<</Type /Page /Parent 2 0 R /Contents 4 0 R /Resources <</Font <</F1 5 0 R>>>>>>";
  objects[4] = pdftest::Stream("", "BT /F1 12 Tf 72 700 Td <0005> Tj ET");
  objects[5] = "<</Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Sub /Encoding /Identity-H "
               "/DescendantFonts [6 0 R]>>";
  objects[6] = "<</Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Sub /CIDSystemInfo "
               "<</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor 7 0 R "
               "/DW 500>>";
  objects[7] = "<</Type /FontDescriptor /FontName /ABCDEF+Sub /Flags 4 /Ascent 800 /Descent -200 "
               "/FontFile2 8 0 R" +
               std::string(CIDSet.empty() ? "" : " /CIDSet 9 0 R") + ">>";
  objects[8] = pdftest::Stream("", Program);
  if (!CIDSet.empty()) objects[9] = pdftest::Stream("", CIDSet);
  return pdftest::Build(objects).Bytes;
}

// Character -> glyph index of the WOFF's cmap, by fonttools.
std::map<int, int> CmapOf(const std::string& Woff) {
  const std::string path = httest::TempFile("cid.woff", Woff);
  const std::string py = httest::TempFile(
      "cid.py",
      "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
      "order = f.getGlyphOrder()\n"
      "for c, g in sorted(f.getBestCmap().items()): print(c, order.index(g))\n");
  std::istringstream in(httest::RunCommand(std::string(httest::Python()) + " " + py + " " + path));
  std::map<int, int> r;
  int c = 0, g = 0;
  while (in >> c >> g) r[c] = g;
  return r;
}

}  // namespace

TEST(WebFontsOracle, CIDSetLimitsTheCharactersOfATrueTypeType0Font) {
  if (std::system((std::string(httest::Python()) + " -c 'import fontTools' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  const std::string program =
      httest::ReadFile(std::string(HT_TEST_DATA) + "/../../../fuzz/seeds/font_sfnt/dejavu_subset.ttf");
  ASSERT_FALSE(program.empty());
  for (const bool withSet : {true, false}) {
    TPDFDocument doc;
    // One byte: only CID 3 is in the set.
    doc.LoadFromBytes(CIDSetFile(program, withSet ? std::string("\x10", 1) : std::string()));
    doc.AsStyledHTML();
    const auto faces = Faces(StringToUtf8(doc.CSS()));
    ASSERT_EQ(faces.size(), 1u) << withSet;
    const std::map<int, int> cmap = CmapOf(faces[0].Woff);
    auto glyphOf = [&](int c) {
      auto it = cmap.find(c);
      return it == cmap.end() ? -1 : it->second;
    };
    if (withSet) {
      EXPECT_EQ(glyphOf(0xE003), 3);
      EXPECT_EQ(glyphOf(0xE005), 5);
      for (int c : {0xE001, 0xE002, 0xE004, 0xE006, 0xE007})
        EXPECT_EQ(glyphOf(c), -1) << std::hex << c;
      // Codes beyond the set's byte count as used.
      EXPECT_EQ(glyphOf(0xE008), 8);
    } else {
      for (int g = 1; g < 11; ++g) EXPECT_EQ(glyphOf(0xE000 + g), g) << g;
    }
  }
}
