// Documents of several pages printed by `htcli print-pdf`, read back by
// poppler: an ordinary article with headings prints every word once, in order,
// and reports no overflow (the label print road takes that flag for "does not
// fit"); a box of declared height across the page's end prints its remainder,
// with the signature line placed in it, on the next page and nothing in the
// bottom margin; the body's background fills every page.
#include <gtest/gtest.h>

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

}  // namespace
