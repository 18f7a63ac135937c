// Documents of several pages printed by `htcli print-pdf`, read back by
// poppler: an ordinary article with headings prints every word once, in order,
// and reports no overflow (the label print road takes that flag for "does not
// fit"); a box of declared height across the page's end prints its remainder,
// with the signature line placed in it, on the next page and nothing in the
// bottom margin; the body's background fills every page. Labels through
// `print-pdf` (the font engine's road) and `html-to-pdf` (the Qt canvas's
// measures, the PDF writer): a label sheet whose table rows end at, just past
// and well past the bottom margin prints each row once; a stamp placed with
// position: absolute prints above the table after it, as the screen shows it;
// a fit-in-one-page label with a picture wider than the page prints it whole on
// one page.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ppm_image.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

using httest::Htcli;
using httest::RunCommand;
using httest::TPpm;

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

std::vector<std::string> Words(const std::string& Text) {
  std::istringstream in(Text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Prints Html (named Name) to a PDF; the output of print-pdf. Pdf is set to its path.
std::string Print(const std::string& Name, const std::string& Html, std::string& Pdf) {
  const std::string file = httest::TempFile(Name + ".html", Html);
  Pdf = httest::TempDir() + Name + ".pdf";
  int status = 0;
  const std::string out =
      ht::RunInBothRoles(Htcli("print-pdf '" + file + "' '" + Pdf + "' 2>/dev/null"), &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// Prints Html (named Name) through the road Command ("print-pdf" or "html-to-pdf") in both
// roles; Pdf is set to the file's path.
std::string PrintThrough(const std::string& Command, const std::string& Name,
                         const std::string& Html, std::string& Pdf) {
  const std::string file = httest::TempFile(Name + ".html", Html);
  Pdf = httest::TempDir() + Name + "-" + Command + ".pdf";
  int status = 0;
  const std::string out =
      ht::RunInBothRoles(Htcli(Command + " '" + file + "' '" + Pdf + "' 2>/dev/null"), &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

const char* const kRoads[] = {"print-pdf", "html-to-pdf"};

// Page P (from 1) of Pdf drawn at 96 dpi, a pixel a CSS pixel.
TPpm Page(const std::string& Pdf, int P) {
  const std::string n = std::to_string(P);
  const std::string ppm = Pdf + "-" + n;
  RunCommand("pdftoppm -r 96 -singlefile -f " + n + " -l " + n + " '" + Pdf + "' '" + ppm + "'");
  TPpm page;
  EXPECT_TRUE(page.Read(httest::ReadFile(ppm + ".ppm"))) << Pdf << " page " << n;
  return page;
}

TEST(PagedPrintOracle, ArticleWithHeadingsPrintsWholeWithoutOverflow) {
  for (const char* tool : {"pdfinfo", "pdftotext"})
    if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
  // Six A4 pages of h2 headings and paragraphs with their default margins.
  std::string body, text;
  for (int s = 1; s <= 13; ++s) {
    const std::string h = "Section" + std::to_string(s);
    body += "<h2>" + h + "</h2>";
    text += h + " ";
    for (int p = 0; p < 3; ++p) {
      body += "<p>";
      for (int w = 0; w < 80; ++w) {
        const std::string word = "w" + std::to_string(s) + "x" + std::to_string(p * 80 + w);
        body += word + " ";
        text += word + " ";
      }
      body += "</p>";
    }
  }
  std::string pdf;
  const std::string out =
      Print("article", "<html><head><title>t</title></head><body>" + body + "</body></html>", pdf);
  const int pages = httest::PdfInfoPages(RunCommand("pdfinfo '" + pdf + "' 2>&1"));
  EXPECT_GE(pages, 5) << out;
  EXPECT_NE(out.find("pages " + std::to_string(pages) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("overflow no\n"), std::string::npos) << out;
  EXPECT_EQ(Words(RunCommand("pdftotext '" + pdf + "' - 2>/dev/null")), Words(text));
}

TEST(PagedPrintOracle, BoxAcrossThePageEndPrintsItsRemainderOnTheNextPage) {
  if (!Has("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  // Pages of 300 x 500 px with 20 px margins; the red box with blue borders of
  // 4 px spans 320 to 628: 160 px of it on the first page (to 480), 148 px on
  // the second (20 to 168); the black signature line 10 px above its padding's
  // bottom (144 to 154 on the second page, x 44 to 144).
  std::string pdf;
  const std::string out = Print(
      "continued",
      "<html><head><style>@page {size: 300px 500px; margin: 20px} body {margin: 0}</style>"
      "</head><body><div style=\"height:300px\"></div><div style=\"position:relative;"
      "height:300px;background:#c81e1e;border:4px solid #1e1ec8\"><div style=\"position:"
      "absolute;left:20px;bottom:10px;width:100px;height:10px;background:#000\"></div></div>"
      "</body></html>",
      pdf);
  EXPECT_NE(out.find("pages 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("overflow no\n"), std::string::npos) << out;
  const TPpm first = Page(pdf, 1), second = Page(pdf, 2);
  ASSERT_EQ(first.H, 500);
  ASSERT_EQ(second.H, 500);
  struct Probe {
    const TPpm& Page;
    const char* What;
    int X, Y, R, G, B;
  } probes[] = {
      {first, "the box on the first page", 150, 400, 0xc8, 0x1e, 0x1e},
      {first, "its left border", 22, 400, 0x1e, 0x1e, 0xc8},
      {first, "its top border", 150, 322, 0x1e, 0x1e, 0xc8},
      {first, "the bottom margin", 150, 490, 0xff, 0xff, 0xff},
      {first, "no signature on the first page", 90, 470, 0xc8, 0x1e, 0x1e},
      {second, "the top margin", 150, 10, 0xff, 0xff, 0xff},
      {second, "the remainder", 150, 60, 0xc8, 0x1e, 0x1e},
      {second, "its left border", 22, 60, 0x1e, 0x1e, 0xc8},
      {second, "its bottom border", 150, 166, 0x1e, 0x1e, 0xc8},
      {second, "the signature", 90, 149, 0, 0, 0},
      {second, "below the box", 150, 180, 0xff, 0xff, 0xff},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(p.Page.Near(p.X, p.Y, p.R, p.G, p.B)) << p.What << ": " << p.Page.At(p.X, p.Y);
}

TEST(PagedPrintOracle, BodyBackgroundFillsEveryPage) {
  if (!Has("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "<div style=\"height:20px\">l" + std::to_string(i) + "</div>";
  std::string pdf;
  const std::string out = Print("body",
                                "<html><head><style>@page {size: 300px 500px; margin: 20px} "
                                "body {margin: 0; background: #1e1ec8}</style></head><body>" +
                                    lines + "</body></html>",
                                pdf);
  EXPECT_NE(out.find("pages 2\n"), std::string::npos) << out;
  for (int p = 1; p <= 2; ++p) {
    const TPpm page = Page(pdf, p);
    ASSERT_EQ(page.H, 500);
    for (int y : {250, 495})
      EXPECT_TRUE(page.Near(150, y, 0x1e, 0x1e, 0xc8))
          << "page " << p << " y " << y << ": " << page.At(150, y);
  }
}

TEST(PagedPrintOracle, LabelSheetPrintsEveryRowOnce) {
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  // A 100 x 60 mm label as a seller writes it (no doctype): a heading, a paragraph and a
  // table of three rows in DejaVu Sans 9 pt, the second row two lines high; a spacer moves
  // the table down so that its rows end above, at, a few pixels past and well past the
  // bottom margin (each row was printed on both pages from 27 to 47 px and from 51 px on).
  const std::string words =
      "Опись короба 17 Поставка WB-2291, склад Коледино. Проверено кладовщиком. Футболка "
      "хлопковая 4600000000008 12 Кружка керамическая 4600000000015 7 Рюкзак городской "
      "4600000000022 3";
  for (int spacer : {0, 20, 27, 30, 35, 40, 47, 51, 55, 60}) {
    SCOPED_TRACE("spacer " + std::to_string(spacer));
    const std::string html =
        "<html><head><meta charset=\"utf-8\"><style>@page { size: 100mm 60mm; margin: 4mm } "
        "body { margin: 0; font: 9pt \"DejaVu Sans\" } table { border-collapse: collapse; width: "
        "100% } td { border: 1px solid #000; padding: 2px }</style></head><body><h3>Опись "
        "короба 17</h3><p>Поставка WB-2291, склад Коледино. Проверено кладовщиком.</p><div "
        "style=\"height:" +
        std::to_string(spacer) +
        "px\"></div><table><tr><td>Футболка хлопковая</td><td>4600000000008</td><td>12</td></tr>"
        "<tr><td>Кружка керамическая</td><td>4600000000015</td><td>7</td></tr><tr><td>Рюкзак "
        "городской</td><td>4600000000022</td><td>3</td></tr></table></body></html>";
    for (const char* road : kRoads) {
      SCOPED_TRACE(road);
      std::string pdf;
      PrintThrough(road, "sheet", html, pdf);
      // Each word once (a two-line cell reads back beside its neighbours, so in any order).
      std::vector<std::string> got = Words(RunCommand("pdftotext '" + pdf + "' - 2>/dev/null"));
      std::vector<std::string> want = Words(words);
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want);
    }
  }
}

TEST(PagedPrintOracle, AbsoluteStampPrintsAboveTheTableAfterIt) {
  if (!Has("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  // The red stamp (120 to 220 x 30 to 90 px from the content's corner, 15 px of margin)
  // lies over the yellow cells of the table that follows it in the document.
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>@page {size: 100mm 60mm; "
      "margin: 4mm} body {margin: 0; font: 9pt \"DejaVu Sans\"} table {border-collapse: "
      "collapse; width: 100%} td {border: 1px solid #000; padding: 2px; background: #ffe08a} "
      ".stamp {position: absolute; left: 120px; top: 30px; width: 100px; height: 60px; "
      "background: #c81e1e}</style></head><body><div class=\"stamp\"></div><p>Заказ 4471</p>"
      "<table><tr><td>Футболка</td><td>12</td></tr><tr><td>Кружка</td><td>7</td></tr>"
      "<tr><td>Рюкзак</td><td>3</td></tr></table></body></html>";
  for (const char* road : kRoads) {
    SCOPED_TRACE(road);
    std::string pdf;
    PrintThrough(road, "stamp", html, pdf);
    const TPpm page = Page(pdf, 1);
    EXPECT_TRUE(page.Near(185, 90, 0xc8, 0x1e, 0x1e))
        << "the stamp over a cell: " << page.At(185, 90);
    EXPECT_TRUE(page.Near(185, 100, 0xc8, 0x1e, 0x1e)) << page.At(185, 100);
    EXPECT_TRUE(page.Near(60, 90, 0xff, 0xe0, 0x8a)) << "a cell beside it: " << page.At(60, 90);
  }
}

TEST(PagedPrintOracle, FitInOnePagePrintsAWidePictureWholeOnOnePage) {
  if (!Has("pdftoppm") || !Has("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
  // A picture of 900 x 300 px, blue with a green band at its right end (PNG: both roles draw
  // it), on an A5 page (529 px of content width between the default margins of 15 px).
  const std::string png = httest::TempDir() + "wide.png";
  int made = 0;
  RunCommand(std::string(httest::Python()) +
                 " -c \"import struct, sys, zlib\n"
                 "row = b'\\0' + b'\\x1e\\x78\\xc8' * 860 + b'\\x1e\\xc8\\x1e' * 40\n"
                 "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + "
                 "struct.pack('>I', zlib.crc32(t + d))\n"
                 "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', "
                 "struct.pack('>IIBBBBB', 900, 300, 8, 2, 0, 0, 0)) + chunk(b'IDAT', "
                 "zlib.compress(row * 300)) + chunk(b'IEND', b''))\" '" +
                 png + "'",
             &made);
  ASSERT_EQ(made, 0);
  const struct Case {
    const char* Name;
    const char* Doctype;
    std::string Body;
  } cases[] = {
      {"one line", "", "<p>Одна строка.</p>"},
      {"a wide picture", "<!DOCTYPE html>",
       "<p>Картинка шире страницы.</p><img src=\"wide.png\"><p>Конец.</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string html =
        std::string(c.Doctype) +
        "<html><head><meta charset=\"utf-8\"><style>@page {size: A5 "
        "portrait fit} body {font-family: \"DejaVu Sans\"}</style></head><body>" +
        c.Body + "</body></html>";
    for (const char* road : kRoads) {
      SCOPED_TRACE(road);
      std::string pdf;
      const std::string out = PrintThrough(road, "fit", html, pdf);
      EXPECT_EQ(httest::PdfInfoPages(RunCommand("pdfinfo '" + pdf + "' 2>&1")), 1) << out;
      EXPECT_EQ(out.find("overflow yes"), std::string::npos) << out;
      if (c.Body.find("<img") == std::string::npos) continue;
      EXPECT_NE(RunCommand("pdftotext '" + pdf + "' - 2>/dev/null").find("Конец."),
                std::string::npos);
      // The green band inside the page, left of its right margin.
      const TPpm page = Page(pdf, 1);
      int green = 0, blue = 0;
      for (int x = 0; x < page.W; ++x) {
        green += page.Near(x, 120, 0x1e, 0xc8, 0x1e) ? 1 : 0;
        blue += page.Near(x, 120, 0x1e, 0x78, 0xc8) ? 1 : 0;
      }
      EXPECT_GT(green, 10) << "the picture's right end";
      EXPECT_GT(blue, 400) << "the picture";
      EXPECT_LT(green + blue, page.W - 20) << "within the margins";
    }
  }
}

}  // namespace
