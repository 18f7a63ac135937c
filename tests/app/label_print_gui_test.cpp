// The button "Печать" off screen: the print HTML with its page style, the label
// paper (a queue of the test's own), copies in one job, no printer chosen, and a
// label too big for its paper (nothing printed, the preview marked in red).
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "app/app_fixture.h"
#include "app/labels/label_print.h"
#include "controls/panel/panel.h"
#include "controls/printers/printer_paper.h"
#include "controls/views/list_view.h"
#include "css/style_sheet.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_print.h"

namespace {

using httest::AppWindow;
using httest::U8;
using namespace ht;

// A label printer offering one stock paper of 58 x 40 mm and custom sizes.
struct TLabelQueue : THtPrinterQueue {
  THtQueueInfo Read(StringView) override {
    THtQueueInfo i;
    i.Media.push_back({u"w164h113", 5800, 4000, 0, 0, 0, 0});
    i.CustomSizes = true;
    return i;
  }
};

const char kContextTemplate[] =
    "<div id=\"main\" printwidth=\"50\" printheight=\"40\">W={{width}} H={{height}} "
    "N={{name}} S=[{{size}}] T=[{{text}}]</div>";

struct LabelPrintWindow : AppWindow {
  std::string Pdf;
  void SetUp() override {
    AppWindow::SetUp();
    SetPrinterQueue(std::make_shared<TLabelQueue>());
    Pdf = Root + "out.pdf";
    SelectPrinter = [this](StringView) { Printer().SetOutputFile(Utf8ToString(Pdf)); };
    PrinterNames = {u"XPrinter XP-365B"};
    Write("config.xml",
          "<config template=\"ctx\" printer=\"XPrinter XP-365B\"><wb:goods><label name=\"Мыло\" "
          "barcode=\"4600000000008\" size=\" \" orientation=\"0\"/></wb:goods></config>");
    Write("templates/ctx.xml", kContextTemplate);
  }
  // Pure red pixels of the preview.
  int RedPixels() {
    QApplication::processEvents();
    const QImage shot = W->HtPanel1->grab().toImage();
    if (getenv("HT_SHOT")) shot.save(QString::fromUtf8(getenv("HT_SHOT")));
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) < 80 &&
            qBlue(shot.pixel(x, y)) < 80)
          ++n;
    return n;
  }
  void TearDown() override {
    AppWindow::TearDown();
    SetPrinterQueue(nullptr);
    Printer().SetCopies(1);
    Printer().SetResolution(300);
  }
};

TEST_F(LabelPrintWindow, PrintHtmlStartsWithThePageStyle) {
  Open();
  struct Case {
    int Orientation;
    const char* Size;
    const char* Start;
  } cases[] = {
      {0, "W=159px H=136px",
       "<style>body {font-family: Arial; font-size: 7pt;padding: 0 0; margin: 0 0} p {margin: 0 "
       "0}@page {size: 50mm 40mm portrait; margin: 2mm 4mm 2mm 4mm}</style>"},
      {1, "W=119px H=174px",
       "<style>body {font-family: Arial; font-size: 7pt;padding: 0 0; margin: 0 0} p {margin: 0 "
       "0}@page {size: 50mm 40mm landscape; margin: 2mm 3mm 2mm 5mm}</style>"},
  };
  // No goods item selected: the print has no "Товар не выбран" (the preview has).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Orientation);
    W->OrientationCombo->setCurrentIndex(c.Orientation);
    W->NameEdit->setText(QStringLiteral(" Мыло "));
    W->SizeEdit->setText(QStringLiteral("  "));
    W->PrintBtnClick();
    const std::string html = U8(W->LastPrintHtml);
    EXPECT_TRUE(html.starts_with(c.Start)) << html;
    EXPECT_NE(html.find(c.Size), std::string::npos) << html;
    EXPECT_NE(html.find("N=Мыло S=[] T=[]"), std::string::npos) << html;
    EXPECT_EQ(html.find("Товар не выбран"), std::string::npos) << html;
    EXPECT_NE(U8(W->HtPanel1->Doc()->InnerText()).find("Товар не выбран"), std::string::npos);
  }
  // A size and the editor's text reach the print; the name then does not.
  W->SizeEdit->setText(QStringLiteral(" 42 "));
  W->HtmlEditor1->SetHTML(u"<p>свой текст</p>");
  W->PrintBtnClick();
  const std::string html = U8(W->LastPrintHtml);
  EXPECT_NE(html.find("S=[42]"), std::string::npos) << html;
  EXPECT_NE(html.find("свой текст"), std::string::npos) << html;
  EXPECT_NE(html.find("N= "), std::string::npos) << html;
}

