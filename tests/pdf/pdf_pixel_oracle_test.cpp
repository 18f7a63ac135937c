// Our HTML of PDF pages shown in headless Chromium against pdftoppm's picture of
// the same pages at 96 dpi, compared by ImageMagick (`compare -metric AE -fuzz
// 15%`): text pages of XeLaTeX, Ghostscript, LibreOffice and our exporter and pages
// of images (an img2pdf photo; Flate, JPEG, CMYK JPEG, masked and inline images)
// differ on under 3 % of their pixels. On text pages, once both pictures are
// blurred by a pixel, under 35 % of the inked pixels differ (0.1-0.2 when the
// glyphs are right; spaces drawn as letters gave 0.6, a share of the whole page
// of 1.6 %). Shading pages have a budget each: every
// shading is drawn as a two-stop linear gradient across the painted shape's box,
// so a shading whose colours or direction that gradient cannot follow differs by
// as much as its page says.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/io/zip.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf_images_test_util.h"
#include "pdf_maker_fixtures.h"
#include "test_util.h"

using namespace ht;
using namespace pdftest;

namespace {

bool HaveOracle() {
  return HaveTool("chromium") && HaveTool("pdftoppm") && HaveTool("compare") &&
         HaveTool("convert") &&
         std::system((std::string(httest::Python()) + " -c 'import PIL' 2>/dev/null").c_str()) == 0;
}

struct TPageOff {
  double Page = 1;  // share of the page's pixels that differ
  double Ink = 1;   // share of the inked pixels that differ after a blur
};

// The shares of differing pixels of each page of a file, by page index.
std::map<int, TPageOff> PagesOff(const std::string& Pdf, const std::string& Name) {
  TPDFDocument doc;
  doc.LoadFromBytes(httest::ReadFile(Pdf));
  const std::string html = httest::TempFile(Name + ".html", httest::U8(doc.AsStyledHTML()));
  const std::string dir = httest::TempDir() + Name + "-px";
  std::filesystem::create_directories(dir);
  std::string pages;
  for (int i = 0; i < doc.PageCount(); ++i) pages += " " + std::to_string(i);
  int status = 0;
  const std::string out = httest::RunCommand(std::string(httest::Python()) + " " HT_TEST_DATA
                                             "/pdf_page_pixels.py '" + html + "' '" + Pdf +
                                             "' '" + dir + "'" + pages + " 2>&1",
                                             &status);
  std::map<int, TPageOff> r;
  std::istringstream in(out);
  int page = 0;
  TPageOff off;
  while (in >> page >> off.Page >> off.Ink) r[page] = off;
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(int(r.size()), doc.PageCount()) << out;
  return r;
}

std::string Deflate(const std::string& S) {
  TBytes out;
  THtZIP::ZCompress(TBytes(S.begin(), S.end()), out);
  return std::string(out.begin(), out.end());
}

// A CMYK JPEG as Photoshop and ImageMagick write it (Adobe marker, inverted
// samples): yellow to cyan across. Its image dictionary carries the Decode array
// [1 0 1 0 1 0 1 0] that writers give such JPEGs, which the other readers need to
// show it the right way (we invert every four-channel JPEG).
std::string CMYKJPEG() {
  const std::string path = httest::TempDir() + "cmyk.jpg";
  int status = 0;
  httest::RunCommand("convert -size 96x64 gradient:cyan-yellow -rotate 90 -resize 96x64! "
                     "-colorspace CMYK -quality 95 '" + path + "' 2>&1",
                     &status);
  return status == 0 ? httest::ReadFile(path) : std::string();
}

// A Letter page of images: Flate RGB, gray and Indexed samples, a JPEG, a CMYK
// JPEG, a red stencil mask, an image with a soft mask over a rectangle and an
// inline image.
std::string ImagePage() {
  std::string rgb, gray, index, smask, stencil;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      rgb += {char(x * 4), char(y * 5), char(255 - x * 3)};
      gray += char((x + y) * 2);
      index += char(x / 16);
      smask += char(x * 4);
    }
  for (int y = 0; y < 8; ++y) stencil += y < 4 ? std::string("\xff\x00", 2) : std::string("\x0f\xf0", 2);
  const std::string jpeg =
      MakeJPEG(64, 48, [](int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x40; });
  std::map<int, std::string> objects;
  const std::string head = "/Type /XObject /Subtype /Image /Width 64 /Height 48 /BitsPerComponent 8 ";
  objects[10] = Stream(head + "/ColorSpace /DeviceRGB /Filter /FlateDecode", Deflate(rgb));
  objects[11] = Stream(head + "/ColorSpace /DeviceGray /Filter /FlateDecode", Deflate(gray));
  objects[12] = Stream(head + "/ColorSpace [/Indexed /DeviceRGB 3 <ff0000 00a000 0000ff e0e020>] "
                              "/Filter /FlateDecode",
                       Deflate(index));
  objects[13] = Stream(head + "/ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg);
  objects[14] = Stream("/Type /XObject /Subtype /Image /Width 16 /Height 8 /ImageMask true",
                       stencil);
  objects[15] = Stream(head + "/ColorSpace /DeviceRGB /Filter /FlateDecode /SMask 16 0 R",
                       Deflate(rgb));
  objects[16] = Stream(head + "/ColorSpace /DeviceGray /Filter /FlateDecode", Deflate(smask));
  std::string content =
      "q 192 0 0 144 40 600 cm /Im10 Do Q q 192 0 0 144 260 600 cm /Im11 Do Q "
      "q 192 0 0 144 40 420 cm /Im12 Do Q q 192 0 0 144 260 420 cm /Im13 Do Q "
      "q 1 0 0 rg 192 0 0 96 40 280 cm /Im14 Do Q "
      "q 0 0.5 0 rg 260 240 192 144 re f 192 0 0 144 260 240 cm /Im15 Do Q "
      "q 96 0 0 96 40 120 cm BI /W 16 /H 16 /CS /G /BPC 8 ID\n";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) content += char(x * 8 + y * 7);
  content += "\nEI Q ";
  std::string xobjects = "/Im10 10 0 R /Im11 11 0 R /Im12 12 0 R /Im13 13 0 R /Im14 14 0 R "
                         "/Im15 15 0 R";
  const std::string cmyk = CMYKJPEG();
  if (!cmyk.empty()) {
    objects[17] = Stream("/Type /XObject /Subtype /Image /Width 96 /Height 64 /BitsPerComponent 8 "
                         "/ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0] /Filter /DCTDecode",
                         cmyk);
    content += "q 192 0 0 128 260 60 cm /Im17 Do Q";
    xobjects += " /Im17 17 0 R";
  }
  return PagesFile({"/MediaBox [0 0 612 792] /Contents 9 0 R /Resources <</XObject <<" +
                    xobjects + ">>>>"},
                   [&] {
                     objects[9] = Stream("", content);
                     return objects;
                   }());
}

