// Printing a recording through a real CUPS queue: a CUPS-PDF printer writes the
// job as a PDF, which pdfinfo and pdftotext judge. The test starts the CUPS
// daemon when none runs and stops the one it started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/qt/qt_print.h"
#include "qt_test_app.h"
#include "test_util.h"

namespace {

using namespace ht;
namespace fs = std::filesystem;

const char* kQueue = "QuorvineCupsPdf";

bool SchedulerRunning() {
  return httest::RunCommand("lpstat -r 2>&1").find("is running") != std::string::npos;
}

// The CUPS daemon for one test: the running one, or one started here.
class Cups {
 public:
  Cups() {
    if (SchedulerRunning()) return;
    fs::create_directories("/run/cups");
    FPid = fork();
    if (FPid == 0) {
      execl("/usr/sbin/cupsd", "cupsd", "-f", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !SchedulerRunning(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~Cups() {
    httest::RunCommand(std::string("lpadmin -x ") + kQueue + " 2>&1");
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }
  bool Running() const { return SchedulerRunning(); }

 private:
  pid_t FPid = -1;
};

// The newest PDF in the CUPS-PDF output folders newer than Since.
fs::path NewestPdf(fs::file_time_type Since) {
  fs::path best;
  fs::file_time_type bestTime = Since;
  for (const char* dir : {"/root/PDF", "/var/spool/cups-pdf"}) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
      if (e.path().extension() != ".pdf") continue;
      const auto t = e.last_write_time(ec);
      if (!ec && t > bestTime) {
        bestTime = t;
        best = e.path();
      }
    }
  }
  return best;
}

TEST(QtCupsPrint, LabelPrintsThroughACupsPdfQueue) {
  if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf"))
    GTEST_SKIP() << "cups and printer-driver-cups-pdf are not installed";
  Cups cups;
  ASSERT_TRUE(cups.Running());
  int status = 0;
  const std::string out = httest::RunCommand(std::string("lpadmin -p ") + kQueue +
                                                 " -E -v cups-pdf:/ -m "
                                                 "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>&1",
                                             &status);
  ASSERT_EQ(status, 0) << out;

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

  const auto before = fs::file_time_type::clock::now();
  Printer().SetPrinterName(Utf8ToString(kQueue));
  Printer().SetPageSizeMM(58, 40);
  ASSERT_TRUE(rec.Print(nullptr, u"Label job"));

  fs::path pdf;
  for (int i = 0; i < 300 && pdf.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pdf = NewestPdf(before);
  }
  ASSERT_FALSE(pdf.empty()) << httest::RunCommand(
      "lpstat -W all -o 2>&1; tail -20 /var/log/cups/error_log 2>&1");
  // The queue creates the file before it has written it: wait until it reads as a whole PDF
  // (a loaded machine can take seconds).
  std::string info;
  std::smatch m;
  const std::regex pageSize("Page size:\\s*([0-9.]+) x ([0-9.]+) pts");
  for (int i = 0; i < 150; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    info = httest::RunCommand("pdfinfo '" + pdf.string() + "' 2>&1");
    if (std::regex_search(info, m, pageSize)) break;
  }
  ASSERT_TRUE(std::regex_search(info, m, pageSize)) << info;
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
  fs::remove(pdf);
}

}  // namespace