TEST_F(LabelPrintWindow, ThePaperIsAStockSizeWithinAMillimetreElseCustom) {
  httest::AppForTests();
  struct Case {
    float W, H, PaperW, PaperH;
  } cases[] = {{58, 40, 58, 40},
               {58.5f, 40, 58, 40},
               {57, 39.2f, 58, 40},
               {60, 40, 60, 40},
               {58, 41.5f, 58, 41.5f}};
  Printer().SetOutputFile(Utf8ToString(Pdf));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    app::SelectLabelPaper(c.W, c.H);
    const TPointF s = Printer().PageSizeMM();
    EXPECT_NEAR(s.X, c.PaperW, 0.01);
    EXPECT_NEAR(s.Y, c.PaperH, 0.01);
  }
}

TEST_F(LabelPrintWindow, CopiesGoAsOneJob) {
  Open();
  W->Labels->SetSelected(W->Labels->GetItem(0));
  W->CountEdit->setValue(3);
  Printer().ResetDocuments();
  W->PrintBtnClick();
  EXPECT_TRUE(Dialogs->Messages.empty());
  EXPECT_EQ(Printer().Documents, 1);
  EXPECT_EQ(Printer().Copies(), 3);
  EXPECT_TRUE(Exists("out.pdf"));
  EXPECT_FALSE(Exists("out-2.pdf"));
  EXPECT_FALSE(W->CalloutPanel1->isVisible());
  // The label's size (50 x 40 from the template) is the paper: custom here.
  const TPointF s = Printer().PageSizeMM();
  EXPECT_NEAR(s.X, 50, 0.01);
  EXPECT_NEAR(s.Y, 40, 0.01);
  if (httest::RunCommand("command -v pdfinfo") != "") {
    const std::string info = httest::RunCommand("pdfinfo '" + Pdf + "' 2>&1");
    // A PDF file holds the copies as pages of the one document.
    EXPECT_EQ(httest::PdfInfoPages(info), Printer().CopiesToPlay() == 1 ? 1 : 3) << info;
  }
}

TEST_F(LabelPrintWindow, WithoutAPrinterTheSettingsOpen) {
  PrinterNames = {};
  Open();
  W->TabControl1->setCurrentWidget(W->TabItem1);
  bool asked = false;
  SelectPrinter = [&](StringView) { asked = true; };
  W->PrintBtnClick();
  EXPECT_EQ(W->TabControl1->currentWidget(), W->SettingsTab);
  EXPECT_EQ(Dialogs->Messages, std::vector<std::string>{"Пожалуйста выберите принтер"});
  EXPECT_FALSE(asked);
  EXPECT_FALSE(Exists("out.pdf"));
}

// A first start has no templates: the seller is told, in the window's language,
// where they go; a saved template no longer there asks for another one.
TEST_F(LabelPrintWindow, WithoutATemplateTheSellerIsToldWhereTemplatesGo) {
  std::filesystem::remove(Root + "templates/ctx.xml");
  Open();
  ASSERT_EQ(W->TemplateCombo->count(), 0);
  W->PrintBtn->click();
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  EXPECT_EQ(Dialogs->Messages, std::vector<std::string>{"Нет шаблонов этикеток: положите шаблон "
                                                        "(файл .xml) в папку " +
                                                        Root + "templates"});
  EXPECT_FALSE(Exists("out.pdf"));
  // The seller puts one there and presses again: it is taken and the label prints.
  Write("templates/ctx.xml", kContextTemplate);
  W->Labels->SetSelected(W->Labels->GetItem(0));
  W->PrintBtn->click();
  EXPECT_EQ(W->TemplateCombo->currentText().toStdString(), "ctx");
  EXPECT_EQ(Dialogs->Messages.size(), 1u);
  EXPECT_TRUE(Exists("out.pdf"));
  Close();
  std::filesystem::remove(Pdf);
  Write("templates/other.xml", kContextTemplate);
  Dialogs->Messages.clear();
  Open();
  W->TemplateCombo->setCurrentIndex(-1);
  W->PrintBtn->click();
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  EXPECT_EQ(Dialogs->Messages, std::vector<std::string>{"Выберите шаблон этикетки"});
  EXPECT_FALSE(Exists("out.pdf"));
}

TEST_F(LabelPrintWindow, AGonePrinterIsReported) {
  SelectPrinter = nullptr;  // the real queues: this one is not among them
  Open();
  W->PrintBtn->click();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  // In the window's language (the printing layer's own text is English).
  EXPECT_EQ(Dialogs->Errors[0], "Принтер не найден: XPrinter XP-365B");
}

