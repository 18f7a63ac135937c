// A label template printed by `htcli print-pdf`: its barcode element becomes SVG
// before paging, so the printed page carries a code that zbarimg and ZXingReader
// read back after pdftoppm draws it at the label printer's 203 dpi.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

const char kLabel[] =
    "<html><head><style>@page {size: 58mm 40mm; margin: 2mm 3mm 2mm 5mm} body {margin: 0; "
    "font-family: Arial}</style></head><body><div style=\"font-size:12px\">Футболка "
    "хлопковая</div><div style=\"font-size:18px\"><b>1299 руб.</b></div><barcode "
    "type=\"CodeEAN13\" code=\"5901234123457\" height=\"50\" "
    "width=\"180\"></barcode></body></html>";

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

TEST(LabelPrintOracle, BarcodeElementPrintsItsCode) {
  for (const char* tool : {"pdfinfo", "pdftoppm", "zbarimg", "ZXingReader"})
    if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
  const std::string html = httest::TempFile("label.html", kLabel);
  for (const bool bitmap : {false, true}) {
    SCOPED_TRACE(bitmap ? "picture" : "vector");
    const std::string pdf = httest::TempDir() + (bitmap ? "bitmap.pdf" : "vector.pdf");
    int status = 0;
    const std::string out = RunCommand(Htcli("print-pdf '" + html + "' '" + pdf + "' --dpi 203" +
                                             (bitmap ? " --bitmap" : "") + " 2>/dev/null"),
                                       &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "pages 1\noverflow no\n");
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s*([0-9.]+) x ([0-9.]+) pts")))
        << info;
    EXPECT_NEAR(std::stod(m[1]), 164.4, 0.5) << info;
    EXPECT_NEAR(std::stod(m[2]), 113.4, 0.5) << info;
    const std::string png = pdf.substr(0, pdf.size() - 4);
    RunCommand("pdftoppm -r 203 -png -singlefile '" + pdf + "' '" + png + "'");
    EXPECT_EQ(RunCommand("zbarimg -q '" + png + ".png' 2>/dev/null"), "EAN-13:5901234123457\n");
    EXPECT_NE(RunCommand("ZXingReader '" + png + ".png' 2>/dev/null").find("\"5901234123457\""),
              std::string::npos);
    if (!bitmap) {
      const std::string text = RunCommand("pdftotext '" + pdf + "' - 2>/dev/null");
      EXPECT_NE(text.find("1299 руб."), std::string::npos) << text;
    }
  }
}

// The printed page is the page the content was laid out on, whichever way round
// it is: a landscape page is turned once, never twice (an A5 landscape page once
// printed portrait with its right side cut off).
TEST(LabelPrintOracle, PagesPrintTheWayRoundTheyWereLaidOut) {
  if (!Has("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  struct Case {
    const char* Head;  // a page rule
    const char* Body;
    double W, H;  // points, every page
  };
  const Case cases[] = {
      {"@page {size: A5 landscape}", "<p>x</p>", 595.3, 419.5},
      {"@page {size: A5}", "<p>x</p>", 419.5, 595.3},
      {"@page {size: landscape}", "<p>x</p>", 841.9, 595.3},
      {"@page {size: 58mm 40mm}", "<p>x</p>", 164.4, 113.4},
      {"@page {size: 50mm 40mm landscape}", "<p>x</p>", 113.4, 141.7},
      {"",
       "<doc-section size=\"A5 landscape\"></doc-section><p>one</p>"
       "<p style=\"page-break-before:always\">two</p>",
       595.3, 419.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Head) + c.Body);
    const std::string html =
        httest::TempFile("page.html", std::string("<html><head><style>") + c.Head +
                                          "</style></head><body>" + c.Body + "</body></html>");
    const std::string pdf = httest::TempDir() + "page.pdf";
    int status = 0;
    RunCommand(Htcli("print-pdf '" + html + "' '" + pdf + "' >/dev/null 2>&1"), &status);
    ASSERT_EQ(status, 0);
    const std::string info = RunCommand("pdfinfo -f 1 -l 9 '" + pdf + "' 2>&1");
    const std::regex size("Page +[0-9]+ size:\\s*([0-9.]+) x ([0-9.]+) pts");
    int pages = 0;
    for (auto it = std::sregex_iterator(info.begin(), info.end(), size);
         it != std::sregex_iterator(); ++it, ++pages) {
      EXPECT_NEAR(std::stod((*it)[1]), c.W, 1) << info;
      EXPECT_NEAR(std::stod((*it)[2]), c.H, 1) << info;
    }
    EXPECT_GE(pages, 1) << info;
  }
}

