// The CUPS-PDF queue of the tests: a page printed through Qt's printer comes out
// as a PDF of the page's size, judged with pdfinfo and pdftoppm.
#include <gtest/gtest.h>

#include <QImage>
#include <regex>

#include "cups_pdf_queue.h"
#include "platform/qt/qt_print.h"
#include "platform_qt/qt_test_app.h"

namespace {

using namespace ht;

TEST(CupsPdfQueue, APagePrintedThroughQtComesOutAsPdf) {
  for (const char* f : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf",
                        "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"})
    if (!std::filesystem::exists(f))
      GTEST_SKIP() << f << " is missing (cups, printer-driver-cups-pdf)";
  httest::CupsPdfQueue queue;
  ASSERT_TRUE(queue.Ready()) << queue.Log();

  httest::TestApp();
  auto fonts = CanvasFMXClass().CreateFontCollection();
  THtMetaCanvasFMX rec;
  rec.FontCollection = fonts.get();
  rec.BeginPaging(58, 40, 96, TCSSOrientation::coPortrait);
  rec.FillRectangle(rec.GetBrush(0xFF000000), 8, 60, 150, 40);
  rec.EndPaging();

  Printer().SetPrinterName(Utf8ToString(queue.Queue()));
  EXPECT_EQ(Printer().PrinterName(), Utf8ToString(queue.Queue()));
  Printer().SetPageSizeMM(58, 40);
  ASSERT_TRUE(rec.Print(nullptr, u"Queue test"));

  const std::vector<std::string> pdfs = queue.WaitForPdfs();
  ASSERT_EQ(pdfs.size(), 1u) << queue.Log();
  const std::string info = httest::RunCommand("pdfinfo '" + pdfs[0] + "' 2>&1");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s*([0-9.]+) x ([0-9.]+) pts")))
      << info;
  EXPECT_NEAR(std::stod(m[1]), 58 * 72 / 25.4, 0.5) << info;
  EXPECT_NEAR(std::stod(m[2]), 40 * 72 / 25.4, 0.5) << info;
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_EQ(queue.CompletedJobs(), 1);
  // The black box at CSS (8, 60) to (158, 100) is where it was drawn.
  const std::string png = httest::TempDir() + "cups_pdf_page";
  httest::RunCommand("pdftoppm -r 96 -png -singlefile '" + pdfs[0] + "' '" + png + "'");
  QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_LT(qGray(page.pixel(80, 80)), 40);
  EXPECT_GT(qGray(page.pixel(80, 40)), 215);
}

}  // namespace
