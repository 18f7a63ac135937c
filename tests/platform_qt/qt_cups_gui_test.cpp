// Printing a recording through a real CUPS queue: a CUPS-PDF printer of a
// private scheduler writes the job as a PDF, which pdfinfo and pdftoppm judge.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <chrono>
#include <regex>
#include <thread>

#include "cups_pdf_queue.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace {

using namespace ht;
namespace fs = std::filesystem;

bool CupsPdfInstalled() {
  return fs::exists("/usr/sbin/cupsd") && fs::exists("/usr/lib/cups/backend/cups-pdf");
}

// Page N's size in points as pdfinfo gives it.
std::pair<double, double> PageSize(const std::string& Info, int N) {
  std::smatch m;
  const std::regex re("Page +" + std::to_string(N) + " size:\\s*([0-9.]+) x ([0-9.]+) pts");
  if (!std::regex_search(Info, m, re)) return {0, 0};
  return {std::stod(m[1]), std::stod(m[2])};
}

TEST(QtCupsPrint, LabelPrintsThroughACupsPdfQueue) {
  if (!CupsPdfInstalled())
    GTEST_SKIP() << "cups and printer-driver-cups-pdf are not installed";
  httest::CupsPdfQueue queue;
  ASSERT_TRUE(queue.Ready()) << queue.Log();

  httest::TestApp();
  auto fonts = CanvasFMXClass().CreateFontCollection();
  THtMetaCanvasFMX rec;
  rec.FontCollection = fonts.get();
  rec.BeginPaging(58, 40, 96, TCSSOrientation::coPortrait);
  THtTextStyle ts;
  ts.Color = 0xFF000000;
  rec.DrawString(u"OZON 4607001234567", {8, 8, 210, 40}, fonts->GetFont(u"Arial", 16, {}), ts, 1,
                 -1);
  rec.FillRectangle(rec.GetBrush(0xFF000000), 8, 60, 150, 40);
  rec.EndPaging();

  Printer().SetPrinterName(Utf8ToString(queue.Queue()));
  Printer().SetPageSizeMM(58, 40);
  ASSERT_TRUE(rec.Print(nullptr, u"Label job"));

  const std::vector<std::string> pdfs = queue.WaitForPdfs();
  ASSERT_EQ(pdfs.size(), 1u) << queue.Log();
  const fs::path pdf = pdfs[0];
  const std::string info = httest::RunCommand("pdfinfo '" + pdf.string() + "' 2>&1");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s*([0-9.]+) x ([0-9.]+) pts")))
      << info;
  EXPECT_NEAR(std::stod(m[1]), 58 * 72 / 25.4, 0.5) << info;
  EXPECT_NEAR(std::stod(m[2]), 40 * 72 / 25.4, 0.5) << info;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  // The queue re-distils the job, so its text has no Unicode map for pdftotext:
  // judge the picture instead.
  const fs::path png = fs::path(httest::TempDir()) / "qtcanvas_cups_page";
  httest::RunCommand("pdftoppm -r 96 -png -singlefile '" + pdf.string() + "' '" + png.string() +
                     "'");
  QImage page(QString::fromStdString(png.string() + ".png"));
  ASSERT_FALSE(page.isNull());
  int ink = 0;
  for (int y = 8; y < 30; ++y)
    for (int x = 8; x < 200; ++x) ink += qGray(page.pixel(x, y)) < 128;
  EXPECT_GT(ink, 150);                          // the text line
  EXPECT_LT(qGray(page.pixel(80, 80)), 40);     // the black box
  EXPECT_GT(qGray(page.pixel(190, 130)), 215);  // paper
}

// A document that turns its pages prints as one job and one file, each page
// the way round it was laid out: a forced break with an orientation on the empty
// first page turns that page, and the pages after each break follow it.
TEST(QtCupsPrint, TurnedPagesPrintAsOneJob) {
  if (!CupsPdfInstalled()) GTEST_SKIP() << "cups and printer-driver-cups-pdf are not installed";
  httest::CupsPdfQueue queue;
  ASSERT_TRUE(queue.Ready()) << queue.Log();
  httest::TestApp();
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  InstallQtLayoutBinding(config);
  struct Case {
    const char16_t* Body;
    std::vector<bool> Landscape;  // the pages, in order
  };
  const Case cases[] = {
      {u"<p>one</p><p style=\"page-break-before:always\" orientation=\"landscape\">two</p>"
       u"<p style=\"page-break-before:always\" orientation=\"portrait\">three</p>",
       {false, true, false}},
      {u"<p style=\"page-break-before:always\" orientation=\"landscape\">one</p>"
       u"<p style=\"page-break-before:always\" orientation=\"portrait\">two</p>",
       {true, false}},
  };
  size_t jobs = 0;
  for (const Case& c : cases) {
    THtDocument doc(CanvasFMXClass().PrintCanvasClass(), false, &config);
    doc.Parse(u"<html><head><style>@page {size: A4; margin: 10mm}</style></head><body>" +
              String(c.Body) + u"</body></html>");
    doc.GeneratePagesForPrint(0, 0, false, 0);
    ASSERT_EQ(doc.Surface().PageCount(), int32_t(c.Landscape.size()));
    const THtPage* first = doc.Surface().GetPage(0);
    Printer().SetPrinterName(Utf8ToString(queue.Queue()));
    Printer().SetPageSizeMM(first->WidthMM, first->HeightMM);
    ASSERT_TRUE(doc.Print(nullptr, false));
    EXPECT_EQ(Printer().Documents, 1);
    ++jobs;
    const std::vector<std::string> pdfs = queue.WaitForPdfs(jobs);
    ASSERT_EQ(pdfs.size(), jobs) << queue.Log();
    const std::string info = httest::RunCommand(
        "pdfinfo -f 1 -l " + std::to_string(c.Landscape.size()) + " '" + pdfs.back() + "' 2>&1");
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.Landscape.size())),
              std::string::npos)
        << info;
    for (size_t k = 0; k < c.Landscape.size(); ++k) {
      const auto [w, h] = PageSize(info, int(k + 1));
      EXPECT_NEAR(w, c.Landscape[k] ? 842 : 595, 0.5) << k << "\n" << info;
      EXPECT_NEAR(h, c.Landscape[k] ? 595 : 842, 0.5) << k << "\n" << info;
    }
  }
  int done = 0;
  for (int i = 0; i < 100 && (done = queue.CompletedJobs()) < int(jobs); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(done, int(jobs));
}

}  // namespace
