// The tab "Проверка" off screen, driven as a scanner drives it (QTest typing a
// code and Return into ScanEdit): boxes, pallets, the supply list, the box
// inventory label (printed into a PDF file, the clock pinned), unknown codes,
// command codes in the Russian layout, digits typed elsewhere on the tab, and
// the commands sheet's preview.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "app/app_fixture.h"
#include "app/supply/supply_assembly.h"
#include "controls/panel/panel.h"
#include "controls/preview/preview_controller.h"
#include "controls/preview/preview_frame.h"
#include "controls/printers/printer_paper.h"
#include "controls/views/list_view.h"
#include "core/base/datetime.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/element.h"
#include "platform/qt/qt_print.h"

namespace {

using httest::AppWindow;
using httest::U8;
using namespace ht;

std::string Str(const QString& S) {
  return S.toStdString();
}

struct TLabelQueue : THtPrinterQueue {
  THtQueueInfo Read(StringView) override {
    THtQueueInfo i;
    i.Media.push_back({u"w164h113", 5800, 4000, 0, 0, 0, 0});
    i.CustomSizes = true;
    return i;
  }
};

// Goods X: 250 g, 20 x 10 x 5 cm; Y: 100 g, 10 x 10 x 10 cm.
const char kConfig[] =
    "<config printer=\"XPrinter\"><wb:goods>"
    "<label name=\"Футболка X\" barcode=\"4600000000008\" size=\"42\" color=\"синий\" "
    "vendorcode=\"A1\" orientation=\"0\" mp=\"wb\" weight=\"250\" length=\"20\" width=\"10\" "
    "height=\"5\"/>"
    "<label name=\"Шорты Y\" barcode=\"4600000000015\" size=\"44\" orientation=\"0\" mp=\"wb\" "
    "weight=\"100\" length=\"10\" width=\"10\" height=\"10\"/>"
    "</wb:goods></config>";

struct SupplyWindow : AppWindow {
  std::string Pdf;
  FormatSettings Saved = DefaultFormatSettings();
  void SetUp() override {
    AppWindow::SetUp();
    FormatSettings ru = Saved;
    ru.DecimalSeparator = u',';
    ru.ThousandSeparator = u' ';
    SetDefaultFormatSettings(ru);
    SetPrinterQueue(std::make_shared<TLabelQueue>());
    Pdf = Root + "box.pdf";
    SelectPrinter = [this](StringView) { Printer().SetOutputFile(Utf8ToString(Pdf)); };
    Clock = [] { return EncodeDateTime(2026, 12, 18, 10, 15, 42, 0); };
    PrinterNames = {u"XPrinter"};
    Write("config.xml", kConfig);
    Write("images/no-image.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    Open();
    W->TabControl1->setCurrentWidget(W->TabItem2);
    W->TabItem2Click();
    Printer().ResetDocuments();
  }
  void TearDown() override {
    AppWindow::TearDown();
    SetPrinterQueue(nullptr);
    SetDefaultFormatSettings(Saved);
  }
  // What a scanner does: the code's keys, then Return.
  void Scan(const char* Code) {
    for (const QChar c : QString::fromUtf8(Code)) {
      if (c.unicode() < 0x80)
        QTest::keyClick(W->ScanEdit, char(c.unicode()));
      else  // a key of the Russian layout: its text, no Latin key code
        QTest::sendKeyEvent(QTest::Click, W->ScanEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(W->ScanEdit, Qt::Key_Return);
  }
  ht::THtXMLNode* Item(ht::THtXMLNode& List, int I) {
    return dynamic_cast<ht::THtXMLNode*>(List.GetNode(I));
  }
  std::string Attr(ht::THtXMLNode& List, int I, const char16_t* Name) {
    ht::THtXMLNode* n = Item(List, I);
    return n ? U8(n->GetAttribute(Name)) : "<none>";
  }
  std::string Card() {
    std::string c = U8(W->ScanPanel->HTML().Text());
    while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
    return c;
  }
};

TEST_F(SupplyWindow, ABoxOfOneKindClosesIntoTheSupplyWithItsLabel) {
  EXPECT_EQ(Str(W->Label14->text()), "");
  Scan("newbox");
  EXPECT_EQ(Str(W->Label14->text()), "Паллета #1 Короб #1");
  EXPECT_TRUE(W->BoxOpened);
  Scan("4600000000008");
  Scan("4600000000008");
  EXPECT_EQ(W->ScanEdit->text(), QString());
  ASSERT_EQ(W->ScanTotal->Count(), 1);
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"count"), "2");
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"weight"), "0.5");
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"volume"), "2");
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"name"), "Футболка X");
  EXPECT_EQ(Item(*W->ScanTotal, 0)->Tag(), u"item");
  EXPECT_EQ(W->ScanTotalPanel->Count(), 1);
  EXPECT_NE(U8(W->ScanTotalPanel->Doc()->InnerText()).find("0.5 кг., 2 л."), std::string::npos)
      << U8(W->ScanTotalPanel->Doc()->InnerText());
  EXPECT_NE(Card().find("<p class=\"name\">Футболка X</p>"), std::string::npos) << Card();
  EXPECT_NE(Card().find("250 г. &nbsp; 20 x 10 x 5 см."), std::string::npos) << Card();
  EXPECT_TRUE(W->CloseBox->isEnabled());

  Scan("closebox");
  EXPECT_FALSE(W->BoxOpened);
  ASSERT_EQ(W->SupplyTotal->Count(), 1);
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"name"), "Паллета #1 Короб #1");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"count"), "2");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"weight"), "0,5");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"volume"), "0,002");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"style"), "");
  EXPECT_EQ(W->SupplyPanel->Count(), 1);
  // One job, "Опись короба", with the box's totals and the pinned clock.
  EXPECT_EQ(Printer().Documents, 1);
  EXPECT_EQ(U8(Printer().Title), "Опись короба");
  EXPECT_TRUE(Exists("box.pdf"));
  const std::string html = U8(W->LastPrintHtml);
  EXPECT_NE(html.find("#1. &nbsp;2шт. 0,5кг. 18.12 10:15"), std::string::npos) << html;
  EXPECT_NE(html.find("Футболка X 42 синий"), std::string::npos) << html;
  EXPECT_NE(html.find("@page {size: 50mm 40mm portrait; margin: 1mm 2mm 0mm 2mm}"),
            std::string::npos)
      << html;
  // The closed box's items stay until the next box.
  EXPECT_EQ(W->ScanTotal->Count(), 1);
  Scan("newbox");
  EXPECT_EQ(W->ScanTotal->Count(), 0);
  EXPECT_EQ(Str(W->Label14->text()), "Паллета #1 Короб #2");
}

