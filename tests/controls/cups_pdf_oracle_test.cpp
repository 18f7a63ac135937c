// Paper of a CUPS-PDF queue of a private scheduler: the queue's stock paper,
// chosen by size, comes out at the queue's own size (pdfinfo).
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "controls/printers/printer_paper.h"
#include "cups_pdf_queue.h"
#include "platform/qt/qt_print.h"
#include "platform_qt/qt_test_app.h"

namespace {

using namespace ht;

bool Installed() {
  for (const char* f : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf",
                        "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"})
    if (!std::filesystem::exists(f)) return false;
  return true;
}

// One page with a black box at CSS (8, 60) to (158, 100).
struct BoxPage {
  std::unique_ptr<THtFontCollection> fonts = CanvasFMXClass().CreateFontCollection();
  THtMetaCanvasFMX rec;
  BoxPage(float W, float H) {
    rec.FontCollection = fonts.get();
    rec.BeginPaging(W, H, 96, TCSSOrientation::coPortrait);
    rec.FillRectangle(rec.GetBrush(0xFF000000), 8, 60, 150, 40);
    rec.EndPaging();
  }
};

// The label road on a queue of the scheduler: the queue's own paper list, a
// stock size chosen from it and printed at that size.
TEST(CupsPdfQueue, AStockPaperOfTheQueueIsPrintedAtItsSize) {
  if (!Installed()) GTEST_SKIP() << "cups and printer-driver-cups-pdf are not installed";
  httest::CupsPdfQueue queue;
  ASSERT_TRUE(queue.Ready()) << queue.Log();
  httest::TestApp();
  SetPrinterQueue(nullptr);
  Printer().SetPrinterName(Utf8ToString(queue.Queue()));
  const THtPapers papers = THtPrinter::ListPapers();
  ASSERT_GT(papers.size(), 10u);
  EXPECT_TRUE(THtPrinter::SupportsCustomPaperSize());  // the driver takes custom sizes
  int64_t id = 0;
  float w = 0, h = 0;
  ASSERT_TRUE(THtPrinter::HasPaperSize(148, 210, id, w, h, 1.0f));  // A5
  THtPrinter::SetPaperSize(int32_t(id));
  BoxPage a5(w, h);
  ASSERT_TRUE(a5.rec.Print(nullptr, u"A5"));
  const std::vector<std::string> pdfs = queue.WaitForPdfs();
  ASSERT_EQ(pdfs.size(), 1u) << queue.Log();
  const std::string info = httest::RunCommand("pdfinfo '" + pdfs[0] + "' 2>&1");
  const auto [pw, ph] = httest::PdfInfoPageSize(info);
  // The queue's own A5, 421 x 595 points, not the 148 x 210 mm asked for.
  EXPECT_NEAR(pw, w * 72 / 25.4, 0.5) << info;
  EXPECT_NEAR(ph, h * 72 / 25.4, 0.5) << info;
  EXPECT_NE(info.find("(A5)"), std::string::npos) << info;
  int jobs = 0;
  for (int i = 0; i < 100 && (jobs = queue.CompletedJobs()) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(jobs, 1);
}

}  // namespace
