// Goods labels printed the way the application prints them: the label's paper set
// through THtPrinter, the report template (name, price, an EAN-13 barcode element)
// turned into HTML with inline SVG, laid out on the Qt print canvas, paged with
// its @page rule and printed at a label printer's 203 dpi only when it fits on one
// page. pdfinfo and pdftotext judge the PDF; zbarimg and ZXingReader read the code
// from pdftoppm's 203-dpi picture of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "controls/printers/printer_paper.h"
#include "cups_pdf_queue.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "platform_qt/qt_test_app.h"
#include "reports/document/report_elements.h"
#include "test_util.h"

namespace {

using namespace ht;
namespace fs = std::filesystem;
using httest::RunCommand;

constexpr char kCode[] = "5901234123457";

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

// What zbarimg and ZXingReader read from the PDF's page drawn at Dpi.
std::pair<std::string, std::string> Decode(const std::string& Pdf, int Dpi = 203) {
  const std::string png = Pdf + "-" + std::to_string(Dpi);
  RunCommand("pdftoppm -r " + std::to_string(Dpi) + " -png -singlefile '" + Pdf + "' '" + png +
             "'");
  std::string zbar = RunCommand("zbarimg -q '" + png + ".png' 2>/dev/null");
  const std::string zxing = RunCommand("ZXingReader '" + png + ".png' 2>/dev/null");
  std::smatch m;
  std::string text;
  if (std::regex_search(zxing, m, std::regex("Text:\\s*\"([^\"]*)\""))) text = m[1];
  return {zbar, text};
}

struct LabelPrint : ::testing::Test {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  void SetUp() override {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm", "zbarimg", "ZXingReader"})
      if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
    httest::TestApp();
    InstallQtLayoutBinding(Config);
    Config.Start();
    SetPrinterQueue(nullptr);
    Printer().SetResolution(203);
  }
  void TearDown() override { Printer().SetCopies(1); }

  // The label template of the application: name, price and the code as a
  // barcode element BarWidth CSS pixels wide.
  static String Template(StringView Size, int BarWidth) {
    return u"<html><head><style>@page {size: " + String(Size) +
           u"; margin: 2mm 3mm 2mm 5mm} body {margin: 0; font-family: Arial}</style></head>"
           u"<body><div style=\"font-size:12px\">Футболка хлопковая</div>"
           u"<div style=\"font-size:18px\"><b>1299 руб.</b></div>"
           u"<barcode type=\"CodeEAN13\" code=\"" +
           Utf8ToString(kCode) + u"\" height=\"50\" width=\"" +
           Utf8ToString(std::to_string(BarWidth)) + u"\"></barcode></body></html>";
  }

  // The application's road: the printer takes the label's paper (the queue's
  // stock size within a millimetre, else a custom size), the template is laid
  // out and paged, and it prints only when it fits on one page unclipped.
  // Whether it printed.
  bool PrintLabel(float WidthMM, float HeightMM, StringView Size, int BarWidth, bool Bitmap,
                  std::unique_ptr<THtDocument>* Keep = nullptr) {
    int64_t id = 0;
    float w = 0, h = 0;
    if (THtPrinter::HasPaperSize(WidthMM, HeightMM, id, w, h, 1.0f))
      THtPrinter::SetPaperSize(int32_t(id));
    else
      THtPrinter::SetCustomPaperSize(WidthMM, HeightMM);
    auto d = std::make_unique<THtDocument>(CanvasFMXClass().PrintCanvasClass(), false, &Config);
    d->Parse(ReportElementsToHtml(Template(Size, BarWidth)));
    d->GeneratePagesForPrint(0, 0, false, 0);
    const bool fits = d->Surface().PageCount() == 1 && !d->PageOverflow;
    const bool printed = fits && d->Print(nullptr, Bitmap);
    if (Keep) *Keep = std::move(d);
    return printed;
  }
};

// A template with a DOCTYPE keeps standards mode through the report elements:
// a percentage height in a body of auto height is auto, as on screen and in
// Chromium's print (a root 50 mm high on a 40 mm page takes two pages, nothing
// overflows); without one the template stays in quirks mode.
TEST_F(LabelPrint, TemplateKeepsItsModeOnThePrintRoad) {
  struct Case {
    const char16_t* Head;
    bool Quirks;
  } cases[] = {{u"<!DOCTYPE html>", false}, {u"<!-- label -->\n<!DOCTYPE html>\n", false},
               {u"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Head));
    auto d = std::make_unique<THtDocument>(CanvasFMXClass().PrintCanvasClass(), false, &Config);
    d->Parse(ReportElementsToHtml(
        String(c.Head) +
        u"<html><head><style>@page {size: 50mm 40mm; margin: 0} html {height: 50mm}</style>"
        u"</head><body><div id=a style=\"height:50%\"></div></body></html>"));
    EXPECT_EQ(d->IsQuirksMode(), c.Quirks);
    if (c.Quirks) continue;
    d->GeneratePagesForPrint(0, 0, false, 0);
    EXPECT_EQ(d->Surface().PageCount(), 2);
    EXPECT_FALSE(d->PageOverflow);
    const TElement* a = nullptr;
    for (THtNode* n = d.get(); n && !a; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == u"a") a = e;
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->BorderRect().Bottom - a->BorderRect().Top, 0);
  }
}

TEST_F(LabelPrint, VectorLabelsToAPdfFile) {
  struct Case {
    const char16_t* Size;
    float W, H;  // the paper, millimetres
    int BarWidth;
    double PtW, PtH;
  };
  const Case cases[] = {{u"58mm 40mm", 58, 40, 180, 164.4, 113.4},
                        {u"50mm 40mm landscape", 40, 50, 110, 113.4, 141.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Size));
    const std::string pdf = httest::TempDir() + "vector-" + std::to_string(int(c.H)) + ".pdf";
    Printer().SetOutputFile(Utf8ToString(pdf));
    std::unique_ptr<THtDocument> d;
    ASSERT_TRUE(PrintLabel(c.W, c.H, c.Size, c.BarWidth, false, &d))
        << "pages " << d->Surface().PageCount() << " overflow " << d->PageOverflow;
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_EQ(httest::PdfInfoPages(info), 1) << info;
    auto [w, h] = httest::PdfInfoPageSize(info);
    if ((w > h) != (c.PtW > c.PtH)) std::swap(w, h);  // any way up
    EXPECT_NEAR(w, c.PtW, 0.5) << info;
    EXPECT_NEAR(h, c.PtH, 0.5) << info;
    const std::string text = RunCommand("pdftotext '" + pdf + "' - 2>&1");
    EXPECT_NE(text.find("Футболка хлопковая"), std::string::npos) << text;
    EXPECT_NE(text.find("1299 руб."), std::string::npos) << text;
    const auto [zbar, zxing] = Decode(pdf);
    EXPECT_EQ(zbar, std::string("EAN-13:") + kCode + "\n");
    EXPECT_EQ(zxing, kCode);
  }
}