struct PixelOracle : CodecFixture {
  void SetUp() override {
    CodecFixture::SetUp();
    if (!HaveOracle())
      GTEST_SKIP() << "chromium, pdftoppm, ImageMagick or python3-pil is not installed";
  }
};

}  // namespace

TEST_F(PixelOracle, TextPagesOfEachMakerMatchPdftoppm) {
  const auto& files = MakerFixtures();
  EXPECT_EQ(files.size(), 4u) << "a maker is missing (texlive-xetex, ghostscript, libreoffice)";
  for (const auto& f : files) {
    SCOPED_TRACE(f.Maker);
    for (const auto& [page, off] : PagesOff(f.Path, f.Maker)) {
      EXPECT_LT(off.Page, 0.03) << "page " << page;
      EXPECT_LT(off.Ink, 0.35) << "page " << page;
      std::printf("%-12s page %d: %.4f of the page, %.4f of the ink\n", f.Maker.c_str(), page,
                  off.Page, off.Ink);
    }
  }
}

namespace {

// The letters of the text elements of our HTML (the spans of ligatures opened),
// entities decoded, white space and zero width spaces left out.
std::string TextLetters(const std::string& Html) {
  // Found by hand: std::regex recurses a level a character.
  std::string r;
  for (size_t at = Html.find("<text "); at != std::string::npos; at = Html.find("<text ", at + 1)) {
    const size_t open = Html.find('>', at), close = Html.find("</text>", at);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    std::string t = Html.substr(open + 1, close - open - 1);
    for (const std::string tag : {"<tspan class=\"lg\">", "</tspan>", "\xE2\x80\x8B"})
      for (size_t p = t.find(tag); p != std::string::npos; p = t.find(tag, p)) t.erase(p, tag.size());
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&quot;", "\""},
                                   {"&#39;", "'"},
                                   {"&amp;", "&"}})
      for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
        t.replace(at, from.size(), to);
    r += t;
  }
  std::erase_if(r, [](char c) { return std::isspace(uint8_t(c)); });
  return r;
}

}  // namespace

