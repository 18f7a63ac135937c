// Labels and a box inventory label printed by the window onto a real CUPS queue
// (a private scheduler with a CUPS-PDF queue), the window under Xvfb and driven
// with QTest. Each PDF the queue writes is judged from outside: pdfinfo's page
// size is the label's, pdftoppm draws the page at 300 dpi, zbarimg and
// ZXingReader read the goods' barcode from it and tesseract reads the goods'
// name (the pages are pictures: pdftotext has nothing to read).
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <regex>
#include <sstream>

#include "app/app_fixture.h"
#include "controls/printers/printer_paper.h"
#include "controls/views/list_view.h"
#include "controls/xvfb_child.h"
#include "cups_pdf_queue.h"
#include "platform/qt/qt_print.h"

namespace {

using httest::AppWindow;
using httest::RunCommand;

// The shell prints "yes" only when the tool is on the path, so a missing tool gives an empty
// string and the comparison fails.
bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

struct TGoods {
  const char* Name;
  const char* Barcode;
};
// The order matters: entry i becomes item i of the goods list and is matched with the i-th PDF.
// Each barcode needs a right EAN-13 check digit: for 4600000000008, 4 + 3 * 6 = 22, and 8 brings
// it to 30.
const TGoods kGoods[] = {{"Футболка синяя", "4600000000008"},
                         {"Шорты летние", "4601234567893"},
                         {"Носки белые", "2000000012346"}};

// What a person reads on the page: the barcode (both readers) and the words.
struct TPageReading {
  // Zbar keeps zbarimg's raw line, symbology prefix and newline included; Zxing holds just the
  // quoted text, and is empty when nothing was read.
  std::string Zbar, Zxing, Ocr;
  // In PDF points, 72 to the inch.
  double W = 0, H = 0;
};
TPageReading ReadPage(const std::string& Pdf) {
  TPageReading r;
  const auto [w, h] = httest::PdfInfoPageSize(RunCommand("pdfinfo '" + Pdf + "' 2>&1"));
  r.W = w;
  r.H = h;
  // pdftoppm adds ".png" itself, so the name is kept without it: "x.pdf" is drawn into
  // "x.pdf-300.png".
  const std::string png = Pdf + "-300";
  RunCommand("pdftoppm -r 300 -png -singlefile '" + Pdf + "' '" + png + "'");
  r.Zbar = RunCommand("zbarimg -q '" + png + ".png' 2>/dev/null");
  std::smatch m;
  const std::string z = RunCommand("ZXingReader '" + png + ".png' 2>/dev/null");
  if (std::regex_search(z, m, std::regex("Text:\\s*\"([^\"]*)\""))) r.Zxing = m[1];
  r.Ocr = RunCommand("tesseract '" + png + ".png' - -l rus 2>/dev/null");
  // HT_KEEP_PAGES=DIR keeps the pictures, to look at.
  if (const char* keep = std::getenv("HT_KEEP_PAGES"))
    RunCommand("cp '" + png + ".png' '" + keep + "/'");
  return r;
}

struct CupsPrint : AppWindow {
  // Null when SetUp skips; GoogleTest still calls TearDown then, where resetting a null pointer
  // does nothing.
  std::unique_ptr<httest::CupsPdfQueue> Queue;
  void SetUp() override {
    if (!httest::InXvfbChild()) GTEST_SKIP() << "runs under Xvfb (CupsPrintXvfb)";
    AppWindow::SetUp();
    Queue = std::make_unique<httest::CupsPdfQueue>();
    ASSERT_TRUE(Queue->Ready()) << Queue->Log();
    ht::SetPrinterQueue(nullptr);
    ht::Printer().SetResolution(300);
    PrinterNames = {ht::Utf8ToString(Queue->Queue())};
    std::string goods;
    for (const TGoods& g : kGoods)
      goods += std::string("<label name=\"") + g.Name + "\" barcode=\"" + g.Barcode +
               "\" orientation=\"0\" mp=\"wb\" weight=\"250\" length=\"20\" width=\"10\" "
               "height=\"5\"/>";
    // The queue's name here must equal the one in PrinterNames, and "ean" must match the
    // template's file name, for the window to start with both chosen.
    Write("config.xml", "<config template=\"ean\" printer=\"" + Queue->Queue() + "\"><wb:goods>" +
                            goods + "</wb:goods></config>");
    Write("templates/ean.xml",
          "<div id=\"main\" printwidth=\"58\" printheight=\"40\"><p style=\"font-size:12pt\">"
          "{{name}}</p><barcode code=\"{{barcode}}\" type=\"auto\" height=\"60\"/></div>");
    Write("images/no-image.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    // Comes last, because the window reads the configuration and the templates as it opens.
    Open();
  }
  void TearDown() override {
    // The window closes before the scheduler it prints to goes away.
    AppWindow::TearDown();
    Queue.reset();
  }
};

// The label's 58 x 40 mm in points.
constexpr double kPtW = 58 * 72 / 25.4, kPtH = 40 * 72 / 25.4;

TEST_F(CupsPrint, ThreeGoodsLabels) {
  W->TabControl1->setCurrentWidget(W->TabItem1);
  for (int i = 0; i < 3; ++i) {
    // The button prints the selected item, so each pass selects first and sends a job of its own.
    W->Labels->SetSelected(W->Labels->GetItem(i));
    QTest::mouseClick(W->PrintBtn, Qt::LeftButton);
  }
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  // The scheduler writes its files in the background, after the clicks have returned.
  const std::vector<std::string> pdfs = Queue->WaitForPdfs(3);
  // Fatal on a wrong count, since the loop below indexes the list.
  ASSERT_EQ(pdfs.size(), 3u) << Queue->Log();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kGoods[i].Name);
    const TPageReading r = ReadPage(pdfs[size_t(i)]);
    // 58 x 40 mm is about 164.4 x 113.4 points; the tolerance of half a point is under 0.2 mm.
    EXPECT_NEAR(r.W, kPtW, 0.5);
    EXPECT_NEAR(r.H, kPtH, 0.5);
    EXPECT_EQ(r.Zbar, std::string("EAN-13:") + kGoods[i].Barcode + "\n");
    EXPECT_EQ(r.Zxing, kGoods[i].Barcode);
    std::string word;
    // The name is looked up word by word, so a line break or odd spacing in the recognised text
    // does not fail the test.
    for (std::istringstream words(kGoods[i].Name); words >> word;)
      EXPECT_NE(r.Ocr.find(word), std::string::npos) << word << " in " << r.Ocr;
  }
}

