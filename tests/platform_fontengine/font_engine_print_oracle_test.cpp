// The font engine's print road judged beside the Cairo road, from outside: the same labels
// through `htcli print-pdf --canvas font` and `--canvas cairo`, every word where poppler's
// pdftotext finds it within a pixel of the other road's, the EAN-13 and QR codes read back by
// zbarimg from pdftoppm's pictures, and a warm process that maps neither Cairo, Pango, Qt nor
// fontconfig.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;
using httest::ShellQuote;

struct Word {
  std::string Text;
  double XMin, YMin, XMax, YMax;
};

std::vector<Word> Words(const std::string& Pdf) {
  const std::string bbox = RunCommand("pdftotext -bbox " + ShellQuote(Pdf) + " - 2>/dev/null");
  static const std::regex word(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)"
      "</word>");
  std::vector<Word> out;
  for (std::sregex_iterator it(bbox.begin(), bbox.end(), word), end; it != end; ++it)
    out.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                   std::stod((*it)[4])});
  return out;
}

// The codes zbarimg reads from the page at 203 dpi, sorted.
std::string Codes(const std::string& Pdf) {
  const std::string png = Pdf + "-page";
  RunCommand("pdftoppm -r 203 -png -singlefile " + ShellQuote(Pdf) + " " + ShellQuote(png));
  return RunCommand("zbarimg -q " + ShellQuote(png + ".png") + " 2>/dev/null | sort");
}

// The page as pdftoppm's grey picture at 96 dpi (a pixel a CSS pixel): its bytes after the
// PGM header.
std::string GreyPixels(const std::string& Pdf) {
  const std::string pgm =
      RunCommand("pdftoppm -r 96 -gray -singlefile " + ShellQuote(Pdf) + " 2>/dev/null");
  // "P5\nW H\n255\n" then the pixels.
  size_t at = 0;
  for (int lines = 0; lines < 3 && at != std::string::npos; ++lines) at = pgm.find('\n', at) + 1;
  return at == std::string::npos || at == 0 ? std::string() : pgm.substr(at);
}

// htcli with the user's cache folder in the test's own folder.
std::string Print(const std::string& Html, const std::string& Pdf, const std::string& Canvas,
                  int* Status, const std::string& Prefix = "") {
  return RunCommand(
      Prefix + "XDG_CACHE_HOME=" + ShellQuote(httest::TempDir() + "cache") + " " +
          Htcli("print-pdf " + ShellQuote(Html) + " " + ShellQuote(Pdf) + " --canvas " + Canvas),
      Status);
}

std::string Page(const std::string& Size, const std::string& Style, const std::string& Body) {
  return "<html><head><meta charset=\"utf-8\"><style>@page {size: " + Size +
         "; margin: 2mm 3mm 2mm 5mm} body {margin: 0} " + Style + "</style></head><body>" + Body +
         "</body></html>";
}