// The text of a printed label is the text as laid out after text-transform, on
// every printing road.
TEST(LabelPrintOracle, PrintedTextIsTransformed) {
  const std::string html = httest::TempFile(
      "transformed.html",
      "<html><head><style>@page {size: 58mm 40mm; margin: 2mm}</style></head><body>"
      "<p style=\"text-transform:uppercase\">shirt size</p>"
      "<p style=\"text-transform:capitalize\">blue cotton</p></body></html>");
  for (const std::string road : {"", " --canvas qt", " --canvas cairo", " --canvas font"}) {
    SCOPED_TRACE(road);
    const std::string pdf = httest::TempDir() + "transformed.pdf";
    std::remove(pdf.c_str());
    int status = 0;
    const std::string out = RunCommand(
        Htcli("print-pdf '" + html + "' '" + pdf + "'" + road + " 2>/dev/null"), &status);
    ASSERT_EQ(status, 0) << out;
    const std::string text = RunCommand(Htcli("pdf-text '" + pdf + "' 2>/dev/null"));
    // (The Qt road's words are apart by a tab.)
    for (const char* word : {"SHIRT", "SIZE", "Blue", "Cotton"})
      EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    for (const char* word : {"shirt", "blue", "cotton"})
      EXPECT_EQ(text.find(word), std::string::npos) << word << "\n" << text;
  }
}

// A centred code with letter spacing: like Chromium, every road puts the spacing
// after each letter, the last one too, so the spacing moves the line's start by
// half of all the gaps. Chromium sets "AB12CD" (Arial 16 px, 2 px spacing) on an
// 80 mm line from 114.05 px, 85.54 pt.
TEST(LabelPrintOracle, CentredLetterSpacedCodeStandsAlikeOnEveryRoad) {
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  auto start = [](const std::string& Road, int Spacing) {
    const std::string html = httest::TempFile(
        "spaced.html",
        "<html><head><style>@page {size: 80mm 30mm; margin: 0} body {margin: 0; font-family: "
        "Arial; font-size: 16px} p {margin: 0; text-align: center; letter-spacing: " +
            std::to_string(Spacing) + "px}</style></head><body><p>AB12CD</p></body></html>");
    const std::string pdf = httest::TempDir() + "spaced.pdf";
    std::remove(pdf.c_str());
    int status = 0;
    RunCommand(Htcli("print-pdf '" + html + "' '" + pdf + "' --canvas " + Road + " 2>/dev/null"),
               &status);
    EXPECT_EQ(status, 0) << Road;
    const std::string box = RunCommand("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    std::smatch m;
    if (!std::regex_search(box, m, std::regex("xMin=\"([0-9.]+)\"[^>]*>AB12CD<"))) {
      ADD_FAILURE() << Road << "\n" << box;
      return 0.0;
    }
    return std::stod(m[1]);
  };
  const double font = start("font", 2), cairo = start("cairo", 2);
  EXPECT_NEAR(font, 85.54, 0.3);
  EXPECT_NEAR(cairo, 85.54, 0.3);
  // Six gaps of 2 px (1.5 pt): the start moves by 4.5 pt on each road. (The Qt
  // printer's own measure is wider by its print correction, spacing or not.)
  for (const char* road : {"qt", "cairo", "font"}) {
    SCOPED_TRACE(road);
    EXPECT_NEAR(start(road, 0) - start(road, 2), 4.5, 0.3);
    EXPECT_NEAR(start(road, 0) - start(road, 4), 9.0, 0.3);
  }
}

// The paths are read as UTF-8 (a Cyrillic output file name once came out garbled),
// and a PDF file, which takes no copy count, holds every copy's pages, collated.
TEST(LabelPrintOracle, PrintPdfToACyrillicPathHoldsEachCopy) {
  for (const char* tool : {"pdfinfo", "pdftotext"})
    if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
  const std::string html = httest::TempFile(
      "этикетка.html",
      "<html><head><style>@page {size: 58mm 40mm; margin: 2mm}</style></head><body>"
      "<p>Футболка</p><p style=\"page-break-before:always\">1299 руб.</p></body></html>");
  struct Case {
    const char* Options;
    int Pages;
  };
  const Case cases[] = {{"", 2}, {" --copies 3", 6}, {" --copies 2 --bitmap", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options);
    const std::string pdf = httest::TempDir() + "Этикетка №1.pdf";
    std::remove(pdf.c_str());
    int status = 0;
    const std::string out = RunCommand(
        Htcli("print-pdf '" + html + "' '" + pdf + "'" + c.Options + " 2>/dev/null"), &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "pages 2\noverflow no\n");
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.Pages) + "\n"), std::string::npos)
        << info;
    if (std::string(c.Options).find("--bitmap") != std::string::npos) continue;
    // Page by page: the label's two pages, once per copy.
    std::string pages;
    for (int p = 1; p <= c.Pages; ++p) {
      const std::string n = std::to_string(p);
      const std::string t =
          RunCommand("pdftotext -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
      pages += t.find("Футболка") != std::string::npos    ? "a"
               : t.find("1299 руб.") != std::string::npos ? "b"
                                                          : "?";
    }
    std::string want;
    for (int k = 0; k < c.Pages / 2; ++k) want += "ab";
    EXPECT_EQ(pages, want);
  }
}

}  // namespace