TEST_F(LabelPrintWindow, ALabelTooBigPrintsNothingAndIsMarked) {
  std::string big = "<div id=\"main\" printwidth=\"30\" printheight=\"20\">";
  for (int i = 0; i < 60; ++i) big += "<p>строка текста номер " + std::to_string(i) + "</p>";
  Write("templates/ctx.xml", big + "</div>");
  Open();
  EXPECT_EQ(W->HSize->value(), 30);
  W->Labels->SetSelected(W->Labels->GetItem(0));  // the preview shows the label
  EXPECT_EQ(RedPixels(), 0);
  Printer().ResetDocuments();
  W->PrintBtnClick();
  EXPECT_EQ(Printer().Documents, 0);
  EXPECT_FALSE(Exists("out.pdf"));
  EXPECT_TRUE(W->CalloutPanel1->isVisibleTo(W.get()));
  EXPECT_EQ(W->CalloutPanel1->text().toStdString(), "Текст не помещается в заданный размер");
  // The label's border in the preview turns red.
  EXPECT_GT(RedPixels(), 40);
  // The next edit hides the callout and renders the preview anew, unmarked.
  W->NameEdit->setText(QStringLiteral("x"));
  EXPECT_FALSE(W->CalloutPanel1->isVisibleTo(W.get()));
  EXPECT_EQ(RedPixels(), 0);
}

// A label whose barcode is empty or has a wrong check digit prints nothing and
// says why; its preview shows the label without a symbol, or the same message.
TEST_F(LabelPrintWindow, ALabelWithoutAValidCodePrintsNothing) {
  Write("templates/ctx.xml",
        "<div id=\"main\" printwidth=\"50\" printheight=\"40\">N={{name}} "
        "<barcode code=\"{{barcode}}\" type=\"auto\"/></div>");
  Open();
  W->Labels->SetSelected(W->Labels->GetItem(0));
  for (const char* code : {"", "4600000000006"}) {
    SCOPED_TRACE(code);
    W->BarcodeEdit->setText(QString::fromUtf8(code));
    const std::string preview = U8(W->HtPanel1->Doc()->InnerText());
    if (*code)
      EXPECT_NE(preview.find("Invalid barcode: 4600000000006"), std::string::npos) << preview;
    else
      EXPECT_NE(preview.find("N=Мыло"), std::string::npos) << preview;
    Printer().ResetDocuments();
    Dialogs->Errors.clear();
    W->PrintBtn->click();
    EXPECT_EQ(Printer().Documents, 0);
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_EQ(Dialogs->Errors[0], std::string("Invalid barcode: ") + code);
  }
  // A right code prints.
  W->BarcodeEdit->setText(QStringLiteral("4600000000008"));
  Printer().ResetDocuments();
  Dialogs->Errors.clear();
  W->PrintBtn->click();
  EXPECT_TRUE(Dialogs->Errors.empty());
  EXPECT_EQ(Printer().Documents, 1);
}

// A region of a document printed as one picture filling the page.
TEST_F(LabelPrintWindow, PrintAsBitmapFillsThePage) {
  httest::AppForTests();
  Printer().SetOutputFile(Utf8ToString(Pdf));
  Printer().SetResolution(203);
  app::SelectLabelPaper(58, 40);
  THtDocument d(&CanvasFMXClass(), false, &MainEngineConfig());
  d.Parse(
      u"<body style=\"margin:0\"><div style=\"width:100px;height:50px;background:black\">"
      u"</div></body>");
  d.Title = u"picture";
  Printer().ResetDocuments();
  app::PrintAsBitmap(d, TRect{0, 0, 219, 151});
  EXPECT_EQ(Printer().Documents, 1);
  ASSERT_TRUE(Exists("out.pdf"));
  if (httest::RunCommand("command -v pdftoppm") == "") return;
  httest::RunCommand("pdftoppm -r 96 -png -singlefile '" + Pdf + "' '" + Root + "page'");
  const QImage page(QString::fromStdString(Root + "page.png"));
  ASSERT_FALSE(page.isNull());
  // The black box's 100 x 50 CSS pixels in the page's top left corner.
  EXPECT_LT(qGray(page.pixel(50, 25)), 60);
  EXPECT_GT(qGray(page.pixel(150, 25)), 200);
  EXPECT_GT(qGray(page.pixel(50, 80)), 200);
}

}  // namespace
