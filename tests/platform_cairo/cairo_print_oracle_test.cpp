// Printing on the Cairo canvas, judged from outside: label templates paged in the wx role by
// this program, which links the engine and the Cairo canvas and no widget toolkit, written as
// 203-dpi page pictures that zbarimg reads the barcode from; and `htcli print-pdf --canvas cairo`
// read back by poppler's tools, in a process that maps no Qt.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <regex>
#include <string>

#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "linked_libraries.h"
#include "platform/cairo/cairo_print.h"
#include "reports/barcodes/barcode.h"
#include "reports/document/report_elements.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::Htcli;
using httest::RunCommand;

bool Have(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

// The EAN-13 of the labels as boxes: the wx role knows no SVG tags, so its label templates draw
// the bars as inline blocks, a bar or space of N modules N x Module pixels wide.
std::string BarBoxes(double Module, int Height) {
  TBarCode bc;
  std::string html = "<div style=\"font-size:0; white-space:nowrap; padding: 0 " +
                     std::to_string(Module * 9) + "px\">";
  bool bar = true;
  for (const char m : bc.MakeBarcodeModules(TBarcodeKind::bkCodeEAN13, u"5901234123457")) {
    int32_t kind = 0;
    const int32_t w = bc.GetModuleWidth(m, kind);
    html += "<span style=\"display:inline-block; height:" + std::to_string(Height) +
            "px; width:" + std::to_string(w * Module) + "px; background:" +
            (bar ? "#000" : "#fff") + "\"></span>";
    bar = !bar;
  }
  return html + "</div>";
}

// A label template of the seller's sizes: a name, a price and the code, as the barcode element
// (the main role) or as boxes (the wx role).
std::string Label(const char* Size, const char* Family, double Module, int BarcodeHeight,
                  bool Element) {
  const std::string code =
      Element ? "<barcode type=\"CodeEAN13\" code=\"5901234123457\" height=\"" +
                    std::to_string(BarcodeHeight) + "\" width=\"" +
                    std::to_string(int(Module * 95)) + "\"></barcode>"
              : BarBoxes(Module, BarcodeHeight);
  return std::string("<html><head><style>@page {size: ") + Size +
         "; margin: 1.5mm 2mm} body {margin: 0; font-family: '" + Family +
         "'}</style></head><body><div style=\"font-size:10px\">Футболка хлопковая</div>"
         "<div style=\"font-size:14px\"><b>1299 руб.</b></div>" + code + "</body></html>";
}

struct TLabelCase {
  const char* Size;
  float WidthMM, HeightMM;
  const char* Family;
  double Module;
  int BarcodeHeight;
};

const TLabelCase kLabels[] = {
    {"58mm 40mm", 58, 40, "Liberation Sans", 1.5, 50},
    {"43mm 25mm", 43, 25, "DejaVu Sans", 1.25, 30},
    {"100mm 150mm", 100, 150, "Liberation Serif", 2.5, 80},
    {"75mm 120mm landscape", 120, 75, "DejaVu Sans", 2, 70},
};

TEST(CairoPrintOracle, LabelTemplatesPageWithoutAToolkitAndPrintTheirCode) {
  const std::string libs = httest::LinkedLibraries();
  EXPECT_EQ(libs.find("libQt"), std::string::npos) << libs;
  EXPECT_EQ(libs.find("libwx"), std::string::npos) << libs;
  if (!Have("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>(WxBindingTraits())};
  config.Start();
  for (const TLabelCase& c : kLabels) {
    SCOPED_TRACE(c.Size);
    THtDocument doc(CairoCanvasClass().PrintCanvasClass(), false, &config);
    doc.Parse(ReportElementsToHtml(Utf8ToString(
        Label(c.Size, c.Family, c.Module, c.BarcodeHeight, false))));
    doc.GeneratePagesForPrint(0, 0, false, 0);
    auto* surface = dynamic_cast<THtMetaCanvas*>(&doc.Surface());
    ASSERT_NE(surface, nullptr);
    // Measured by the Cairo canvas, not by the process's default class.
    EXPECT_EQ(surface->ClassType()->RefCanvas(), &CairoCanvasClass());
    ASSERT_EQ(surface->PageCount(), 1);
    EXPECT_FALSE(doc.PageOverflow);
    const std::string png = httest::TempDir() + "label.png";
    ASSERT_TRUE(WriteCairoPagePng(*surface->PageMeta(0), 203, png));
    // The page's own size (the page rule's millimetres through whole CSS pixels), within a
    // pixel of the label's nominal size.
    const THtPageMeta& page = *surface->PageMeta(0);
    TCairoPtr<cairo_surface_t> read(cairo_image_surface_create_from_png(png.c_str()));
    const int w = cairo_image_surface_get_width(read.get());
    const int h = cairo_image_surface_get_height(read.get());
    EXPECT_EQ(w, std::lround(page.WidthMM * 203 / 25.4));
    EXPECT_EQ(h, std::lround(page.HeightMM * 203 / 25.4));
    EXPECT_NEAR(w, c.WidthMM * 203 / 25.4, 1.5);
    EXPECT_NEAR(h, c.HeightMM * 203 / 25.4, 1.5);
    EXPECT_EQ(RunCommand("zbarimg -q '" + png + "' 2>/dev/null"), "EAN-13:5901234123457\n");
  }
}

TEST(CairoPrintOracle, PagePicturesRejectBadResolutionsAndHugePages) {
  THtPageMeta page(58, 40, 1, 96);
  EXPECT_THROW(CairoPageSurface(page, 0), Exception);
  EXPECT_THROW(CairoPageSurface(page, 2401), Exception);
  THtPageMeta huge(100000, 100000, 1, 96);
  EXPECT_THROW(CairoPageSurface(huge, 600), Exception);
  // An empty page is white paper.
  TCairoPtr<cairo_surface_t> s = CairoPageSurface(page, 96);
  cairo_surface_flush(s.get());
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s.get())),
            0xFFFFFFFFu);
}