TEST_F(SupplyWindow, MixedBoxesAndUnknownCodes) {
  Scan("newbox");
  Scan("4600000000008");
  Scan("4600000000015");
  Scan("4600000000008");
  ASSERT_EQ(W->ScanTotal->Count(), 2);
  EXPECT_EQ(Attr(*W->ScanTotal, 1, u"weight"), "0.1");
  EXPECT_EQ(Attr(*W->ScanTotal, 1, u"volume"), "1");
  Scan("closebox");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"name"), "Паллета #1 Короб #1 микс (2)");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"style"), "color:navy");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"count"), "3");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"weight"), "0,6");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"volume"), "0,003");

  Scan("newbox");
  Scan("999");
  EXPECT_EQ(Card(), "<h3>Код 999 не найден</h3>");
  Scan("999");
  Scan("4600000000015");
  ASSERT_EQ(W->ScanTotal->Count(), 2);
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"barcode"), "0");
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"name"), "Код не найден");
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"style"), "color:red");
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"count"), "2");
  // A code is shown as text, never as markup.
  Scan("<b>x</b>");
  EXPECT_EQ(Card(), "<h3>Код &lt;b&gt;x&lt;/b&gt; не найден</h3>");
  Scan("closebox");
  ASSERT_EQ(W->SupplyTotal->Count(), 2);
  EXPECT_EQ(Attr(*W->SupplyTotal, 1, u"name"), "Паллета #1 Короб #2");
  EXPECT_EQ(Attr(*W->SupplyTotal, 1, u"style"), "color:red");
  EXPECT_EQ(Attr(*W->SupplyTotal, 1, u"count"), "1");  // unknown codes are no pieces
  EXPECT_NE(U8(W->LastPrintHtml).find("#2. &nbsp;4шт. 0,1кг."), std::string::npos)
      << U8(W->LastPrintHtml);
}