// Ligature glyphs of pdfTeX (Type 1) and XeLaTeX (TrueType) pages: the text elements
// carry the letters ("fi"), the web font turns them back into the ligature glyph, and
// letters pdfTeX drew one by one ("shelf{}ful") stay apart.
// Without the substitution the letters were drawn one by one and the rest of each
// line drifted: over a third of the inked pixels differed (0.36 and 0.45, against
// 0.08 and 0.15 now).
TEST_F(PixelOracle, LigaturesKeepTheirGlyphsAndTheirLetters) {
  const auto& files = LigatureFixtures();
  if (files.empty()) GTEST_SKIP() << "pdflatex and xelatex (texlive) are not installed";
  for (const auto& f : files) {
    SCOPED_TRACE(f.Maker);
    for (const auto& [page, off] : PagesOff(f.Path, "ligatures-" + f.Maker)) {
      EXPECT_LT(off.Page, 0.03) << "page " << page;
      EXPECT_LT(off.Ink, 0.25) << "page " << page;
      std::printf("%-16s page %d: %.4f of the page, %.4f of the ink\n", f.Maker.c_str(), page,
                  off.Page, off.Ink);
    }
    // The text layer holds what pdftotext reads: letters, not ligature characters.
    TPDFDocument doc;
    doc.LoadFromBytes(httest::ReadFile(f.Path));
    const std::string ours = TextLetters(httest::U8(doc.AsStyledHTML()));
    int status = 0;
    std::string theirs =
        httest::RunCommand("pdftotext -raw -enc UTF-8 '" + f.Path + "' - 2>&1", &status);
    ASSERT_EQ(status, 0) << theirs;
    std::erase_if(theirs, [](char c) { return std::isspace(uint8_t(c)); });
    EXPECT_EQ(ours, theirs);
    EXPECT_NE(ours.find("Thefirstofficialstaffofthefluffyoffshoot"), std::string::npos) << ours;
  }
}

TEST_F(PixelOracle, ImagePagesMatchPdftoppm) {
  const std::string page = httest::TempFile("images.pdf", ImagePage());
  for (const auto& [n, off] : PagesOff(page, "images")) {
    EXPECT_LT(off.Page, 0.03) << "page " << n;
    std::printf("images page %d: %.4f of the page\n", n, off.Page);
  }
  // A photo album page as img2pdf writes it (the JPEG passed through).
  if (!HaveTool("img2pdf")) return;
  const std::string dir = httest::TempDir();
  int status = 0;
  httest::RunCommand("convert -size 800x600 gradient:'#a03020-#3060a0' -swirl 90 -quality 85 '" +
                     dir + "photo.jpg' && img2pdf '" + dir + "photo.jpg' -o '" + dir +
                     "album.pdf' 2>&1",
                     &status);
  ASSERT_EQ(status, 0);
  for (const auto& [n, off] : PagesOff(dir + "album.pdf", "album")) {
    EXPECT_LT(off.Page, 0.03) << "album page " << n;
    std::printf("album page %d: %.4f of the page\n", n, off.Page);
  }
}

