// Printing a recording through a real CUPS queue: a CUPS-PDF printer of a
// private scheduler writes the job as a PDF, which pdfinfo and pdftoppm judge.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <regex>

#include "cups_pdf_queue.h"
#include "platform/qt/qt_print.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace {

using namespace ht;
namespace fs = std::filesystem;

TEST(QtCupsPrint, LabelPrintsThroughACupsPdfQueue) {
  if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf"))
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

}  // namespace