TEST_F(SupplyWindow, CommandCodes) {
  // Without an open box a known code shows its card and counts nothing.
  Scan("4600000000015");
  EXPECT_NE(Card().find("Шорты Y"), std::string::npos);
  EXPECT_EQ(W->ScanTotal->Count(), 0);
  EXPECT_TRUE(W->NewPallet->isEnabled());
  // A goods item whose barcode is a command is goods, not the command.
  W->Goods->Add(u"label")->SetAttr(u"barcode", u"newbox");
  dynamic_cast<ht::THtXMLNode*>(W->Goods->LastChild())->SetAttr(u"name", u"newbox");
  Scan("newbox");
  EXPECT_FALSE(W->BoxOpened);
  EXPECT_NE(Card().find("<p class=\"name\">newbox</p>"), std::string::npos);
  W->Goods->DeleteChild(W->Goods->FindNodebyAttr(u"label", u"barcode", u"newbox"));
  W->ShowGoods();
  // "cancel" only clears the field.
  const std::string card = Card();
  Scan("cancel");
  EXPECT_EQ(Card(), card);
  EXPECT_EQ(W->ScanEdit->text(), QString());
  EXPECT_FALSE(W->BoxOpened);
  // The Russian layout on the same keys, as a scanner types key codes.
  Scan("туцищч");
  EXPECT_TRUE(W->BoxOpened);
  EXPECT_EQ(Str(W->Label14->text()), "Паллета #1 Короб #1");
  Scan("сдщыуищч");  // closing needs a piece in the box first
  EXPECT_TRUE(W->BoxOpened);
  Scan("4600000000008");
  Scan("сдщыуищч");
  EXPECT_FALSE(W->BoxOpened);
  // Case matters.
  Scan("NEWBOX");
  EXPECT_FALSE(W->BoxOpened);
  EXPECT_EQ(Card(), "<h3>Код NEWBOX не найден</h3>");
}

TEST_F(SupplyWindow, NewPalletAfterAClosedBoxOpensItsFirstBox) {
  Scan("newbox");
  Scan("4600000000008");
  Scan("closebox");
  ASSERT_TRUE(W->NewPallet->isEnabled());
  Scan("newpallet");
  EXPECT_EQ(Str(W->Label14->text()), "Паллета #2 Короб #1");
  EXPECT_TRUE(W->BoxOpened);
  EXPECT_EQ(W->ScanTotal->Count(), 0);
  EXPECT_TRUE(W->NewSupply->isEnabled());
  EXPECT_FALSE(W->NewBox->isEnabled());
  Scan("4600000000008");
  Scan("closebox");
  EXPECT_EQ(Attr(*W->SupplyTotal, 1, u"name"), "Паллета #2 Короб #1");
}

// "newpallet" (or "Новая паллета") with scans in the open box closes that box
// first, as "Закрыть короб" does: its label prints and it joins the supply;
// then the next pallet starts with box 1 open and empty.
TEST_F(SupplyWindow, NewPalletClosesAFilledBoxFirst) {
  for (const bool button : {false, true}) {
    SCOPED_TRACE(button ? "button" : "scan");
    const int boxes = W->SupplyTotal->Count();
    W->LastPrintHtml.clear();
    if (W->NewBox->isEnabled()) Scan("newbox");
    Scan("4600000000008");
    Scan("4600000000015");
    const std::string heading = Str(W->Label14->text());
    if (button)
      W->NewPallet->click();
    else
      Scan("newpallet");
    ASSERT_EQ(W->SupplyTotal->Count(), boxes + 1);
    EXPECT_EQ(Attr(*W->SupplyTotal, boxes, u"name"), heading + " микс (2)");
    EXPECT_EQ(Attr(*W->SupplyTotal, boxes, u"count"), "2");
    EXPECT_EQ(Attr(*W->SupplyTotal, boxes, u"weight"), "0,35");
    EXPECT_NE(U8(W->LastPrintHtml).find("2шт. 0,4кг."), std::string::npos) << U8(W->LastPrintHtml);
    EXPECT_EQ(Str(W->Label14->text()), "Паллета #" + std::to_string(button ? 3 : 2) + " Короб #1");
    EXPECT_TRUE(W->BoxOpened);
    EXPECT_EQ(W->ScanTotal->Count(), 0);
    EXPECT_EQ(W->ScanTotalPanel->Count(), 0);
  }
  // An empty open box goes on as box 1 of the next pallet: nothing prints.
  Scan("4600000000015");  // enables "newpallet"
  W->ScanTotal->DeleteAllChildren();
  W->LastPrintHtml.clear();
  const int boxes = W->SupplyTotal->Count();
  Scan("newpallet");
  EXPECT_EQ(W->LastPrintHtml, u"");
  EXPECT_EQ(W->SupplyTotal->Count(), boxes);
  EXPECT_EQ(Str(W->Label14->text()), "Паллета #4 Короб #1");
  EXPECT_TRUE(W->BoxOpened);
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
}