namespace {

struct TShadingPage {
  const char* Name;
  std::string Content;
  std::string Resources;
  double Budget;  // share of the page's pixels allowed to differ
};

}  // namespace

TEST_F(PixelOracle, ShadingPagesStayWithinTheirBudgets) {
  const std::string redBlue = "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1";
  auto axial = [&](const std::string& Coords) -> std::string {
    return "<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + Coords + "] /Function <<" +
           redBlue + ">> /Extend [true true]>>";
  };
  const std::vector<TShadingPage> pages = {
      // Left to right across the clip: the gradient is the shading.
      {"axial across the clip", "q 100 300 400 300 re W n /Sh1 sh Q",
       "/Shading <</Sh1 " + axial("100 0 500 0") + ">>", 0.03},
      // A shading pattern filling a path, the same way across it.
      {"shading pattern", "/Pattern cs /P1 scn 100 300 400 300 re f",
       "/Pattern <</P1 <</PatternType 2 /Shading " + axial("100 0 500 0") + ">>>>", 0.03},
      // Bottom to top: the gradient runs from the top down (its y2 is 1 for any
      // positive fourth number), so the box is painted upside down.
      {"axial bottom to top", "q 100 300 400 300 re W n /Sh1 sh Q",
       "/Shading <</Sh1 " + axial("0 300 0 600") + ">>", 0.30},
      // Three stitched functions red - green - blue: the gradient keeps the ends.
      {"stitching", "q 100 300 400 300 re W n /Sh1 sh Q",
       "/Shading <</Sh1 <</ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 500 0] "
       "/Function <</FunctionType 3 /Domain [0 1] /Bounds [0.33 0.66] /Encode [0 1 0 1 0 1] "
       "/Functions [<</FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1>> "
       "<</FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 1 0] /N 1>> "
       "<</FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1>>]>>>>>>",
       0.25},
      // A radial shading becomes a linear gradient over its box.
      {"radial", "q 100 300 400 300 re W n /Sh1 sh Q",
       "/Shading <</Sh1 <</ShadingType 3 /ColorSpace /DeviceRGB /Coords [300 450 0 300 450 150] "
       "/Function <<" + redBlue + ">> /Extend [true true]>>>>",
       0.30},
      // A tiling pattern's cell drawn once where the fill is, not tiled.
      {"tiling", "/Pattern cs /P1 scn 100 300 400 300 re f",
       "/Pattern <</P1 10 0 R>>", 0.20},
  };
  std::vector<std::string> dicts;
  for (const auto& p : pages)
    dicts.push_back("/MediaBox [0 0 612 792] /Contents " + std::to_string(20 + dicts.size()) +
                    " 0 R /Resources <<" + p.Resources + ">>");
  std::map<int, std::string> objects;
  for (size_t i = 0; i < pages.size(); ++i) objects[int(20 + i)] = Stream("", pages[i].Content);
  objects[10] = Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 40 40] /XStep 40 "
                       "/YStep 40 /Matrix [1 0 0 1 100 300] /Resources <<>>",
                       "0 0.6 0 rg 0 0 20 20 re f 0 0 1 rg 20 20 20 20 re f");
  const std::string file = httest::TempFile("shadings.pdf", PagesFile(dicts, objects));
  const auto off = PagesOff(file, "shadings");
  for (size_t i = 0; i < pages.size(); ++i) {
    auto it = off.find(int(i));
    ASSERT_NE(it, off.end()) << pages[i].Name;
    EXPECT_LT(it->second.Page, pages[i].Budget) << pages[i].Name;
    std::printf("%-24s %.4f of the page (budget %.2f)\n", pages[i].Name, it->second.Page,
                pages[i].Budget);
  }
}