TEST(FontEnginePrintOracle, LabelsPlaceTextAsTheCairoRoadAndKeepTheirCodes) {
  for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg"})
    if (!httest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  struct Case {
    const char* Name;
    std::string Html;
    const char* Codes;  // what zbarimg reads, sorted
  };
  const Case cases[] = {
      {"goods label",
       Page("58mm 40mm",
            "body {font-family: Arial} .name {font-size: 11px} .price {font-size: 16px; "
            "font-weight: bold}",
            "<div class=\"name\">Футболка хлопковая, артикул 100001</div><div "
            "class=\"price\">1299 руб.</div><barcode type=\"CodeEAN13\" code=\"590123412345\" "
            "height=\"40\" width=\"120\"></barcode>"),
       "EAN-13:5901234123457\n"},
      {"faces and a QR code",
       Page("58mm 60mm",
            "p {margin: 0 0 1mm} .t {font: italic 12px 'Times New Roman'} .c {font: bold 10px "
            "'Courier New'} .w {font: 13px Verdana, sans-serif; letter-spacing: 0.5px}",
            "<p class=\"t\">Платье летнее, размер 44–46</p><p class=\"c\">SKU A-100 · 3 шт.</p>"
            "<p class=\"w\">Wildberries ★ Ozon fi ffl</p><p><b>Итого:</b> <i>2 598 "
            "₽</i></p>"
            "<qrcode code=\"OZON-123456\"></qrcode>"),
       "QR-Code:OZON-123456\n"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The application's own label template for the editor's fields, as the window prints it
  // (its HTML comes from the Qt module; without it the case is left out).
  int status = 0;
  const std::string tpl = RunCommand(
      "QT_QPA_PLATFORM=offscreen " +
          Htcli("label-html " +
                ShellQuote(std::string(HT_SOURCE_DIR) + "/examples/templates/label-58x40.xml") +
                " " + ShellQuote(std::string(HT_SOURCE_DIR) + "/examples/label-fields.json") +
                " --page 2>/dev/null"),
      &status);
  if (status == 0 && !tpl.empty()) all.push_back({"template 58x40", tpl, "EAN-13:4600000000008\n"});
  for (const Case& c : all) {
    SCOPED_TRACE(c.Name);
    const std::string html = httest::TempFile(std::string(c.Name) + ".html", c.Html);
    const std::string font = httest::TempDir() + c.Name + "-font.pdf";
    const std::string cairo = httest::TempDir() + c.Name + "-cairo.pdf";
    const std::string a = Print(html, font, "font", &status);
    ASSERT_EQ(status, 0) << a;
    const std::string b = Print(html, cairo, "cairo", &status);
    ASSERT_EQ(status, 0) << b;
    EXPECT_EQ(a, b);
    const std::vector<Word> ours = Words(font), theirs = Words(cairo);
    ASSERT_FALSE(ours.empty());
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      SCOPED_TRACE(ours[i].Text);
      EXPECT_EQ(ours[i].Text, theirs[i].Text);
      // A CSS pixel is 0.75 pt.
      EXPECT_NEAR(ours[i].XMin, theirs[i].XMin, 0.75);
      EXPECT_NEAR(ours[i].XMax, theirs[i].XMax, 0.75);
      EXPECT_NEAR(ours[i].YMin, theirs[i].YMin, 0.75);
      EXPECT_NEAR(ours[i].YMax, theirs[i].YMax, 0.75);
    }
    EXPECT_EQ(Codes(font), c.Codes);
    EXPECT_EQ(Codes(cairo), c.Codes);
    // The same ink: at most a few hundredths of the pixels of the two pages differ by more
    // than a quarter of the grey scale (the edges of glyphs a fraction of a pixel apart).
    const std::string p = GreyPixels(font), q = GreyPixels(cairo);
    ASSERT_EQ(p.size(), q.size());
    ASSERT_FALSE(p.empty());
    size_t differ = 0;
    for (size_t i = 0; i < p.size(); ++i)
      differ += std::abs(int(uint8_t(p[i])) - int(uint8_t(q[i]))) > 64;
    EXPECT_LT(double(differ) / double(p.size()), 0.02) << differ << " of " << p.size();
  }
}

TEST(FontEnginePrintOracle, AWarmPrintMapsNoCairoPangoQtOrFontconfig) {
  if (!httest::OnPath("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const std::string html = httest::TempFile(
      "warm.html", Page("58mm 40mm", "body {font: 11px Arial}", "<b>Цена</b> 1299 руб."));
  const std::string pdf = httest::TempDir() + "warm.pdf", ld = httest::TempDir() + "warm.log";
  int status = 0;
  Print(html, pdf, "font", &status);  // fills the cache
  ASSERT_EQ(status, 0);
  const std::string out = Print(html, pdf, "font 2>" + ShellQuote(ld), &status, "LD_DEBUG=files ");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, "pages 1\noverflow no\n");
  const std::string loaded = httest::ReadFile(ld);
  for (const char* lib : {"libcairo", "libpango", "libQt6", "libfontconfig", "htcli_cairo.so"})
    EXPECT_EQ(loaded.find(lib), std::string::npos) << lib;
  const std::string text = RunCommand("pdftotext " + ShellQuote(pdf) + " - 2>/dev/null");
  EXPECT_NE(text.find("Цена 1299 руб."), std::string::npos) << text;
}

// print-pdf without --canvas takes the font engine's road, mapping no Qt; a document with
// @font-face fonts (which only the Qt canvas draws) and a print of page pictures take the Qt
// road, and the web font is the one embedded.
TEST(FontEnginePrintOracle, DefaultRoadIsTheFontEnginesUnlessOnlyQtPrintsTheDocument) {
  const char* mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (!httest::OnPath("pdffonts") || !std::filesystem::exists(mono))
    GTEST_SKIP() << "pdffonts or DejaVu Sans Mono is not installed";
  std::filesystem::copy_file(mono, httest::TempDir() + "shop.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string plain = Page("58mm 40mm", "body {font: 11px Arial}", "Цена 1299 руб.");
  const std::string web = Page("58mm 40mm",
                               "@font-face {font-family: 'Shop Face'; src: url(shop.ttf) "
                               "format('truetype')} body {font: 11px 'Shop Face'}",
                               "Цена 1299 руб.");
  struct Case {
    const char* Name;
    std::string Html;
    const char* Options;
    bool Qt;
    const char* Font;  // a font pdffonts lists ("" for a picture)
  };
  const Case cases[] = {
      {"plain", plain, "", false, "Arial"},
      {"web font", web, "", true, "DejaVuSansMono"},
      {"pictures", plain, " --bitmap", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string html = httest::TempFile("road.html", c.Html);
    const std::string pdf = httest::TempDir() + "road.pdf", ld = httest::TempDir() + "road.log";
    std::remove(pdf.c_str());
    int status = 0;
    const std::string out =
        RunCommand("QT_QPA_PLATFORM=offscreen LD_DEBUG=files XDG_CACHE_HOME=" +
                       ShellQuote(httest::TempDir() + "cache") + " " +
                       Htcli("print-pdf " + ShellQuote(html) + " " + ShellQuote(pdf) + c.Options +
                             " 2>" + ShellQuote(ld)),
                   &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "pages 1\noverflow no\n");
    EXPECT_EQ(httest::ReadFile(ld).find("libQt6") != std::string::npos, c.Qt);
    const std::string fonts = RunCommand("pdffonts " + ShellQuote(pdf) + " 2>&1");
    if (*c.Font)
      EXPECT_NE(fonts.find(c.Font), std::string::npos) << fonts;
    else
      EXPECT_EQ(fonts.find("TrueType"), std::string::npos) << fonts;
  }
}

// Letter spacing is drawn as it was measured, on every road: a spaced code under a barcode is
// wider than the same code unspaced by the spacing of its twelve gaps (and at most the
// thirteenth after it), where the writer once drew it unspaced at the start of its measured,
// centred box, and the Qt printer drew each gap three times as wide (Qt scales an absolute
// letter spacing to the printer's resolution itself).
TEST(FontEnginePrintOracle, LetterSpacingIsDrawnAsItWasMeasured) {
  if (!httest::OnPath("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const std::string html = httest::TempFile(
      "spaced.html", Page("58mm 40mm", "div {font: 11px Arial; text-align: center}",
                          "<div>4607001234567</div><div style=\"letter-spacing: 2px\">"
                          "4600000000008</div>"));
  for (const std::string canvas : {"font", "cairo", "qt"}) {
    SCOPED_TRACE(canvas);
    const std::string pdf = httest::TempDir() + "spaced-" + canvas + ".pdf";
    int status = 0;
    const std::string out = Print(html, pdf, canvas, &status, "QT_QPA_PLATFORM=offscreen ");
    ASSERT_EQ(status, 0) << out;
    const std::vector<Word> words = Words(pdf);
    ASSERT_EQ(words.size(), 2u);
    // 2 px a gap is 1.5 pt.
    const double plain = words[0].XMax - words[0].XMin, spaced = words[1].XMax - words[1].XMin;
    EXPECT_GE(spaced - plain, 12 * 1.5 - 0.3);
    EXPECT_LE(spaced - plain, 13 * 1.5 + 0.3);
    // Both centred on the same line through the page (within the gap after the last digit; on
    // the Qt printer, whose lines are placed on its own text widths, within one more gap).
    EXPECT_NEAR((words[0].XMin + words[0].XMax) / 2, (words[1].XMin + words[1].XMax) / 2,
                canvas == "qt" ? 0.8 + 1.5 : 0.8);
  }
}

TEST(FontEnginePrintOracle, OnlyPrintPdfTakesTheFontCanvas) {
  const std::string html = httest::TempFile("only.html", Page("58mm 40mm", "", "x"));
  int status = 0;
  const std::string out = RunCommand(Htcli("print-png " + ShellQuote(html) + " " +
                                           ShellQuote(httest::TempDir()) + " --canvas font 2>&1"),
                                     &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("--canvas takes qt or cairo"), std::string::npos) << out;
}

// font-kerning on every road: a word of kerning pairs ("AV", "WA", "To") is as wide on the
// screen (doc-boxes on the Qt and Cairo canvases) and in print (pdftotext's box of the word
// in the files of the font-engine, Cairo and Qt roads) as HarfBuzz shapes it in the same font
// file, with its kerning or, under font-kerning: none, without it. The print roads once drew
// unkerned text kerned, narrower than the screen had measured it.
TEST(FontEnginePrintOracle, KernedAndUnkernedTextPrintsAsTheScreenMeasuresIt) {
  for (const char* tool : {"pdftotext", "hb-shape"})
    if (!httest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  struct Face {
    const char* Family;
    const char* File;
  };
  const Face faces[] = {
      {"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}};
  const std::string word = "AVAVAWAYToTA";
  for (const Face& face : faces) {
    if (!std::filesystem::exists(face.File)) continue;
    for (const std::string kerning : {"normal", "none"}) {
      SCOPED_TRACE(std::string(face.Family) + ", font-kerning: " + kerning);
      // hb-shape's advances of the word, in font units (2048 an em in both faces), at 40 px.
      const std::string shaped = RunCommand(
          "hb-shape --no-glyph-names --no-clusters " +
          std::string(kerning == "none" ? "--features=-kern " : "") + ShellQuote(face.File) +
          " " + word);
      double units = 0;
      for (size_t p = shaped.find('+'); p != std::string::npos; p = shaped.find('+', p + 1))
        units += std::atof(shaped.c_str() + p + 1);
      const double px = units * 40 / 2048;
      const std::string html = httest::TempFile(
          "kern.html", Page("120mm 30mm", "", "<span id=w style=\"font: 40px '" +
                                                  std::string(face.Family) +
                                                  "'; font-kerning: " + kerning + "\">" + word +
                                                  "</span>"));
      for (const std::string canvas : {"qt", "cairo"}) {
        SCOPED_TRACE("screen " + canvas);
        int status = 0;
        const std::string boxes =
            RunCommand("QT_QPA_PLATFORM=offscreen " +
                           Htcli("doc-boxes --canvas " + canvas + " " + ShellQuote(html) + " 400"),
                       &status);
        ASSERT_EQ(status, 0) << boxes;
        std::istringstream in(boxes);
        std::string id;
        double left = 0, top = 0, width = 0;
        ASSERT_TRUE(in >> id >> left >> top >> width) << boxes;
        EXPECT_NEAR(width, px, 0.5) << boxes;
      }
      for (const std::string canvas : {"font", "cairo", "qt"}) {
        SCOPED_TRACE("print " + canvas);
        const std::string pdf = httest::TempDir() + "kern-" + canvas + ".pdf";
        int status = 0;
        const std::string out = Print(html, pdf, canvas, &status, "QT_QPA_PLATFORM=offscreen ");
        ASSERT_EQ(status, 0) << out;
        const std::vector<Word> words = Words(pdf);
        ASSERT_EQ(words.size(), 1u);
        // A CSS pixel is 0.75 pt.
        EXPECT_NEAR(words[0].XMax - words[0].XMin, px * 0.75, 0.4);
      }
    }
  }
}

}  // namespace