TEST_F(LabelPrint, PictureModeThroughACupsPdfQueue) {
  for (const char* f : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf",
                        "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"})
    if (!fs::exists(f)) GTEST_SKIP() << f << " is not installed";
  httest::CupsPdfQueue queue;
  ASSERT_TRUE(queue.Ready()) << queue.Log();
  Printer().SetPrinterName(Utf8ToString(queue.Queue()));
  const auto jobsDone = [&queue](int Want) {
    int jobs = 0;
    for (int i = 0; i < 200 && (jobs = queue.CompletedJobs()) < Want; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return jobs;
  };

  // One copy: the page of the label's size, the code readable.
  ASSERT_TRUE(PrintLabel(58, 40, u"58mm 40mm", 180, true));
  std::vector<std::string> pdfs = queue.WaitForPdfs(1);
  ASSERT_EQ(pdfs.size(), 1u) << queue.Log();
  const std::string info = RunCommand("pdfinfo '" + pdfs[0] + "' 2>&1");
  EXPECT_EQ(httest::PdfInfoPages(info), 1) << info;
  const auto [w, h] = httest::PdfInfoPageSize(info);
  EXPECT_NEAR(w, 164.4, 0.5) << info;
  EXPECT_NEAR(h, 113.4, 0.5) << info;
  EXPECT_EQ(Decode(pdfs[0]).first, std::string("EAN-13:") + kCode + "\n");
  // The queue's driver redraws the 203-dpi picture at its own 300 dpi; drawn once
  // more at 203 its bar edges blur past ZXing's reach, so ZXing reads the page at
  // the picture's own resolution.
  std::smatch m;
  const std::string images = RunCommand("pdfimages -list '" + pdfs[0] + "' 2>&1");
  ASSERT_TRUE(
      std::regex_search(images, m, std::regex("image +\\d+ +\\d+ .* (\\d+) +\\d+ +\\S+ +\\S+\\n")))
      << images;
  EXPECT_EQ(Decode(pdfs[0], std::stoi(m[1])).second, kCode) << images;
  EXPECT_EQ(jobsDone(1), 1);

  // Three copies go to the queue as one job.
  Printer().SetCopies(3);
  ASSERT_TRUE(PrintLabel(58, 40, u"58mm 40mm", 180, true));
  pdfs = queue.WaitForPdfs(2);
  ASSERT_EQ(pdfs.size(), 2u) << queue.Log();
  EXPECT_EQ(jobsDone(2), 2) << queue.Log();
  // The scheduler's page log: job 2 printed 3 pages, its copies.
  const std::string folder = fs::path(queue.Socket()).parent_path().string();
  const std::string log = httest::ReadFile(folder + "/log/page_log");
  EXPECT_TRUE(
      std::regex_search(log, std::regex(queue.Queue() + " \\S+ \\d+ \\[[^\\]]*\\] total 3 ")))
      << log;
  EXPECT_EQ(httest::PdfInfoPages(RunCommand("pdfinfo '" + pdfs[1] + "' 2>&1")), 3);
  Printer().SetCopies(1);

  // A barcode wider than the label is flagged; the road prints nothing.
  std::unique_ptr<THtDocument> d;
  EXPECT_FALSE(PrintLabel(58, 40, u"58mm 40mm", 300, true, &d));
  EXPECT_TRUE(d->PageOverflow);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(queue.CompletedJobs(), 2);
  EXPECT_EQ(queue.WaitForPdfs(3, 1).size(), 2u);
}

TEST(LabelPrinter, CopiesOutsideOneTo999AreRefused) {
  httest::TestApp();
  for (const int n : {0, -1, 1000}) {
    try {
      Printer().SetCopies(n);
      ADD_FAILURE() << n << " copies were taken";
    } catch (const Exception& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), "Invalid number of copies: " + std::to_string(n));
    }
  }
  EXPECT_EQ(Printer().Copies(), 1);
}

}  // namespace