TEST_F(CupsPrint, TheBoxInventoryLabel) {
  W->TabControl1->setCurrentWidget(W->TabItem2);
  // Typed as a scanner would send them, each code ended by Return. The same goods scanned twice
  // must be counted as one line of two pieces, hence "2шт" below, and "closebox" is what ends the
  // box and prints its label.
  for (const char* code : {"newbox", kGoods[0].Barcode, kGoods[0].Barcode, "closebox"}) {
    QTest::keyClicks(W->ScanEdit, QString::fromUtf8(code));
    QTest::keyClick(W->ScanEdit, Qt::Key_Return);
  }
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  EXPECT_FALSE(W->BoxOpened);
  const std::vector<std::string> pdfs = Queue->WaitForPdfs(1);
  ASSERT_EQ(pdfs.size(), 1u) << Queue->Log();
  const TPageReading r = ReadPage(pdfs[0]);
  EXPECT_NEAR(r.W, kPtW, 0.5);
  EXPECT_NEAR(r.H, kPtH, 0.5);
  EXPECT_NE(r.Ocr.find("Футболка"), std::string::npos) << r.Ocr;
  EXPECT_NE(r.Ocr.find("2шт"), std::string::npos) << r.Ocr;
}

// htcli label-print: the same road into a PDF file.
TEST(LabelPrintCommand, PrintsAFittingLabelAndRefusesAnOverflowingOne) {
  for (const char* t : {"pdfinfo", "pdftoppm", "zbarimg"})
    if (!Has(t)) GTEST_SKIP() << t << " is not installed";
  const std::string dir = httest::TempDir() + "label-print/";
  std::filesystem::create_directories(dir);
  const std::string tpl =
      httest::TempFile("label-print/t.xml",
                       "<div id=\"main\" printwidth=\"58\" printheight=\"40\"><p>{{name}}</p>"
                       "<barcode code=\"{{barcode}}\" type=\"auto\" height=\"50\"/></div>");
  const std::string fields = httest::TempFile(
      "label-print/f.json", "{\"name\": \"Кружка\", \"barcode\": \"4600000000008\"}");
  int status = -1;
  // Only standard output is captured, as the report is compared whole below.
  std::string out = RunCommand("QT_QPA_PLATFORM=offscreen '" HT_HTCLI "' label-print '" + tpl +
                                   "' '" + fields + "' '" + dir + "a.pdf' 300 2>/dev/null",
                               &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "pages 1\noverflow no\nprinted yes\n");
  const auto [w, h] = httest::PdfInfoPageSize(RunCommand("pdfinfo '" + dir + "a.pdf' 2>&1"));
  EXPECT_NEAR(w, kPtW, 0.5);
  EXPECT_NEAR(h, kPtH, 0.5);
  RunCommand("pdftoppm -r 300 -png -singlefile '" + dir + "a.pdf' '" + dir + "a'");
  EXPECT_EQ(RunCommand("zbarimg -q '" + dir + "a.png' 2>/dev/null"), "EAN-13:4600000000008\n");
  // 15 x 10 mm holds neither the name nor the code: nothing is written.
  const std::string small = httest::TempFile(
      "label-print/s.json",
      "{\"name\": \"Кружка\", \"barcode\": \"4600000000008\", \"width\": 15, \"height\": 10}");
  // The fields' own width and height take the place of the template's 58 x 40. A different output
  // name keeps the first run's PDF out of the check that no file appears.
  out = RunCommand("QT_QPA_PLATFORM=offscreen '" HT_HTCLI "' label-print '" + tpl + "' '" + small +
                       "' '" + dir + "b.pdf' 2>/dev/null",
                   &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("printed no"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "b.pdf"));
}

}  // namespace

// In a plain run the fixture skips its tests; this suite runs them again in a child process under
// Xvfb, where InXvfbChild() holds.
HT_XVFB_SUITE(CupsPrintXvfb, CupsPrint)