// One label through the driver on the Cairo canvas and the PDF writer, in both roles: the page
// size, the text, embedded fonts and the code read back, and the loader's log naming no Qt
// library.
TEST(CairoPrintOracle, OneLabelToPdfWithoutQt) {
  for (const char* tool : {"pdfinfo", "pdftotext", "pdffonts", "pdftoppm", "zbarimg"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  for (const bool wx : {false, true}) {
    SCOPED_TRACE(wx ? "wx" : "main");
    const std::string html = httest::TempFile(
        "label.html", Label("58mm 40mm", "Liberation Sans", 1.5, 50, !wx));
    const std::string pdf = httest::TempDir() + "label.pdf", ld = httest::TempDir() + "ld.log";
    int status = 0;
    const std::string out =
        RunCommand("LD_DEBUG=files " + Htcli("print-pdf '" + html + "' '" + pdf +
                                             "' --canvas cairo --engine " + (wx ? "wx" : "main")) +
                       " 2>'" + ld + "'",
                   &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "pages 1\noverflow no\n");
    const std::string loaded = RunCommand("cat '" + ld + "'");
    EXPECT_EQ(loaded.find("libQt6"), std::string::npos);
    EXPECT_EQ(loaded.find("htcli_gui.so"), std::string::npos);
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(info, m, std::regex("Page size:\\s*([0-9.]+) x ([0-9.]+) pts")))
        << info;
    EXPECT_NEAR(std::stod(m[1]), 164.4, 0.7) << info;
    EXPECT_NEAR(std::stod(m[2]), 113.4, 0.7) << info;
    const std::string text = RunCommand("pdftotext '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("Футболка хлопковая"), std::string::npos) << text;
    EXPECT_NE(text.find("1299 руб."), std::string::npos) << text;
    const std::string fonts = RunCommand("pdffonts '" + pdf + "' 2>&1");
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no  "), std::string::npos) << fonts;  // every font embedded
    const std::string png = httest::TempDir() + "pdfpage";
    RunCommand("pdftoppm -r 203 -png -singlefile '" + pdf + "' '" + png + "'");
    EXPECT_EQ(RunCommand("zbarimg -q '" + png + ".png' 2>/dev/null"), "EAN-13:5901234123457\n");
  }
}

// print-png on both canvases: one picture a page, of the page's size at the resolution.
TEST(CairoPrintOracle, PrintPngWritesEveryPageOnEitherCanvas) {
  if (!Have("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string html = httest::TempFile(
      "pages.html", "<style>@page {size: 50mm 30mm; margin: 2mm}</style><p>one</p>"
                    "<p style=\"page-break-before: always\">two</p>");
  for (const char* canvas : {"cairo", "qt"}) {
    SCOPED_TRACE(canvas);
    const std::string dir = httest::TempDir() + canvas;
    RunCommand("mkdir -p '" + dir + "'");
    int status = 0;
    const std::string out = RunCommand(
        "QT_QPA_PLATFORM=offscreen " +
            Htcli("print-png '" + html + "' '" + dir + "' --dpi 203 --canvas " + canvas),
        &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "pages 2\noverflow no\n");
    // 50 x 30 mm through whole CSS pixels (189 x 113) at 203 dpi.
    for (const char* page : {"page-1.png", "page-2.png"})
      EXPECT_EQ(RunCommand("identify -format %wx%h '" + dir + "/" + page + "'"), "400x239");
  }
  int status = 0;
  RunCommand(Htcli("print-png '" + html + "' /nonexistent/folder --canvas cairo 2>/dev/null"),
             &status);
  EXPECT_NE(status, 0);
  RunCommand(Htcli("print-png '" + html + "' /tmp --canvas wx 2>/dev/null"), &status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