// 20 scans of 205 g read 4.1 kg on the line, in the supply and on the label.
TEST_F(SupplyWindow, TwentyScansWeighTheirGrams) {
  W->Goods->Add(u"label")->SetAttr(u"barcode", u"2000000000206");
  auto* l = dynamic_cast<ht::THtXMLNode*>(W->Goods->LastChild());
  l->SetAttr(u"name", u"Кружка");
  l->SetAttr(u"weight", u"205");
  Scan("newbox");
  for (int i = 0; i < 20; ++i) Scan("2000000000206");
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"count"), "20");
  EXPECT_EQ(Attr(*W->ScanTotal, 0, u"weight"), "4.1");
  EXPECT_NE(U8(W->ScanTotalPanel->Doc()->InnerText()).find("4.1 кг."), std::string::npos)
      << U8(W->ScanTotalPanel->Doc()->InnerText());
  Scan("closebox");
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"weight"), "4,1");
  EXPECT_NE(U8(W->LastPrintHtml).find("20шт. 4,1кг."), std::string::npos) << U8(W->LastPrintHtml);
}

// A box of unknown codes only closes and prints (its lines have no weight).
TEST_F(SupplyWindow, ABoxOfUnknownCodesOnlyCloses) {
  Scan("newbox");
  Scan("999");
  Scan("4600000000008");  // enables "Закрыть короб"
  W->ScanTotal->DeleteChild(W->ScanTotal->GetNode(1));
  Scan("closebox");
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  EXPECT_FALSE(W->BoxOpened);
  EXPECT_EQ(Attr(*W->SupplyTotal, 0, u"style"), "color:red");
  EXPECT_NE(U8(W->LastPrintHtml).find("1шт. 0кг."), std::string::npos) << U8(W->LastPrintHtml);
}

TEST_F(SupplyWindow, DigitsTypedOnTheTabGoToTheScanField) {
  W->ScanEdit->setText(QStringLiteral("old"));
  for (QWidget* w : {static_cast<QWidget*>(W->ScanPanel), static_cast<QWidget*>(W->ScanTotalPanel),
                     static_cast<QWidget*>(W->SupplyPanel), static_cast<QWidget*>(W->NewBox)}) {
    SCOPED_TRACE(Str(w->objectName()));
    w->setFocus();
    QTest::keyClick(w, Qt::Key_7);
    EXPECT_EQ(W->ScanEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(W->ScanEdit->cursorPosition(), 1);
    EXPECT_TRUE(W->ScanEdit->hasFocus());
    W->ScanEdit->setText(QStringLiteral("old"));
  }
  // Other keys stay where they are.
  W->ScanPanel->setFocus();
  QTest::keyClick(W->ScanPanel, Qt::Key_A);
  EXPECT_EQ(W->ScanEdit->text(), QStringLiteral("old"));
  // The panels and lists are passed over by Tab.
  for (QWidget* w : {static_cast<QWidget*>(W->ScanPanel), static_cast<QWidget*>(W->ScanTotalPanel),
                     static_cast<QWidget*>(W->SupplyPanel)})
    EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus);
}

