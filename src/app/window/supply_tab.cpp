// The tab "Проверка": supply assembly by scanning. The scanner types a code and
// Return into ScanEdit; goods count into the open box, command codes open and
// close boxes and pallets, and closing a box prints its inventory label.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "app/labels/label_print.h"
#include "app/settings/app_config.h"
#include "app/settings/dialog_service.h"
#include "app/supply/supply_assembly.h"
#include "app/window/main_window.h"
#include "controls/panel/panel.h"
#include "controls/preview/preview_frame.h"
#include "controls/views/list_view.h"
#include "core/base/exception.h"
#include "core/html/html_encode.h"
#include "core/io/files.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"
#include "platform/qt/qt_strings.h"
#include "reports/document/report_document.h"

namespace app {

using namespace ht;

namespace {

// Styles for the card panel alone. BuildScanTab sets them once, and later SetHTML calls swap only
// the content, so the hint, the goods card and the message about an unknown code share these
// rules.
const char16_t* const kScanPanelStyles =
    u"body{font-family:'Segoe UI';font-size:10pt;padding:10px}"
    u"h1,h2,h3,h4{text-align:center;color:red;margin-top:30vh}"
    u"img{margin:10px}.name{color:navy}";
const char16_t* const kScanPanelHtml = u"<h3 style=\"color:silver\">отсканируйте код</h3>";

// Rendered against the goods node that FindGoods returns, so the placeholder names have to match
// the names used in the goods data.
const char16_t* const kCardTemplate =
    u"<p style=\"text-align: center\"><img src=\"images\\{{mp}}\\{{barcode}}.jpg\" "
    u"width=\"100px\"></p><p class=\"name\">{{name}}</p><p>Цвет: <b>{{color}}</b></p>"
    u"<p>Размер: <b>{{size}}</b></p><p>Артикул: <b>{{vendorcode}}</b></p>"
    u"<p>{{weight}} г. &nbsp; {{length}} x {{width}} x {{height}} см.</p>";

const char16_t* const kScanItemTemplate =
    u"<div id=\"{{barcode}}\" class=\"item\" style=\"{{style}}\">\r\n"
    u"  <div class=\"detail\">{{count}}</div>\r\n"
    u"  <div class=\"info\">{{@weight}}{{weight}} кг., {{volume}} л.{{/weight}}</div>\r\n"
    u"  <div class=\"icon\"><img src=\"images/{{mp}}/{{barcode}}.jpg\"/></div>\r\n"
    u"  <div class=\"name\">{{name}}</div>\r\n"
    u"  <div>{{vendorcode}} {{size}} {{color}}</div>\r\n"
    u"</div>";
const char16_t* const kSupplyItemTemplate =
    u"<div id=\"{{barcode}}\" class=\"item\" style=\"{{style}}\">\r\n"
    u"  <div class=\"detail\">{{count}}</div>\r\n"
    u"  <div class=\"info\">{{@weight}}{{weight}} кг., {{volume}} m3{{/weight}}</div>\r\n"
    u"  <div class=\"name\">{{name}}</div>\r\n"
    u"</div>";
const char16_t* const kInfoStyle = u".info {float: right; margin-right: 10px; color: silver }";
// Appended after kListStyles for the supply list alone. With equal specificity the later CSS rule
// wins, so the order of concatenation decides which .item sizes apply.
const char16_t* const kSupplyItemStyle = u".item {min-height: 16px; padding: 10px 10px 10px 10px}";
const char16_t* const kFinishSupplyQuestion =
    u"Закрыть поставку? Её короба уйдут из списка, и номера коробов начнутся с первого.";

}  // namespace

// Builds the four columns (scan field and card, open box, closed boxes, buttons) and wires them
// up. It has to run before TakeUpSupply, ShowSupplyState or SaveSupply, because these use the
// widgets created here without a null check.
void TForm4::BuildScanTab() {
  auto* grid = new QGridLayout(TabItem2);
  grid->setContentsMargins(4, 4, 4, 4);
  auto* left = new QVBoxLayout;
  ScanEdit = new QLineEdit(TabItem2);
  ScanEdit->setObjectName(QStringLiteral("ScanEdit"));
  QFont big = ScanEdit->font();
  big.setPointSize(16);
  ScanEdit->setFont(big);
  auto* caption = new QLabel(QStringLiteral("Баркод"), TabItem2);
  caption->setBuddy(ScanEdit);
  left->addWidget(caption);
  left->addWidget(ScanEdit);
  connect(ScanEdit, &QLineEdit::returnPressed, this,
          [this] { Guard([this] { ScanEditKeyDown(); }); });

  // One loader serves the card panel and both lists, so an image URL resolves the same way in all
  // three.
  const auto getImage = [this](THtDocument*, StringView Url, TElement*) {
    return LabelsOldGetImage(Url);
  };
  ScanPanel = new THtPanel(TabItem2, FEngine);
  ScanPanel->setObjectName(QStringLiteral("ScanPanel"));
  ScanPanel->SetStyles(kScanPanelStyles);
  ScanPanel->SetHTML(kScanPanelHtml);
  ScanPanel->OnGetImage = getImage;
  left->addWidget(ScanPanel, 1);
  grid->addLayout(left, 0, 0, 2, 1);

  auto* mid = new QVBoxLayout;
  Label14 = new QLabel(TabItem2);
  Label14->setObjectName(QStringLiteral("Label14"));
  QFont heading = Label14->font();
  heading.setPointSize(18);
  Label14->setFont(heading);
  mid->addWidget(Label14);
  ScanTotalPanel = new THtListview(TabItem2, FEngine);
  ScanTotalPanel->setObjectName(QStringLiteral("ScanTotalPanel"));
  ScanTotalPanel->SetStyles(String(kListStyles) + kInfoStyle);
  ScanTotalPanel->SetTemplate(kScanItemTemplate);
  ScanTotalPanel->OnGetImage = getImage;
  mid->addWidget(ScanTotalPanel, 1);
  grid->addLayout(mid, 0, 1, 2, 1);

  auto* right = new QVBoxLayout;
  Label19 = new QLabel(QStringLiteral("Всего"), TabItem2);
  Label19->setObjectName(QStringLiteral("Label19"));
  right->addWidget(Label19);
  SupplyPanel = new THtListview(TabItem2, FEngine);
  SupplyPanel->setObjectName(QStringLiteral("SupplyPanel"));
  SupplyPanel->SetStyles(String(kListStyles) + kInfoStyle + kSupplyItemStyle);
  SupplyPanel->SetTemplate(kSupplyItemTemplate);
  SupplyPanel->OnGetImage = getImage;
  right->addWidget(SupplyPanel, 1);
  grid->addLayout(right, 0, 2, 2, 1);

  // Takes the member pointer by reference, so a single call creates the button, stores it in the
  // form and returns it for the layout.
  auto button = [this](QPushButton*& B, const char* Name, StringView Caption) {
    B = new QPushButton(ToQString(Caption), TabItem2);
    B->setObjectName(QString::fromLatin1(Name));
    // A clicked button keeps the keyboard focus. The filter lets eventFilter catch the first digit
    // of the next scan there and hand it to ScanEdit.
    B->installEventFilter(this);
    return B;
  };
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(button(NewBox, "NewBox", u"Новый короб"));
  buttons->addWidget(button(CloseBox, "CloseBox", u"Закрыть короб"));
  buttons->addWidget(button(NewPallet, "NewPallet", u"Новая паллета"));
  buttons->addWidget(button(Button5, "Button5", u"Закрыть паллету"));
  buttons->addWidget(button(NewSupply, "NewSupply", u"Новая поставка"));
  buttons->addWidget(button(PrintSupply, "PrintSupply", u"Закрыть поставку"));
  buttons->addWidget(button(Button1, "Button1", u"Отменить сканирование"));
  buttons->addStretch(1);
  buttons->addWidget(button(PrintCommands, "PrintCommands", u"Распечатать команды"));
  grid->addLayout(buttons, 0, 3, 2, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 4);
  grid->setColumnStretch(2, 3);
  // Button1 has no key handler of its own on the form; it still passes digits on.
  for (QPushButton* b : {CloseBox, NewPallet, Button5, NewSupply, PrintSupply, Button1})
    b->setEnabled(false);
  connect(NewBox, &QPushButton::clicked, this, [this] { Guard([this] { NewBoxClick(); }); });
  connect(CloseBox, &QPushButton::clicked, this, [this] { Guard([this] { CloseBoxClick(); }); });
  connect(NewPallet, &QPushButton::clicked, this, [this] { Guard([this] { NewPalletClick(); }); });
  // Button5 and NewPallet share a handler, since starting the next pallet also finishes the
  // current one.
  connect(Button5, &QPushButton::clicked, this, [this] { Guard([this] { NewPalletClick(); }); });
  connect(NewSupply, &QPushButton::clicked, this, [this] { Guard([this] { NewSupplyClick(); }); });
  connect(PrintSupply, &QPushButton::clicked, this,
          [this] { Guard([this] { PrintSupplyClick(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { ScanEdit->setFocus(); });
  connect(PrintCommands, &QPushButton::clicked, this,
          [this] { Guard([this] { PrintCommandsClick(); }); });

  // The card panel and the lists take no focus by the Tab key; digits typed on
  // them go to the scan field.
  for (QAbstractScrollArea* p : {static_cast<QAbstractScrollArea*>(ScanPanel),
                                 static_cast<QAbstractScrollArea*>(ScanTotalPanel),
                                 static_cast<QAbstractScrollArea*>(SupplyPanel)}) {
    p->setFocusPolicy(Qt::ClickFocus);
    // A scroll area receives its mouse and key input through its viewport, so the focus policy and
    // the event filter are set on both widgets.
    p->viewport()->setFocusPolicy(Qt::ClickFocus);
    p->installEventFilter(this);
    p->viewport()->installEventFilter(this);
  }
  QWidget* order[] = {ScanEdit,  NewBox,      CloseBox, NewPallet,    Button5,
                      NewSupply, PrintSupply, Button1,  PrintCommands};
  // setTabOrder links two widgets at a time, so the loop chains each entry to the one before it
  // and starts at index 1.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// The type test comes first because it is what makes the cast to QKeyEvent valid. ScanEdit may
// still be null if an event arrives before the tab is built, and it is invisible while another tab
// is shown; in both cases keys keep their normal meaning. Returning true consumes the digit, so
// the watched widget does not handle it too.
bool TForm4::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress && ScanEdit && ScanEdit->isVisible() &&
      ScanTotalPanelKeyDown(static_cast<QKeyEvent*>(Event)))
    return true;
  return QWidget::eventFilter(Watched, Event);
}

// Takes over a key press only when its text is a single digit 0 to 9; arrows, Return and letters
// return false and go their usual way. For a scanned 4601, the 4 arrives here and moves the focus,
// and 601 is then typed straight into ScanEdit.
bool TForm4::ScanTotalPanelKeyDown(QKeyEvent* Event) {
  const QString t = Event->text();
  if (t.size() != 1 || t[0] < u'0' || t[0] > u'9') return false;
  ScanEdit->setFocus();
  // Replaces whatever the field held, so the digit starts a new code instead of extending a
  // leftover one.
  ScanEdit->setText(t);
  ScanEdit->setCursorPosition(1);
  return true;
}

// Call this after every change of PalletIndex or BoxIndex. The label is more than display:
// CloseBoxClick reads its text back as the title of the closed box.
void TForm4::UpdateBoxHeading() {
  Label14->setText(ToQString(BoxHeading(PalletIndex, BoxIndex)));
}

void TForm4::ScanEditKeyDown() {
  // The text is copied before anything else, because the field is cleared when this method ends.
  const String code = FromQString(ScanEdit->text());
  struct TClear {
    QLineEdit* E;
    // Clearing in a destructor covers the early return and an exception from CountScan or
    // SaveSupply as well. Otherwise the next scan would be appended to the old code.
    ~TClear() { E->clear(); }
  } clear{ScanEdit};
  if (code.empty()) return;
  CountScan(code);
  // Every scan is kept before the next one is read.
  SaveSupply();
}

// Tries the code as goods, then as a command, and last as unknown. Goods win, so a goods code that
// equals a command code is counted and not executed.
void TForm4::CountScan(const String& Code) {
  if (THtXMLNode* label = FindGoods(Goods, Code)) {
    NewPallet->setEnabled(true);
    THtTemplate card(kCardTemplate);
    ScanPanel->SetHTML(card.Render(label));
    // With no box open the scan only shows the card; nothing is counted.
    if (!BoxOpened) return;
    CloseBox->setEnabled(true);
    bool added = false;
    // CountGoods changes the tree and reports through added whether the row is new. The list then
    // needs AddItem for a new row and UpdateItem for one it already shows.
    THtXMLNode* item = CountGoods(*ScanTotal, *label, added);
    if (added)
      ScanTotalPanel->AddItem(item);
    else
      ScanTotalPanel->UpdateItem(item);
    return;
  }
  // A command code obeys the enabled state of its button, so scanning it can do no more than a
  // click could. A close-box code scanned while CloseBox is disabled is ignored, and is not
  // reported as unknown either.
  switch (ScanCommand(Code)) {
    case TScanCommand::scCancel:
      return;
    case TScanCommand::scNewBox:
      if (NewBox->isEnabled()) NewBoxClick();
      return;
    case TScanCommand::scCloseBox:
      if (CloseBox->isEnabled()) CloseBoxClick();
      return;
    case TScanCommand::scNewPallet:
      if (NewPallet->isEnabled()) NewPalletClick();
      return;
    case TScanCommand::scNone:
      break;
  }
  // The code is shown as text: a scanned code is no markup.
  ScanPanel->SetHTML(u"<h3>Код " + HTMLEncode(Code) + u" не найден</h3>");
  if (!BoxOpened) return;
  bool added = false;
  // CountUnknown is not given the code, so the tree cannot tell one unknown code from another.
  // CloseBox is left as it was, unlike after a goods scan.
  THtXMLNode* item = CountUnknown(*ScanTotal, added);
  if (added)
    ScanTotalPanel->AddItem(item);
  else
    ScanTotalPanel->UpdateItem(item);
}

// Opens the next box: BoxIndex goes from 0 to 1 for the first one, and the heading follows.
void TForm4::NewBoxClick() {
  ++BoxIndex;
  UpdateBoxHeading();
  NewBox->setEnabled(false);
  CloseBox->setEnabled(false);
  // CloseBoxClick leaves the scans of the closed box in ScanTotal and on screen, so they have to
  // be dropped here, or they would count towards the new box.
  ScanTotal->DeleteAllChildren();
  ScanTotalPanel->Load(ScanTotal.get());
  ScanEdit->setFocus();
  BoxOpened = true;
  // Saving comes last because SaveSupply records BoxOpened and the button states as they are at
  // that moment.
  SaveSupply();
}

// Printing comes first, before any state changes. A false result or an exception from
// PrintBoxClick therefore leaves the box open with its scans, and closing can be tried again.
void TForm4::CloseBoxClick() {
  // Without a printer, or when printing fails, the box stays open.
  if (!PrintBoxClick()) return;
  CloseBox->setEnabled(false);
  NewBox->setEnabled(true);
  // Guards against entering the same box twice: once BoxOpened is false, another call prints the
  // label again but adds nothing to the supply.
  if (BoxOpened) {
    AddSupplyBox(*SupplyTotal, *ScanTotal, FromQString(Label14->text()));
    SupplyPanel->Load(SupplyTotal.get());
  }
  BoxOpened = false;
  SaveSupply();
}

// Example: pallet 1, box 3 holds scans. CloseBoxClick prints and files it under the heading of box
// 3, NewBoxClick opens box 4, and the lines below turn that into pallet 2, box 1.
void TForm4::NewPalletClick() {
  // A box holding scans is closed first, its label printed, as "Закрыть короб"
  // closes it (without a printer it stays open and the pallet does not change).
  if (BoxOpened && ScanTotal->Count() > 0) {
    CloseBoxClick();
    if (BoxOpened) return;
  }
  // The new pallet starts with its first box open: an empty open box goes on
  // as that box, else one is opened (no box open would leave no button to open one).
  if (!BoxOpened) NewBoxClick();
  // The numbers may change only after the old box is filed, because its title comes from the
  // heading made of the old numbers.
  ++PalletIndex;
  BoxIndex = 1;
  UpdateBoxHeading();
  NewSupply->setEnabled(true);
  // Stays disabled until CountScan finds goods again, which keeps a second click from skipping a
  // pallet number.
  NewPallet->setEnabled(false);
  NewBox->setEnabled(false);
  CloseBox->setEnabled(false);
  ScanTotal->DeleteAllChildren();
  ScanTotalPanel->Load(ScanTotal.get());
  ScanEdit->setFocus();
  SaveSupply();
}

// Restarts the numbering only. The scans of the open box, the list of closed boxes and BoxOpened
// stay as they are.
void TForm4::NewSupplyClick() {
  PalletIndex = 1;
  BoxIndex = 1;
  UpdateBoxHeading();
  ScanEdit->setFocus();
  SaveSupply();
}

// Prints nothing: after confirmation it empties both trees and returns the tab to its starting
// state. The focus is set before the question, so it is on the scan field whichever answer is
// given.
void TForm4::PrintSupplyClick() {
  ScanEdit->setFocus();
  if (!Dialogs().Confirm(this, kFinishSupplyQuestion)) return;
  ScanTotal->DeleteAllChildren();
  SupplyTotal->DeleteAllChildren();
  ScanTotalPanel->Load(ScanTotal.get());
  SupplyPanel->Load(SupplyTotal.get());
  ScanPanel->SetHTML(kScanPanelHtml);
  // The default state also resets the numbers and buttons. SaveSupply after it removes the saved
  // file if SupplyEmpty then holds.
  ShowSupplyState(TSupplyState{});
  SaveSupply();
}

// The buttons themselves hold part of the state, so it is read back from them. In Qt isEnabled is
// also false when a parent is disabled, so a save made while the tab is disabled would record
// these buttons as off. PrintSupply is left out because it follows from SupplyEmpty.
TSupplyState TForm4::SupplyState() const {
  TSupplyState s;
  s.PalletIndex = PalletIndex;
  s.BoxIndex = BoxIndex;
  s.BoxOpened = BoxOpened;
  s.NewBox = NewBox->isEnabled();
  s.CloseBox = CloseBox->isEnabled();
  s.NewPallet = NewPallet->isEnabled();
  s.NewSupply = NewSupply->isEnabled();
  return s;
}

// The reverse of SupplyState: a field added to one has to be added to the other, or it is lost on
// restart. It neither reloads the lists nor sets PrintSupply; callers do that.
void TForm4::ShowSupplyState(const TSupplyState& State) {
  PalletIndex = State.PalletIndex;
  BoxIndex = State.BoxIndex;
  BoxOpened = State.BoxOpened;
  NewBox->setEnabled(State.NewBox);
  CloseBox->setEnabled(State.CloseBox);
  NewPallet->setEnabled(State.NewPallet);
  NewSupply->setEnabled(State.NewSupply);
  // The heading shows once a box has been opened.
  if (BoxIndex > 0)
    UpdateBoxHeading();
  else
    Label14->clear();
}

// Brings the file in line with the tab: an empty supply has no file, any other is written when its
// text has changed.
void TForm4::SaveSupply() {
  const TSupplyState state = SupplyState();
  const bool empty = SupplyEmpty(state, *ScanTotal, *SupplyTotal);
  PrintSupply->setEnabled(!empty);
  const String file = Root + kSupplyFile;
  if (empty) {
    std::error_code ec;
    // A file that does not exist is no error for remove, so repeated saves of an empty supply pass
    // quietly; ec is set only on a real failure.
    std::filesystem::remove(FileNameToPath(file), ec);
    if (ec) throw EFCreateError(u"Cannot remove " + file + u": " + Utf8ToString(ec.message()));
    FSavedSupply.clear();
    return;
  }
  const std::unique_ptr<THtXMLNode> n = SupplyToXML(state, *ScanTotal, *SupplyTotal);
  String text = n->Code();
  if (text == FSavedSupply) return;  // nothing changed since the last write
  WriteDataFile(*n, Root, kSupplyFile);
  // Remembered only after the write has succeeded. If WriteDataFile throws, the texts still differ
  // and the next save tries again.
  FSavedSupply = std::move(text);
}

// Restores an unfinished supply at start. A read error is kept in SupplyError instead of being
// thrown, so the tab still comes up.
void TForm4::TakeUpSupply(StringView Now) {
  TSupplyState state;
  const TDataFileLoad load = LoadDataFile(Root, kSupplyFile, u"supply", Now, [&](THtXMLNode& N) {
    SupplyFromXML(N, state, *ScanTotal, *SupplyTotal);
  });
  if (!load.Error.empty())
    SupplyError = u"Незаконченная поставка не прочитана, её файл сохранён как " + load.BadFile +
                  u":\r\n" + load.Error;
  // The trees and state are filled by now, so the widgets can follow them. PrintSupply is set
  // separately below, since calling SaveSupply for it could write or remove the file during
  // loading.
  ShowSupplyState(state);
  ScanTotalPanel->Load(ScanTotal.get());
  SupplyPanel->Load(SupplyTotal.get());
  PrintSupply->setEnabled(!SupplyEmpty(state, *ScanTotal, *SupplyTotal));
  // Makes the loaded text the baseline for SaveSupply, so a save that yields the same text does
  // not rewrite the file.
  if (load.Existed) FSavedSupply = load.Node->Code();
}

// False means that no printer was selected. A printing failure arrives as an exception instead,
// and CloseBoxClick relies on both to keep the box open.
bool TForm4::PrintBoxClick() {
  if (!SelectLabelPrinter()) return false;
  LastPrintHtml = PrintBoxLabel(*ScanTotal, BoxIndex, FClock(), float(HSize->value()),
                                float(VSize->value()), FEngine);
  ScanEdit->setFocus();
  return true;
}

void TForm4::PrintCommandsClick() {
  // The report is read from disk on each click, so an edited commands.txt takes effect without a
  // restart.
  const std::unique_ptr<THtReportDocument> report =
      THtReportDocument::CreatefromFile(Root + u"commands.txt");
  const String html = report->Render();
  ShowPrintPreview(html, u"", u"Print Preview", 1200, 800);
  ScanEdit->setFocus();
}

}  // namespace app
