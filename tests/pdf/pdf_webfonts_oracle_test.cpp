// The web fonts of converted PDF files against outside tools: a file that
// Ghostscript's ps2pdf writes over the URW base fonts (CFF programs); every
// @font-face payload opens as WOFF in python3-fonttools, its cmap holds the
// page's characters, and the sfnt inside passes ots-sanitize after woff2sfnt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "core/encoding/base64.h"
#include "core/html/html_node.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_maker_fixtures.h"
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
  // Found by hand: std::regex recurses a level a character and overflows the stack
  // on a whole font's Base64 text.
  std::vector<TFace> r;
  const std::string head = "@font-face {font-family: '", mid = "';src:url('data:font/woff;base64,",
                    tail = "') format('woff');}\r\n";
  for (size_t at = CSS.find(head); at != std::string::npos; at = CSS.find(head, at + 1)) {
    const size_t name = at + head.size();
    const size_t m = CSS.find(mid, name);
    if (m == std::string::npos) break;
    const size_t data = m + mid.size();
    const size_t end = CSS.find(tail, data);
    if (end == std::string::npos) break;
    const TBytes b = Base64DecodeBytes(CSS.substr(data, end - data));
    r.push_back({CSS.substr(name, m - name), std::string(b.begin(), b.end())});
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

namespace {

// The characters of the text elements of each font family of our page SVG.
std::map<std::string, std::u32string> TextByFamily(const std::string& HTML, const std::string& CSS) {
  std::map<std::string, std::string> family;  // class -> family
  static const std::regex cls("\\.(f[0-9]+)\\{[^}]*font-family:'([^']*)'");
  for (auto it = std::sregex_iterator(CSS.begin(), CSS.end(), cls); it != std::sregex_iterator();
       ++it)
    family[(*it)[1].str()] = (*it)[2].str();
  std::map<std::string, std::u32string> r;
  static const std::regex text("<text class=\"(f[0-9]+)\"[^>]*>([^<]*)</text>");
  for (auto it = std::sregex_iterator(HTML.begin(), HTML.end(), text); it != std::sregex_iterator();
       ++it) {
    std::string s = (*it)[2].str();
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
      for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
        s.replace(at, from.size(), to);
    std::u32string& chars = r[family[(*it)[1].str()]];
    for (size_t i = 0; i < s.size();) {
      const uint8_t b = uint8_t(s[i]);
      const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = n == 1 ? b : b & (0x7F >> n);
      for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) c = c << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
      chars += c;
      i += size_t(n);
    }
  }
  return r;
}

}  // namespace