TEST_F(SupplyWindow, TheStateTableRowByRow) {
  struct State {
    int Box, Pallet;
    bool Opened, NewBox, CloseBox, NewPallet, NewSupply;
  };
  const auto state = [this] {
    return State{W->BoxIndex,
                 W->PalletIndex,
                 W->BoxOpened,
                 W->NewBox->isEnabled(),
                 W->CloseBox->isEnabled(),
                 W->NewPallet->isEnabled(),
                 W->NewSupply->isEnabled()};
  };
  const auto expect = [&](const char* Step, State E) {
    SCOPED_TRACE(Step);
    const State s = state();
    EXPECT_EQ(s.Box, E.Box);
    EXPECT_EQ(s.Pallet, E.Pallet);
    EXPECT_EQ(s.Opened, E.Opened);
    EXPECT_EQ(s.NewBox, E.NewBox);
    EXPECT_EQ(s.CloseBox, E.CloseBox);
    EXPECT_EQ(s.NewPallet, E.NewPallet);
    EXPECT_EQ(s.NewSupply, E.NewSupply);
  };
  expect("start", {0, 1, false, true, false, false, false});
  EXPECT_FALSE(W->Button5->isEnabled());
  EXPECT_FALSE(W->PrintSupply->isEnabled());
  EXPECT_FALSE(W->Button1->isEnabled());
  W->NewBox->click();
  expect("NewBoxClick", {1, 1, true, false, false, false, false});
  Scan("4600000000008");
  expect("known code", {1, 1, true, false, true, true, false});
  W->CloseBox->click();
  expect("CloseBoxClick", {1, 1, false, true, false, true, false});
  // The new pallet starts with its first box open (with none open every box
  // button would stay off for good).
  W->NewPallet->click();
  expect("NewPalletClick", {1, 2, true, false, false, false, true});
  Scan("4600000000008");
  expect("known code", {1, 2, true, false, true, true, true});
  W->NewSupply->click();
  expect("NewSupplyClick", {1, 1, true, false, true, true, true});
  EXPECT_EQ(Str(W->Label14->text()), "Паллета #1 Короб #1");
  EXPECT_EQ(W->SupplyTotal->Count(), 1);  // nothing empties the supply
  EXPECT_TRUE(W->ScanEdit->hasFocus());
}

TEST_F(SupplyWindow, WithoutAPrinterTheBoxStaysOpen) {
  W.reset();
  PrinterNames = {};
  Open();
  W->TabControl1->setCurrentWidget(W->TabItem2);
  Scan("newbox");
  Scan("4600000000008");
  Scan("closebox");
  EXPECT_EQ(W->TabControl1->currentWidget(), W->SettingsTab);
  EXPECT_EQ(Dialogs->Messages, std::vector<std::string>{"Пожалуйста выберите принтер"});
  EXPECT_TRUE(W->BoxOpened);
  EXPECT_TRUE(W->CloseBox->isEnabled());
  EXPECT_EQ(W->SupplyTotal->Count(), 0);
  EXPECT_EQ(Printer().Documents, 0);
  // "newpallet" closes the filled box first: it cannot either, and the pallet stays.
  Scan("newpallet");
  EXPECT_EQ(Dialogs->Messages.size(), 2u);
  EXPECT_TRUE(W->BoxOpened);
  EXPECT_EQ(W->PalletIndex, 1);
  EXPECT_EQ(W->ScanTotal->Count(), 1);
  EXPECT_EQ(W->SupplyTotal->Count(), 0);
}

TEST_F(SupplyWindow, ThePrintedCommandsOpenInThePreview) {
  // The sheet installed with the program.
  Write("commands.txt", httest::ReadFile(std::string(HT_SOURCE_DIR) + "/assets/commands.txt"));
  std::vector<std::string> shown;
  std::string text;
  PreviewWindowRunner = [&](THackForm& F) {
    shown.push_back(Str(F.windowTitle()) + " " + std::to_string(F.width()) + "x" +
                    std::to_string(F.height()));
    text = U8(F.PF->Controller->PrintDoc()->InnerText());
  };
  W->PrintCommands->click();
  PreviewWindowRunner = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>{"Print Preview 1200x800"});
  for (const char* t : {"Команды сканера", "Новый короб", "Закрыть короб", "Новая паллета"})
    EXPECT_NE(text.find(t), std::string::npos) << text;
  EXPECT_TRUE(Dialogs->Errors.empty());
  EXPECT_TRUE(W->ScanEdit->hasFocus());
  // A missing sheet is reported; the scan state stays.
  std::filesystem::remove(Root + "commands.txt");
  W->PrintCommands->click();
  EXPECT_EQ(Dialogs->Errors.size(), 1u);
}

}  // namespace

