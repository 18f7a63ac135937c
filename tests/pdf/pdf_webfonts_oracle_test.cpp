// The web fonts of converted PDF files against outside tools: a file that
// Ghostscript's ps2pdf writes over the URW base fonts (CFF programs); every
// @font-face payload opens as WOFF in python3-fonttools, its cmap holds the
// page's characters, and the sfnt inside passes ots-sanitize after woff2sfnt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "core/encoding/base64.h"
#include "pdf/pdf_document.h"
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