// Fonts of XeLaTeX (CID-keyed CFF, CID TrueType), Ghostscript (CFF), LibreOffice
// (simple TrueType subsets whose programs map codes through a (1,0) subtable) and
// our exporter (CID TrueType): each payload opens as WOFF, its sfnt passes
// ots-sanitize, every character of its family's text is in its cmap, and a space
// in the cmap is a glyph without outline (LibreOffice's spaces drew an 'm').
TEST(WebFontsOracle, FontsOfEachMakerBecomeSoundWOFF) {
  if (!Have("ots-sanitize") || !Have("woff2sfnt"))
    GTEST_SKIP() << "ots-sanitize or woff-tools is not installed";
  if (std::system((std::string(httest::Python()) + " -c 'import fontTools' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  const auto& files = pdftest::MakerFixtures();
  EXPECT_EQ(files.size(), 4u) << "a maker is missing (texlive-xetex, ghostscript, libreoffice)";
  const std::string py = httest::TempFile(
      "faces.py",
      "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
      "assert f.flavor == 'woff', f.flavor\ncmap = f.getBestCmap()\n"
      "g = f['glyf'][cmap[32]] if 32 in cmap else None\n"
      "print('space-outline' if g is not None and g.numberOfContours != 0 else 'space-ok')\n"
      "print(' '.join(str(c) for c in sorted(cmap)))\n");
  for (const auto& file : files) {
    SCOPED_TRACE(file.Maker);
    TPDFDocument doc;
    doc.LoadFromBytes(httest::ReadFile(file.Path));
    const std::string html = StringToUtf8(doc.AsStyledHTML());
    const std::string css = StringToUtf8(doc.CSS());
    const auto faces = Faces(css);
    const auto text = TextByFamily(html, css);
    EXPECT_GE(faces.size(), 3u);
    for (size_t i = 0; i < faces.size(); ++i) {
      SCOPED_TRACE(faces[i].Family);
      const std::string woff =
          httest::TempFile(file.Maker + std::to_string(i) + ".woff", faces[i].Woff);
      int rc = 0;
      std::istringstream out(
          httest::RunCommand(std::string(httest::Python()) + " " + py + " " + woff + " 2>&1", &rc));
      ASSERT_EQ(rc, 0) << out.str();
      std::string space;
      out >> space;
      EXPECT_EQ(space, "space-ok");
      std::set<uint32_t> cmap;
      for (uint32_t c = 0; out >> c;) cmap.insert(c);
      auto it = text.find(faces[i].Family);
      ASSERT_NE(it, text.end()) << "no text in the family";
      for (char32_t c : it->second) {
        // Spaces are blank whatever font draws them; U+200B ends a run. A ligature
        // glyph whose ToUnicode text is several characters (XeLaTeX's ffi is
        // U+FB00 U+0069) gets no character, as the rebuild gives ligatures none:
        // the browser draws such text from another font.
        if (c == 0x20 || c == 0xA0 || c == 0x200B || (c >= 0xFB00 && c <= 0xFB06)) continue;
        EXPECT_TRUE(cmap.count(uint32_t(c))) << "U+" << std::hex << uint32_t(c) << " not in the cmap";
      }
      const std::string ttf = woff + ".ttf";
      httest::RunCommand("woff2sfnt " + woff + " > " + ttf, &rc);
      ASSERT_EQ(rc, 0);
      const std::string ots = httest::RunCommand("ots-sanitize " + ttf + " 2>&1", &rc);
      EXPECT_EQ(rc, 0) << ots;
    }
  }
}

namespace {

// A page of two fonts over one embedded TrueType program (object 8): a Type0
// font (Identity-H, glyph = CID) and a simple TrueType font, both with a ToUnicode
// map sending their code of 'A' (glyph 2; code 65 of the simple font) to a tab.
std::string TabFile(const std::string& Program, bool SecondType0) {
  std::map<int, std::string> objects;
  objects[1] = "<</Type /Catalog /Pages 2 0 R>>";
  objects[2] = "<</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792]>>";
  objects[3] = "<</Type /Page /Parent 2 0 R /Contents 4 0 R /Resources <</Font <</F1 5 0 R "
               "/F2 10 0 R>>>>>>";
  objects[4] = pdftest::Stream("", SecondType0
                                       ? "BT /F1 12 Tf 72 700 Td <00020001> Tj /F2 12 Tf 0 -20 Td "
                                         "<00020001> Tj ET"
                                       : "BT /F1 12 Tf 72 700 Td <00020001> Tj /F2 12 Tf 0 -20 Td "
                                         "(A1) Tj ET");
  objects[5] = "<</Type /Font /Subtype /Type0 /BaseFont /AAAAAA+One /Encoding /Identity-H "
               "/DescendantFonts [6 0 R] /ToUnicode 9 0 R>>";
  objects[6] = "<</Type /Font /Subtype /CIDFontType2 /BaseFont /AAAAAA+One /CIDSystemInfo "
               "<</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor 7 0 R "
               "/DW 500>>";
  objects[7] = "<</Type /FontDescriptor /FontName /AAAAAA+One /Flags 4 /Ascent 800 /Descent -200 "
               "/FontFile2 8 0 R>>";
  objects[8] = pdftest::Stream("", Program);
  objects[9] = pdftest::Stream(
      "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
          "<0000> <FFFF> endcodespacerange 2 beginbfchar <0002> <0009> <0001> <0031> endbfchar "
          "endcmap CMapName currentdict /CMap defineresource pop end end");
  if (SecondType0) {
    objects[10] = "<</Type /Font /Subtype /Type0 /BaseFont /BBBBBB+Two /Encoding /Identity-H "
                  "/DescendantFonts [11 0 R] /ToUnicode 9 0 R>>";
    objects[11] = "<</Type /Font /Subtype /CIDFontType2 /BaseFont /BBBBBB+Two /CIDSystemInfo "
                  "<</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor 12 0 R "
                  "/DW 500>>";
    objects[12] = "<</Type /FontDescriptor /FontName /BBBBBB+Two /Flags 4 /Ascent 800 "
                  "/Descent -200 /FontFile2 8 0 R>>";
  } else {
    objects[10] = "<</Type /Font /Subtype /TrueType /BaseFont /BBBBBB+Two /FirstChar 49 "
                  "/LastChar 65 /Widths [" + [] {
                    std::string w;
                    for (int i = 0; i < 17; ++i) w += "500 ";
                    return w;
                  }() +
                  "] /FontDescriptor 12 0 R /ToUnicode 13 0 R>>";
    objects[12] = "<</Type /FontDescriptor /FontName /BBBBBB+Two /Flags 32 /Ascent 800 "
                  "/Descent -200 /FontFile2 8 0 R>>";
    objects[13] = pdftest::Stream(
        "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
            "<00> <FF> endcodespacerange 2 beginbfchar <41> <0009> <31> <0031> endbfchar "
            "endcmap CMapName currentdict /CMap defineresource pop end end");
  }
  return pdftest::Build(objects).Bytes;
}

}  // namespace

// A tab character becomes U+2005 in the map of a Type0 font only; two fonts over
// one program give two rules, each with its own map.
TEST(WebFontsOracle, TabIsU2005ForType0OnlyAndTwoFontsOnOneProgramGiveTwoRules) {
  if (std::system((std::string(httest::Python()) + " -c 'import fontTools' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  const std::string program = httest::ReadFile(std::string(HT_TEST_DATA) +
                                               "/../../../fuzz/seeds/font_sfnt/dejavu_subset.ttf");
  ASSERT_FALSE(program.empty());
  for (const bool bothType0 : {true, false}) {
    SCOPED_TRACE(bothType0 ? "two Type0 fonts" : "Type0 and TrueType");
    TPDFDocument doc;
    doc.LoadFromBytes(TabFile(program, bothType0));
    doc.AsStyledHTML();
    const auto faces = Faces(StringToUtf8(doc.CSS()));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NE(faces[0].Family, faces[1].Family);
    for (const TFace& face : faces) {
      SCOPED_TRACE(face.Family);
      const std::map<int, int> cmap = CmapOf(face.Woff);
      const bool type0 = bothType0 || face.Family.find("One") != std::string::npos;
      // 'A' (glyph 2 of the program) is reached from U+2005 or from the tab.
      auto it = cmap.find(type0 ? 0x2005 : 9);
      EXPECT_NE(it, cmap.end());
      EXPECT_EQ(cmap.count(type0 ? 9 : 0x2005), 0u);
      EXPECT_EQ(cmap.count('1'), 1u);
    }
  }
}

// A pdfTeX page full of ligatures: each face passes ots-sanitize, and HarfBuzz shapes
// the letters the page text carries back into the ligature glyphs pdfTeX drew ("ffi"
// of "official" is one glyph), none of them missing.
TEST(WebFontsOracle, PdfTeXLigaturesShapeToTheirGlyphs) {
  if (!Have("ots-sanitize") || !Have("woff2sfnt") || !Have("hb-shape"))
    GTEST_SKIP() << "ots-sanitize, woff-tools or hb-shape (libharfbuzz-bin) is not installed";
  std::string pdf;
  for (const auto& f : pdftest::LigatureFixtures())
    if (f.Maker == "pdftex") pdf = f.Path;
  if (pdf.empty()) GTEST_SKIP() << "pdflatex (texlive) is not installed";
  TPDFDocument doc;
  doc.LoadFromBytes(httest::ReadFile(pdf));
  doc.AsStyledHTML();
  const auto faces = Faces(StringToUtf8(doc.CSS()));
  ASSERT_GE(faces.size(), 4u);
  // Glyphs of each word in the roman face: o-ffi-c-i-a-l, fl-u-ff-y, e-ffi-c-i-e-n-t,
  // w-a-ffl-e-s, s-t-a-ff, fi-r-s-t.
  const std::map<std::string, int> words = {{"official", 6}, {"fluffy", 4}, {"efficient", 7},
                                            {"waffles", 5},  {"staff", 4},  {"first", 4}};
  int roman = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    SCOPED_TRACE(faces[i].Family);
    const std::string base = httest::TempDir() + "lig" + std::to_string(i);
    const std::string woff = httest::TempFile("lig" + std::to_string(i) + ".woff", faces[i].Woff);
    int rc = 0;
    httest::RunCommand("woff2sfnt " + woff + " > " + base + ".ttf", &rc);
    ASSERT_EQ(rc, 0);
    const std::string ots = httest::RunCommand("ots-sanitize " + base + ".ttf 2>&1", &rc);
    EXPECT_EQ(rc, 0) << ots;
    if (faces[i].Family.find("+CMR10") == std::string::npos) continue;
    ++roman;
    for (const auto& [word, glyphs] : words) {
      const std::string shaped = httest::RunCommand(
          "hb-shape --no-positions --no-clusters --no-glyph-names " + base + ".ttf " + word, &rc);
      ASSERT_EQ(rc, 0) << shaped;
      // "[g|g|...]"
      std::vector<int> ids;
      std::istringstream in(shaped.substr(shaped.find('[') + 1));
      for (std::string g; std::getline(in, g, '|');) ids.push_back(std::atoi(g.c_str()));
      EXPECT_EQ(int(ids.size()), glyphs) << word << " " << shaped;
      for (int g : ids) EXPECT_NE(g, 0) << word << " " << shaped;
    }
  }
  EXPECT_EQ(roman, 1);
}

// A pdfTeX article of a dozen Type 1 fonts over three pages, their programs parsed
// ahead of the pages on threads and the faces rebuilt on threads: the style sheet holds
// the same faces in the same order as a conversion one page after the other, where each
// program is parsed when its font is first met; every face passes ots-sanitize, and the
// words of the HTML's text are pdftotext's.
TEST(WebFontsOracle, PdfTeXArticleFacesMatchAConversionPageByPage) {
  if (!Have("pdflatex") || !Have("pdftotext") || !Have("ots-sanitize") || !Have("woff2sfnt"))
    GTEST_SKIP() << "pdflatex, pdftotext, ots-sanitize or woff-tools is not installed";
  const std::string dir = httest::TempDir() + "article/";
  std::filesystem::create_directories(dir);
  int rc = 0;
  httest::RunCommand("cp " HT_TEST_DATA "/fonts_article.tex '" + dir + "' && cd '" + dir +
                         "' && HOME='" + dir + "home' TEXMFVAR='" + dir +
                         "home/texmf-var' pdflatex -interaction=nonstopmode -halt-on-error "
                         "fonts_article.tex >/dev/null 2>&1",
                     &rc);
  ASSERT_EQ(rc, 0);
  const std::string pdf = dir + "fonts_article.pdf";
  TPDFDocument whole;
  whole.LoadFromBytes(httest::ReadFile(pdf));
  const std::string html = StringToUtf8(whole.AsStyledHTML());
  TPDFDocument paged;
  paged.LoadFromBytes(httest::ReadFile(pdf));
  for (int32_t i = 0; i < paged.PageCount(); ++i) paged.GetPage(i)->AsHTML();
  paged.BuildCSS();
  const auto faces = Faces(StringToUtf8(whole.CSS()));
  const auto pagedFaces = Faces(StringToUtf8(paged.CSS()));
  ASSERT_GE(faces.size(), 12u);
  ASSERT_EQ(faces.size(), pagedFaces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    SCOPED_TRACE(faces[i].Family);
    EXPECT_EQ(faces[i].Family, pagedFaces[i].Family);
    // The same tables; only the head's dates may differ.
    EXPECT_EQ(faces[i].Woff.size(), pagedFaces[i].Woff.size());
    const std::string base = dir + "face" + std::to_string(i);
    const std::string woff = httest::TempFile("article/face" + std::to_string(i) + ".woff",
                                              faces[i].Woff);
    httest::RunCommand("woff2sfnt " + woff + " > " + base + ".ttf", &rc);
    ASSERT_EQ(rc, 0);
    const std::string ots = httest::RunCommand("ots-sanitize " + base + ".ttf 2>&1", &rc);
    EXPECT_EQ(rc, 0) << ots;
  }
  THtmlNode root;
  root.Parse(Utf8ToString(html.substr(html.find("</style>"))));
  // The characters in order, spaces left out: runs of text stand apart on the page by
  // their places, where pdftotext puts spaces, and it spells the ligatures out.
  auto letters = [](std::string Text) {
    static const std::pair<std::string, std::string> kSpelt[] = {
        {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"},
        {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}, {"\xE2\x80\x8B", ""}};
    for (const auto& [from, to] : kSpelt)
      for (size_t at = Text.find(from); at != std::string::npos; at = Text.find(from, at))
        Text.replace(at, from.size(), to);
    std::vector<std::string> r;
    for (char c : Text)
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') r.emplace_back(1, c);
    return r;
  };
  const std::vector<std::string> ours = letters(StringToUtf8(root.TextContent()));
  const std::vector<std::string> theirs =
      letters(httest::RunCommand("pdftotext -raw '" + pdf + "' - 2>/dev/null"));
  EXPECT_GE(double(httest::CommonWords(ours, theirs)), 0.97 * double(theirs.size()))
      << StringToUtf8(root.TextContent());
}

// pdfTeX writes the blackboard letters of \mathbb (MSBM10) with a ToUnicode map that gives
// one character several codes, so the font's encoding comes from that map and names no
// glyphs: the letters drawn still reach their glyphs, whose outlines (bounds within two
// units) are those fontTools' t1Lib reads from the installed program, and the face passes
// ots-sanitize.
TEST(WebFontsOracle, PdfTeXBlackboardLettersAreDrawn) {
  if (!Have("pdflatex") || !Have("kpsewhich") || !Have("ots-sanitize") || !Have("woff2sfnt"))
    GTEST_SKIP() << "pdflatex, ots-sanitize or woff-tools is not installed";
  if (std::system((std::string(httest::Python()) + " -c 'import fontTools' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "python3-fonttools is not installed";
  const std::string dir = httest::TempDir() + "mathbb/";
  std::filesystem::create_directories(dir);
  httest::TempFile("mathbb/bb.tex",
                   "\\documentclass{article}\\usepackage{amssymb}\\begin{document}\n"
                   "$x\\in\\mathbb{R}$, $\\mathbb{N}\\subset\\mathbb{Z}\\subset\\mathbb{Q}$\n"
                   "\\end{document}\n");
  int rc = 0;
  httest::RunCommand("cd '" + dir + "' && HOME='" + dir + "home' TEXMFVAR='" + dir +
                         "home/texmf-var' pdflatex -interaction=nonstopmode -halt-on-error bb.tex "
                         ">/dev/null 2>&1",
                     &rc);
  ASSERT_EQ(rc, 0);
  TPDFDocument doc;
  doc.LoadFromBytes(httest::ReadFile(dir + "bb.pdf"));
  doc.AsStyledHTML();
  const std::string program = httest::RunCommand("kpsewhich msbm10.pfb");
  ASSERT_FALSE(program.empty());
  const std::string py = httest::TempFile(
      "mathbb/check.py",
      "import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools import t1Lib\n"
      "from fontTools.pens.boundsPen import BoundsPen\n"
      "f = TTFont(sys.argv[1])\nt1 = t1Lib.T1Font(sys.argv[2])\nt1.parse()\n"
      "gs = t1.getGlyphSet()\nglyf = f['glyf']\nout = []\n"
      "for code, name in sorted(f.getBestCmap().items()):\n"
      "  g = glyf[name]\n  p = BoundsPen(gs)\n  gs[name].draw(p)\n"
      "  ours = (g.xMin, g.yMin, g.xMax, g.yMax) if g.numberOfContours else None\n"
      "  same = ours is not None and all(abs(a - b) <= 2 for a, b in zip(ours, p.bounds))\n"
      "  out.append('%s %s' % (name, 'ok' if same else 'differs %s %s' % (ours, p.bounds)))\n"
      "print(' '.join(out))\n");
  bool found = false;
  for (const TFace& face : Faces(StringToUtf8(doc.CSS()))) {
    if (face.Family.find("+MSBM10") == std::string::npos) continue;
    found = true;
    const std::string woff = httest::TempFile("mathbb/msbm.woff", face.Woff);
    EXPECT_EQ(httest::RunCommand(std::string(httest::Python()) + " " + py + " " + woff + " '" +
                                 program.substr(0, program.find('\n')) + "' 2>&1"),
              "N ok Q ok R ok Z ok\n");
    httest::RunCommand("woff2sfnt " + woff + " > " + dir + "msbm.ttf", &rc);
    ASSERT_EQ(rc, 0);
    const std::string ots = httest::RunCommand("ots-sanitize " + dir + "msbm.ttf 2>&1", &rc);
    EXPECT_EQ(rc, 0) << ots;
  }
  EXPECT_TRUE(found) << "no MSBM10 face";
}