namespace {

using httest::AppWindow;
using httest::U8;

// The supply in progress lives in supply.xml: written after every scan and
// every box or pallet change, taken up by the next start (it lived in memory
// only, and a crash lost the boxes and started the numbering again at 1).
struct SupplyKept : SupplyWindow {
  struct TShown {
    int Box, Pallet;
    bool Opened, NewBox, CloseBox, NewPallet, NewSupply, PrintSupply;
    std::string Heading, Open, Closed;
    bool operator==(const TShown&) const = default;
  };
  TShown Shown() {
    return {W->BoxIndex,
            W->PalletIndex,
            W->BoxOpened,
            W->NewBox->isEnabled(),
            W->CloseBox->isEnabled(),
            W->NewPallet->isEnabled(),
            W->NewSupply->isEnabled(),
            W->PrintSupply->isEnabled(),
            Str(W->Label14->text()),
            U8(W->ScanTotalPanel->Doc() ? W->ScanTotalPanel->Doc()->InnerText() : ht::String()),
            U8(W->SupplyPanel->Doc() ? W->SupplyPanel->Doc()->InnerText() : ht::String())};
  }
  void Reopen() {
    W.reset();
    Open();
  }
};

std::ostream& operator<<(std::ostream& O, const SupplyKept::TShown& S) {
  return O << "box " << S.Box << " pallet " << S.Pallet << " opened " << S.Opened << " buttons "
           << S.NewBox << S.CloseBox << S.NewPallet << S.NewSupply << S.PrintSupply << " ["
           << S.Heading << "] open: " << S.Open << " closed: " << S.Closed;
}

// After every step a new window on the data folder shows the supply as it
// stands, on the tab "Проверка" with the scan field ready.
TEST_F(SupplyKept, ANewStartShowsTheSupplyAsItStood) {
  EXPECT_FALSE(Exists("supply.xml"));
  struct TStep {
    const char* Code;
    bool Changes;  // a scan without an open box changes nothing
  };
  const TStep steps[] = {{"newbox", true},         {"4600000000008", true},
                         {"4600000000008", true},  {"999", true},
                         {"4600000000015", true},  {"closebox", true},
                         {"4600000000015", false}, {"newbox", true},
                         {"4600000000015", true},  {"newpallet", true},
                         {"4600000000008", true},  {"closebox", true},
                         {"newbox", true}};
  std::string before = Read("supply.xml");
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Code);
    Scan(step.Code);
    const TShown shown = Shown();
    const std::string file = Read("supply.xml");
    EXPECT_EQ(file != before, step.Changes) << "every change is written";
    before = file;
    EXPECT_EQ(
        std::filesystem::status(Root + "supply.xml").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Reopen();
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(W->TabControl1->currentWidget(), W->TabItem2);
    EXPECT_EQ(W->focusWidget(), W->ScanEdit);
    EXPECT_EQ(Read("supply.xml"), file) << "a start writes nothing";
  }
  // The numbering went on: pallet 2, its second box.
  EXPECT_EQ(Str(W->Label14->text()), "Паллета #2 Короб #2");
  EXPECT_EQ(W->SupplyTotal->Count(), 3);
  EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
  // htcli reads the file as the window takes it up.
  int status = -1;
  const std::string out = httest::RunCommand(httest::Htcli("supply '" + Root + "'"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(
      out,
      "{\"pallet\":2,\"box\":2,\"opened\":true,\"buttons\":{\"newbox\":false,\"closebox\":false,"
      "\"newpallet\":true,\"newsupply\":true},\"heading\":\"\\u041f\\u0430\\u043b\\u043b\\u0435"
      "\\u0442\\u0430 #2 \\u041a\\u043e\\u0440\\u043e\\u0431 #2\",\"open\":[],\"boxes\":["
      "{\"name\":\"\\u041f\\u0430\\u043b\\u043b\\u0435\\u0442\\u0430 #1 \\u041a\\u043e\\u0440"
      "\\u043e\\u0431 #1 \\u043c\\u0438\\u043a\\u0441 (2)\",\"count\":\"3\",\"weight\":\"0,6\","
      "\"volume\":\"0,003\"},{\"name\":\"\\u041f\\u0430\\u043b\\u043b\\u0435\\u0442\\u0430 #1 "
      "\\u041a\\u043e\\u0440\\u043e\\u0431 #2\",\"count\":\"1\",\"weight\":\"0,1\",\"volume\":"
      "\"0,001\"},{\"name\":\"\\u041f\\u0430\\u043b\\u043b\\u0435\\u0442\\u0430 #2 \\u041a"
      "\\u043e\\u0440\\u043e\\u0431 "
      "#1\",\"count\":\"1\",\"weight\":\"0,25\",\"volume\":\"0,001\"}]}\n");
}

// "Новая поставка" starts the counting again and keeps the lists, in the file too.
TEST_F(SupplyKept, ANewSupplyIsKeptToo) {
  Scan("newbox");
  Scan("4600000000008");
  Scan("closebox");
  Scan("newpallet");
  W->NewSupply->click();
  const TShown shown = Shown();
  EXPECT_EQ(shown.Heading, "Паллета #1 Короб #1");
  Reopen();
  EXPECT_EQ(Shown(), shown);
}

// "Закрыть поставку" ends the supply after a yes: the lists empty, the counters
// as at start, supply.xml gone; a no changes nothing.
TEST_F(SupplyKept, FinishingTheSupplyRemovesIt) {
  EXPECT_FALSE(W->PrintSupply->isEnabled());
  Scan("newbox");
  EXPECT_TRUE(W->PrintSupply->isEnabled());
  Scan("4600000000008");
  Scan("closebox");
  const TShown shown = Shown();
  Dialogs->Answer = false;
  W->PrintSupply->click();
  ASSERT_EQ(Dialogs->Questions.size(), 1u);
  EXPECT_EQ(Dialogs->Questions[0],
            "Закрыть поставку? Её короба уйдут из списка, и номера коробов начнутся с первого.");
  EXPECT_EQ(Shown(), shown);
  EXPECT_TRUE(Exists("supply.xml"));
  Dialogs->Answer = true;
  W->PrintSupply->click();
  EXPECT_FALSE(Exists("supply.xml"));
  EXPECT_EQ(W->SupplyTotal->Count(), 0);
  EXPECT_EQ(W->ScanTotal->Count(), 0);
  EXPECT_EQ(Str(W->Label14->text()), "");
  EXPECT_EQ(W->BoxIndex, 0);
  EXPECT_FALSE(W->BoxOpened);
  EXPECT_TRUE(W->NewBox->isEnabled());
  EXPECT_FALSE(W->PrintSupply->isEnabled());
  EXPECT_TRUE(W->ScanEdit->hasFocus());
  Scan("newbox");
  EXPECT_EQ(Str(W->Label14->text()), "Паллета #1 Короб #1");
  // A start without a supply opens on the tab it always did.
  W->PrintSupply->click();
  Reopen();
  EXPECT_NE(W->TabControl1->currentWidget(), W->TabItem2);
  EXPECT_EQ(W->BoxIndex, 0);
}

// A supply.xml that does not parse, is cut short or is no supply is kept aside
// as config.xml is, and the window starts without a supply and says why.
TEST_F(SupplyKept, AnUnreadableFileIsKeptAside) {
  Scan("newbox");
  Scan("4600000000008");
  const std::string whole = Read("supply.xml");
  const std::string bad[] = {
      whole.substr(0, whole.find("<item") + 20),
      "not xml <<<",
      "<supply pallet=\"1\" box=\"two\" opened=\"1\" newbox=\"0\" closebox=\"1\" newpallet=\"1\" "
      "newsupply=\"0\"/>",
      "<config/>",
  };
  for (const std::string& b : bad) {
    SCOPED_TRACE(b);
    W.reset();
    Dialogs->Errors.clear();
    for (const auto& e : std::filesystem::directory_iterator(Root))
      if (e.path().filename().string().rfind("supply.xml.bad-", 0) == 0)
        std::filesystem::remove(e.path());
    Write("supply.xml", b);
    Open();
    QApplication::processEvents();
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_NE(Dialogs->Errors[0].find(Root + "supply.xml.bad-20260101-120000"), std::string::npos)
        << Dialogs->Errors[0];
    EXPECT_FALSE(Exists("supply.xml"));
    EXPECT_EQ(Read("supply.xml.bad-20260101-120000"), b);
    EXPECT_EQ(W->BoxIndex, 0);
    EXPECT_EQ(W->ScanTotal->Count(), 0);
    EXPECT_FALSE(W->PrintSupply->isEnabled());
    // htcli says why and leaves the file where it is.
    Write("supply.xml", b);
    int status = -1;
    httest::RunCommand(httest::Htcli("supply '" + Root + "' 2>/dev/null"), &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(Read("supply.xml"), b);
    std::filesystem::remove(Root + "supply.xml");
  }
}

}  // namespace
