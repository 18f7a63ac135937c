/*
 * Builds the label program's main window and ties its widgets to the config tree, the goods list,
 * the template folder and two background fetches. The constructor creates the widgets first and
 * then runs FormCreate, which loads the config and fills them. From then on edits flow from the
 * fields through NameEditChangeTracking and CurrentFields into the preview, and SaveConfig gathers
 * widget values back into the tree and writes it. Two flags steer this: DisableUpdate marks
 * changes the program makes itself, and IsLoading holds back saving during a goods download.
 * Background work has to be stopped before the final save and before the window goes.
 */
#include "app/window/main_window.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <filesystem>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/labels/label_preview.h"
#include "app/labels/template_library.h"
#include "app/marketplace/marketplace_download.h"
#include "app/settings/app_config.h"
#include "app/settings/dialog_service.h"
#include "app/settings/key_store.h"
#include "controls/panel/panel.h"
#include "controls/views/html_label.h"
#include "controls/views/list_view.h"
#include "controls/windows/notify_window.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/html/html_encode.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_print.h"
#include "platform/qt/qt_strings.h"
#include "reports/barcodes/barcode.h"

namespace app {

using namespace ht;

namespace {

// The ids are data as well as style hooks: HtPanel2ElementClick copies the clicked link's id into
// Marketplace, and ShowGoods builds the node name from it. Renaming an id here would make the
// window look for the goods under another node.
const char16_t* const kSwitchHtml =
    u"<a id=\"wb\" class=\"selected\" href=\"#wb\" style=\"color:#c12ede;font-family:Arial\">"
    u"Wildberries</a>&nbsp;&nbsp;<a id=\"ozon\" href=\"#ozon\" "
    u"style=\"color:#005bfd;font-family:Tahoma\">OZON</a>";
// Both links are drawn at 0.4 opacity and the one with the class "selected" at full strength. The
// click handler only moves that class, and the transition makes the fade.
const char16_t* const kSwitchStyles =
    u"body{margin:4px 8px;font-size:10pt;background:transparent}"
    u"a{opacity:0.4;text-decoration:none;transition:all 0.3s ease}"
    u"a.selected{opacity:1;border-bottom:1px solid}"
    u"a#wb.selected{border-bottom-color:#c12ede}a#ozon.selected{border-bottom-color:#005bfd}";

// The img address is what the list passes to OnGetImage, so its images/ path has to stay in step
// with what LoadPicture can find under Root.
const char16_t* const kItemTemplate =
    u"<div barcode=\"{{barcode}}\" class=\"item\">\r\n"
    u"  <div class=\"detail\">{{size}}</div>\r\n"
    u"  <div class=\"icon\"><img src=\"images/{{mp}}/{{barcode}}.jpg\"/>\r\n"
    u"  </div>{{name}}\r\n"
    u"</div>";
}  // namespace

// The picture stands outside the text flow, so the row's left padding has to make room for it: 5
// px offset plus 30 px width ends at 35, which leaves 10 of the 45 px as a gap. The class "empty"
// serves the hint that ShowGoods puts in place of an empty list.
const char16_t* const kListStyles =
    u"body{margin:0}"
    u".item{min-height:30px;padding:10px 10px 10px 45px;border-bottom:1px solid #eee;"
    u"font-family:'Segoe UI';font-size:9pt;background-color:window;position:relative;"
    u"transition:background-color 0.1s}"
    u".item:hover{background-color:#eef5ff}"
    u".item.selected{background-color:highlight;color:highlighttext}"
    u".detail{float:right;font-weight:bold}"
    u".icon img{position:absolute;left:5px;top:5px;width:30px}"
    u".hide{display:none}"
    u".empty{color:gray;text-align:center;padding-top:40px;font-family:'Segoe UI';font-size:11pt}";
namespace {

// The label stands at the top of the preview, centred across. (Centred down as well by
// "top: 50%" and a translation of -50 %, it showed only its lower half: the body's height
// is its content's, so the 50 % counts 0, as in browsers, and the translation lifts the
// label half out of view.)
const char16_t* const kPreviewStyles =
    u"body{background:transparent;border:1px dotted silver;font-family:Arial;font-size:7pt}"
    u"p{margin:0}svg{max-width:200px}"
    u"#main{margin:4mm auto 0 auto;border:1px solid #ccc;background:white;"
    u"padding:2mm 4mm 0mm 4mm;border-radius:5px}";

// The fallback for when the options bring no printer list of their own.
std::vector<String> InstalledPrinters() {
  std::vector<String> r;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) r.push_back(FromQString(n));
  return r;
}

// The parent widget owns the edit, so nobody deletes it by hand. The object name lets findChild
// and style sheets reach it.
QLineEdit* NewEdit(QWidget* Parent, const char* Name) {
  auto* e = new QLineEdit(Parent);
  e->setObjectName(QString::fromLatin1(Name));
  return e;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, StringView Caption) {
  auto* b = new QPushButton(ToQString(Caption), Parent);
  b->setObjectName(QString::fromLatin1(Name));
  return b;
}

}  // namespace

// Each option is moved into its member. Engine and Printers are not moved, so the body can still
// read Options.Printers. With no engine given, the window shares the main engine config, which it
// does not own.
TForm4::TForm4(TForm4Options Options, QWidget* Parent)
    : QWidget(Parent),
      Root(std::move(Options.Root)),
      FKeys(std::move(Options.Keys)),
      FOpenUrl(std::move(Options.OpenUrl)),
      FNow(std::move(Options.Now)),
      FSelectPrinter(std::move(Options.SelectPrinter)),
      FClock(std::move(Options.Clock)),
      FEngine(Options.Engine ? Options.Engine : &MainEngineConfig()) {
  setObjectName(QStringLiteral("Form4"));
  DownloadLimit = DownloadTimeLimit();
  setWindowTitle(QStringLiteral("Quorvine v1.01"));
  setFixedSize(kClientSize);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  // Both printer boxes are filled from this vector in the same order, and SelectLabelPrinter uses
  // the box's index to look up the name here. Sorting or filtering one without the other would
  // select the wrong printer.
  FPrinterNames = Options.Printers ? Options.Printers() : InstalledPrinters();
  // The hooks left empty get their real counterparts, so later code can call them without a test:
  // the desktop's browser, the shared printer object and the system clock.
  if (!FOpenUrl) FOpenUrl = [](StringView Url) { QDesktopServices::openUrl(QUrl(ToQString(Url))); };
  if (!FSelectPrinter) FSelectPrinter = [](StringView Name) { Printer().SetPrinterName(Name); };
  if (!FClock) FClock = [] { return ht::Now(); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TabControl1 = new QTabWidget(this);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  layout->addWidget(TabControl1);
  // Creates a page and stores it through the reference in the given member. addTab hands the page
  // over to the tab widget, hence no parent here.
  auto tab = [this](QWidget*& W, const char* Name, StringView Caption) {
    W = new QWidget;
    W->setObjectName(QString::fromLatin1(Name));
    TabControl1->addTab(W, ToQString(Caption));
  };
  // The order of these calls is the order on screen, which differs from the numbers in the names.
  // Handlers compare page pointers and not indexes, so tabs can be reordered here.
  tab(TabItem1, "TabItem1", u"Печать");
  tab(TabItem2, "TabItem2", u"Проверка");
  tab(TabItem5, "TabItem5", u"Калькулятор паллет");
  tab(TabItem3, "TabItem3", u"Калькулятор коробов");
  tab(TabItem4, "TabItem4", u"Шаблоны");
  tab(SettingsTab, "SettingsTab", u"Настройки");

  HtPanel2 = new THtPanel(nullptr, FEngine);
  HtPanel2->setObjectName(QStringLiteral("HtPanel2"));
  HtPanel2->setFixedSize(190, 26);
  HtPanel2->SetEnableSelection(false);
  // The panel wants a colour with alpha in the top byte. The mask keeps the window's RGB part and
  // the OR makes it opaque: F0F0F0 becomes FFF0F0F0.
  HtPanel2->SetBackgroundColor(0xFF000000u | (palette().color(QPalette::Window).rgb() & 0xFFFFFFu));
  HtPanel2->SetStyles(kSwitchStyles);
  HtPanel2->SetHTML(kSwitchHtml);
  HtPanel2->OnElementClick = [this](TElement* E) { HtPanel2ElementClick(E); };
  TabControl1->setCornerWidget(HtPanel2, Qt::TopRightCorner);

  // All tabs must exist before FormCreate, which touches widgets of several of them: the printer
  // boxes, the key fields, the template box, ScanEdit and the pallet boxes.
  BuildPrintTab();
  BuildSettingsTab();
  BuildOtherTabs();
  BuildScanTab();
  // tabBarClicked reports clicks of the user, also on the tab already open. A switch made in code
  // through setCurrentWidget does not come this way, so such code sets the focus itself.
  connect(TabControl1->tabBar(), &QTabBar::tabBarClicked, this,
          [this](int Index) { TabBarClicked(Index); });

  FormCreate();
  // The message waits for the event loop, so the constructor can finish before a dialog opens.
  // With this as the context object, the timer's call is dropped if the window is destroyed first.
  if (!ConfigError.empty())
    QTimer::singleShot(0, this, [this] { Dialogs().ShowError(this, ConfigError); });
  if (!SupplyError.empty())
    QTimer::singleShot(0, this, [this] { Dialogs().ShowError(this, SupplyError); });
}

// The workers are stopped first, since their callbacks hold this. FormDestroy runs here only for a
// window that was destroyed without being closed, and its errors are swallowed because a
// destructor must not throw.
TForm4::~TForm4() {
  StopDownload();
  StopTemplateFetch();
  if (!FDestroyed) {
    try {
      FormDestroy();
    } catch (const std::exception&) {
      // The window goes anyway; the old config.xml is intact (atomic save).
    }
  }
}

// Stopping the download also clears IsLoading; with the flag still set, the SaveConfig inside
// FormDestroy would return without writing. A failed save is shown by Guard and the window closes
// all the same.
void TForm4::closeEvent(QCloseEvent* Event) {
  StopDownload();
  StopTemplateFetch();
  if (!FDestroyed) Guard([this] { FormDestroy(); });
  Event->accept();
}

void TForm4::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // The fixed size is only a hint to a window manager; without one (or with one
  // that does not honour it) a resize reaches the window anyway, and at any other
  // size the fixed 3D views cover the inputs beside them. The window goes back.
  if (isWindow() && size() != kClientSize)
    QTimer::singleShot(0, this, [this] {
      // The test is repeated because several resizes may have queued several of these calls, and
      // the first one already restores the size.
      if (isWindow() && size() != kClientSize) resize(kClientSize);
    });
}

// Runs a handler called from a Qt signal or a widget callback and turns its exception into an
// error dialog, since exceptions must not travel through Qt's event loop. Handlers can therefore
// simply throw to report a failure.
void TForm4::Guard(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const ht::Exception& e) {
    // The library's own exception comes first, because its message is already a String; the
    // general branch below has to decode what() as UTF-8.
    Dialogs().ShowError(this, e.Message());
  } catch (const std::exception& e) {
    Dialogs().ShowError(this, Utf8ToString(e.what()));
  }
}

void TForm4::BuildPrintTab() {
  auto* h = new QHBoxLayout(TabItem1);
  h->setContentsMargins(4, 4, 4, 4);

  // Left: the search field and the goods list.
  auto* left = new QVBoxLayout;
  Edit1 = NewEdit(TabItem1, "Edit1");
  Edit1->setPlaceholderText(QStringLiteral("Поиск"));
  Edit1->setClearButtonEnabled(true);
  left->addWidget(Edit1);
  Labels = new THtListview(TabItem1, FEngine);
  Labels->setObjectName(QStringLiteral("Labels"));
  Labels->SetStyles(kListStyles);
  Labels->SetTemplate(kItemTemplate);
  Labels->LazyImageLoading = true;
  Labels->BackgroundImageLoading = true;
  Labels->SetEnableSelection(false);
  Labels->AllowScaling = false;
  Labels->SmoothScrolling = true;
  // The document and element arguments are not needed: the address alone tells which picture is
  // meant.
  Labels->OnGetImage = [this](THtDocument*, StringView Url, TElement*) {
    return LabelsOldGetImage(Url);
  };
  Labels->OnChange = [this](ReflectObject) { Guard([this] { LabelsChange(); }); };
  left->addWidget(Labels, 1);
  h->addLayout(left, 3);

  SearchTimer = new QTimer(this);
  SearchTimer->setObjectName(QStringLiteral("SearchTimer"));
  SearchTimer->setInterval(500);
  // The timer repeats, but SearchTimerTimer stops it on its first tick, so it acts once for each
  // pause in typing.
  SearchTimer->setSingleShot(false);
  connect(SearchTimer, &QTimer::timeout, this, [this] { SearchTimerTimer(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1ChangeTracking(); });

  // Middle: the fields, the text editor and the buttons.
  auto* mid = new QGridLayout;
  // Makes one captioned row and stores the edit in the given member. Every field made here reports
  // changes to the same handler, so a new label field added this way refreshes the preview at
  // once; it still has to be added to CurrentFields, LabelsChange and the two save paths.
  auto field = [&](QLineEdit*& E, const char* Name, StringView Caption, int Row) {
    E = NewEdit(TabItem1, Name);
    auto* l = new QLabel(ToQString(Caption), TabItem1);
    l->setBuddy(E);
    mid->addWidget(l, Row, 0);
    mid->addWidget(E, Row, 1, 1, 3);
    connect(E, &QLineEdit::textChanged, this, [this] { Guard([this] { NameEditChangeTracking(); }); });
  };
  field(NameEdit, "NameEdit", u"Название", 0);
  field(BarcodeEdit, "BarcodeEdit", u"Баркод", 1);
  BarcodeEdit->setInputMethodHints(Qt::ImhDigitsOnly);
  field(VendorCodeEdit, "VendorCodeEdit", u"Артикул", 2);
  field(ColorEdit, "ColorEdit", u"Цвет", 3);
  field(SizeEdit, "SizeEdit", u"Размер", 4);

  HtmlEditor1 = new THtmlEditor(TabItem1, FEngine);
  HtmlEditor1->setObjectName(QStringLiteral("HtmlEditor1"));
  HtmlEditor1->SetStyles(u"body{font-family:Arial;font-size:9pt}");
  // Set before OnChange is assigned below, so this first text does not count as an edit.
  // LabelsChange uses the same blank paragraph for a label without text.
  HtmlEditor1->SetHTML(u"<p>&nbsp;</p>");
  // Misspelt words are marked and corrected where the program has a speller.
  HtmlEditor1->SetSpellChecking(SpellCheckerService != nullptr);
  HtmlEditor1->OnChange = [this](ReflectObject) { Guard([this] { NameEditChangeTracking(); }); };
  mid->addWidget(HtmlEditor1, 5, 0, 1, 4);
  mid->setRowStretch(5, 1);

  TemplateCombo = new QComboBox(TabItem1);
  TemplateCombo->setObjectName(QStringLiteral("TemplateCombo"));
  mid->addWidget(new QLabel(QStringLiteral("Шаблон"), TabItem1), 6, 0);
  mid->addWidget(TemplateCombo, 6, 1, 1, 3);
  // The index signal also fires for changes made in code. Where that is unwanted, a QSignalBlocker
  // is used; where the template's size should load without counting as an edit, DisableUpdate is.
  connect(TemplateCombo, &QComboBox::currentIndexChanged, this,
          [this] { Guard([this] { TemplateComboChange(); }); });

  CountEdit = new QSpinBox(TabItem1);
  CountEdit->setObjectName(QStringLiteral("CountEdit"));
  CountEdit->setRange(1, 999);
  CountEdit->setValue(1);
  mid->addWidget(new QLabel(QStringLiteral("Количество"), TabItem1), 7, 0);
  mid->addWidget(CountEdit, 7, 1);
  PrintBtn = NewButton(TabItem1, "PrintBtn", u"Печать");
  connect(PrintBtn, &QPushButton::clicked, this, [this] { Guard([this] { PrintBtnClick(); }); });
  mid->addWidget(PrintBtn, 7, 2, 1, 2);

  SaveBtn = NewButton(TabItem1, "SaveBtn", u"Сохранить");
  AddBtn = NewButton(TabItem1, "AddBtn", u"Добавить как новый");
  DelBtn = NewButton(TabItem1, "DelBtn", u"Удалить");
  // Delete waits for a selected label and the other two for an edit; LabelsChange and
  // NameEditChangeTracking switch them on.
  for (QPushButton* b : {SaveBtn, AddBtn, DelBtn}) b->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SaveBtn);
  buttons->addWidget(AddBtn);
  buttons->addWidget(DelBtn);
  mid->addLayout(buttons, 8, 0, 1, 4);
  connect(SaveBtn, &QPushButton::clicked, this, [this] { Guard([this] { SaveBtnClick(); }); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { Guard([this] { AddBtnClick(); }); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { Guard([this] { DelBtnClick(); }); });

  // Hidden: the label size and orientation a template gives.
  HSize = new QSpinBox(TabItem1);
  HSize->setObjectName(QStringLiteral("HSize"));
  VSize = new QSpinBox(TabItem1);
  VSize->setObjectName(QStringLiteral("VSize"));
  for (QSpinBox* s : {HSize, VSize}) {
    s->setRange(1, 1000);
    s->hide();
  }
  // The defaults are set before the signals are connected. A change would otherwise reach
  // NameEditChangeTracking, which uses CalloutPanel1, and that is created further down.
  HSize->setValue(50);
  VSize->setValue(40);
  connect(HSize, &QSpinBox::valueChanged, this, [this] { Guard([this] { NameEditChangeTracking(); }); });
  connect(VSize, &QSpinBox::valueChanged, this, [this] { Guard([this] { NameEditChangeTracking(); }); });
  OrientationCombo = new QComboBox(TabItem1);
  OrientationCombo->setObjectName(QStringLiteral("OrientationCombo"));
  // The order matters beyond the screen: the index is saved as the label's orientation, "0" for
  // horizontal and "1" for vertical, so swapping the items would turn labels already stored.
  OrientationCombo->addItems({QStringLiteral("Горизонтально"), QStringLiteral("Вертикально")});
  OrientationCombo->setCurrentIndex(0);
  OrientationCombo->hide();
  connect(OrientationCombo, &QComboBox::currentIndexChanged, this,
          [this] { Guard([this] { NameEditChangeTracking(); }); });
  h->addLayout(mid, 3);

  // Right: the preview and the overflow warning.
  auto* right = new QVBoxLayout;
  HtPanel1 = new THtPanel(TabItem1, FEngine);
  HtPanel1->setObjectName(QStringLiteral("HtPanel1"));
  HtPanel1->SetBackgroundColor(0xFFC0C0C0);
  HtPanel1->SetStyles(kPreviewStyles);
  HtPanel1->setMinimumWidth(300);
  right->addWidget(HtPanel1, 1);
  CalloutPanel1 = new QLabel(QStringLiteral("Текст не помещается в заданный размер"), TabItem1);
  CalloutPanel1->setObjectName(QStringLiteral("CalloutPanel1"));
  CalloutPanel1->setStyleSheet(QStringLiteral("color:#c00000"));
  // PrintBtnClick shows this when the label did not fit, and the next change of a field hides it
  // again.
  CalloutPanel1->hide();
  right->addWidget(CalloutPanel1);
  h->addLayout(right, 4);

  // Keyboard order of the right-hand fields.
  QWidget* order[] = {NameEdit, BarcodeEdit, VendorCodeEdit, ColorEdit, SizeEdit, HtmlEditor1,
                      TemplateCombo, CountEdit, PrintBtn, SaveBtn, AddBtn, DelBtn};
  // setTabOrder links pairs, so the loop starts at the second widget: NameEdit to BarcodeEdit,
  // BarcodeEdit to VendorCodeEdit and so on to DelBtn.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm4::BuildSettingsTab() {
  auto* v = new QVBoxLayout(SettingsTab);
  auto* print = new QGroupBox(QStringLiteral("Печать"), SettingsTab);
  auto* pg = new QGridLayout(print);
  LabelPrinterCombo = new QComboBox(print);
  LabelPrinterCombo->setObjectName(QStringLiteral("LabelPrinterCombo"));
  DocPrinterCombo = new QComboBox(print);
  DocPrinterCombo->setObjectName(QStringLiteral("DocPrinterCombo"));
  pg->addWidget(new QLabel(QStringLiteral("Принтер для этикеток"), print), 0, 0);
  pg->addWidget(LabelPrinterCombo, 0, 1);
  pg->addWidget(new QLabel(QStringLiteral("Принтер для документов"), print), 1, 0);
  pg->addWidget(DocPrinterCombo, 1, 1);
  pg->setColumnStretch(1, 1);
  v->addWidget(print);

  // Stores the label in the given member and also returns it, so the call can stand inside
  // addWidget. Clicks go through HtLabel1UrlClick, which decides whether the link may be opened.
  auto link = [this](ht::THtLabel*& L, const char* Name, StringView Html, QWidget* Parent) {
    L = new ht::THtLabel(Parent, FEngine);
    L->setObjectName(QString::fromLatin1(Name));
    L->AutoSize = true;
    L->SetText(Html);
    L->OnUrlClick = [this](TElement* E) { HtLabel1UrlClick(E); };
    return L;
  };
  auto* wb = new QGroupBox(QStringLiteral("Wildberries"), SettingsTab);
  auto* wg = new QGridLayout(wb);
  WBApiKey = NewEdit(wb, "WBApiKey");
  WBApiKey->setEchoMode(QLineEdit::Password);
  GetWBGoodsBtn = NewButton(wb, "GetWBGoodsBtn", u"Обновить список товаров");
  WBIndicator = new QProgressBar(wb);
  WBIndicator->setObjectName(QStringLiteral("WBIndicator"));
  // A range of 0 to 0 turns a QProgressBar into a busy indicator without a percentage; the count
  // of cards is shown on the button instead.
  WBIndicator->setRange(0, 0);
  WBIndicator->hide();
  wg->addWidget(new QLabel(QStringLiteral("API ключ"), wb), 0, 0);
  wg->addWidget(WBApiKey, 0, 1);
  wg->addWidget(GetWBGoodsBtn, 0, 2);
  wg->addWidget(WBIndicator, 0, 3);
  wg->addWidget(link(HtLabel1, "HtLabel1",
                     u"<a href=\"https://seller.wildberries.ru/supplier-settings/access-to-api\">"
                     u"Как получить ключ?</a>",
                     wb),
                1, 1);
  wg->setColumnStretch(1, 1);
  v->addWidget(wb);

  auto* oz = new QGroupBox(QStringLiteral("Ozon"), SettingsTab);
  auto* og = new QGridLayout(oz);
  OzonAPIKey = NewEdit(oz, "OzonAPIKey");
  OzonAPIKey->setEchoMode(QLineEdit::Password);
  OzonSellerID = NewEdit(oz, "OzonSellerID");
  GetOzonGoodsBtn = NewButton(oz, "GetOzonGoodsBtn", u"Обновить список товаров");
  OzonIndicator = new QProgressBar(oz);
  OzonIndicator->setObjectName(QStringLiteral("OzonIndicator"));
  OzonIndicator->setRange(0, 0);
  OzonIndicator->hide();
  og->addWidget(new QLabel(QStringLiteral("API ключ"), oz), 0, 0);
  og->addWidget(OzonAPIKey, 0, 1);
  og->addWidget(new QLabel(QStringLiteral("Seller ID"), oz), 1, 0);
  og->addWidget(OzonSellerID, 1, 1);
  og->addWidget(GetOzonGoodsBtn, 0, 2);
  og->addWidget(OzonIndicator, 0, 3);
  og->addWidget(link(HtLabel2, "HtLabel2",
                     u"<a href=\"https://docs.ozon.ru/api/seller/\">Как получить ключ?</a>", oz),
                2, 1);
  og->setColumnStretch(1, 1);
  v->addWidget(oz);
  connect(GetWBGoodsBtn, &QPushButton::clicked, this, [this] { Guard([this] { ReloadbtnClick(); }); });
  connect(GetOzonGoodsBtn, &QPushButton::clicked, this,
          [this] { Guard([this] { GetOzonGoodsBtnClick(); }); });
  v->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(link(HtLabel3, "HtLabel3",
                         u"<a href=\"mailto:support@quorvine.example\">support@quorvine.example</a>",
                         SettingsTab));
  // Layouts learn no size from this kind of label, as the note on HtLabel5 explains, so a minimum
  // keeps room for the address after the stretch.
  HtLabel3->setMinimumSize(200, 18);
  v->addLayout(bottom);
}

void TForm4::BuildOtherTabs() {
  BuildPalletTab();
  BuildBoxTab();
  BuildTemplatesTab();
}

// A click beside the tabs gives index -1, for which widget() returns null, and then no branch is
// taken.
void TForm4::TabBarClicked(int Index) {
  QWidget* w = TabControl1->widget(Index);
  if (w == TabItem1) Guard([this] { TabItem1Click(); });
  if (w == TabItem2) TabItem2Click();
  if (w == TabItem3) TabItem3Click();
  if (w == TabItem4) Guard([this] { TabItem4Click(); });
}

// Brings the template box in line with the folder while keeping the user's choice by name. If the
// box shows A and B with B chosen and C is added, B stays chosen and no signal is sent. If B's
// file is gone, findText gives -1 and the box is left without a choice, which PrintBtnClick then
// asks for.
void TForm4::RefreshTemplates() {
  const std::vector<String> names = ListTemplates(Root + u"templates");
  std::vector<String> shown;
  for (int i = 0; i < TemplateCombo->count(); ++i)
    shown.push_back(FromQString(TemplateCombo->itemText(i)));
  // With nothing new in the folder the box is left untouched, so coming back to it costs no
  // reload.
  if (names == shown) return;
  // Both values have to be read before clear() wipes them.
  const bool chosen = TemplateCombo->currentIndex() >= 0;
  const QString current = TemplateCombo->currentText();
  {
    // Without the blocker, clearing and refilling would run TemplateComboChange for passing states
    // and could mark the label as edited.
    const QSignalBlocker b(TemplateCombo);
    TemplateCombo->clear();
    for (const String& n : names) TemplateCombo->addItem(ToQString(n));
    TemplateCombo->setCurrentIndex(chosen ? TemplateCombo->findText(current, Qt::MatchExactly) : -1);
  }
  // The first template of a box that had none is chosen, as at start (its size
  // loaded without counting as an edit of the label), and the preview shows it.
  if (chosen || TemplateCombo->count() == 0) return;
  // The signal is wanted here, because TemplateComboChange loads the label size. The flag stops
  // the resulting size changes from enabling Save, and it is reset on an exception too, or later
  // edits would be ignored.
  DisableUpdate = true;
  try {
    TemplateCombo->setCurrentIndex(0);
  } catch (...) {
    DisableUpdate = false;
    throw;
  }
  DisableUpdate = false;
  // TemplateComboChange skipped this while DisableUpdate was set.
  RenderPreview();
}

void TForm4::TabItem2Click() {
  ScanEdit->setFocus();
}

// --- start and end

void TForm4::FormCreate() {
  // Paths are made by plain joining, as in Root + "templates", so the slash must be there before
  // the first use below. An empty Root stays empty and gives paths relative to the working
  // directory.
  if (!Root.empty() && Root.back() != u'/') Root += u'/';
  {
    const QSignalBlocker b1(LabelPrinterCombo), b2(DocPrinterCombo);
    for (const String& n : FPrinterNames) {
      LabelPrinterCombo->addItem(ToQString(n));
      DocPrinterCombo->addItem(ToQString(n));
    }
    // A QComboBox selects its first item by itself when it is filled from empty. Resetting to -1
    // keeps a printer nobody chose from being taken as the choice.
    LabelPrinterCombo->setCurrentIndex(-1);
    DocPrinterCombo->setCurrentIndex(-1);
  }

  // A time given in the options replaces the clock. The same stamp goes to both LoadConfig and
  // TakeUpSupply, so they agree on the moment of the start.
  String now = FNow;
  if (now.empty())
    now = FromQString(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  TConfigLoad load = LoadConfig(Root, now);
  Config = std::move(load.Config);
  // Only remembered here; the constructor shows it once the event loop runs.
  ConfigError = load.Error;
  // Without an earlier config there are no keys and no chosen printer yet, so the user starts
  // where these are entered.
  if (!load.Existed) TabControl1->setCurrentWidget(SettingsTab);

  Marketplace = ChooseMarketplace(*Config);

  {
    const QSignalBlocker b1(LabelPrinterCombo), b2(DocPrinterCombo);
    // A saved printer that is no longer installed gives -1. SaveConfig skips a box without a
    // choice, so the saved name survives and is found again when the printer returns.
    LabelPrinterCombo->setCurrentIndex(
        LabelPrinterCombo->findText(ToQString(Config->GetAttribute(u"printer")), Qt::MatchExactly));
    DocPrinterCombo->setCurrentIndex(DocPrinterCombo->findText(
        ToQString(Config->GetAttribute(u"docprinter")), Qt::MatchExactly));
  }
  // The save is only noted, because SaveConfig reads the keys from their edits, and these are
  // still empty at this point.
  bool save = false;
  if (LabelPrinterCombo->currentIndex() < 0 && LabelPrinterCombo->count() > 0) {
    for (int i = 0; i < LabelPrinterCombo->count(); ++i) {
      // With no usable saved choice, the first printer whose name contains this text in any letter
      // case is taken. Labels alone get this guess; the document printer is left for the user to
      // choose.
      if (LabelPrinterCombo->itemText(i).toLower().contains(QStringLiteral("xprinter"))) {
        const QSignalBlocker b(LabelPrinterCombo);
        LabelPrinterCombo->setCurrentIndex(i);
        save = true;
        break;
      }
    }
  }
  // Connected after the boxes got their starting values, so restoring them does not write the
  // config; from here on each new choice is saved at once.
  connect(LabelPrinterCombo, &QComboBox::currentIndexChanged, this,
          [this] { Guard([this] { SaveConfig(); }); });
  connect(DocPrinterCombo, &QComboBox::currentIndexChanged, this,
          [this] { Guard([this] { SaveConfig(); }); });

  // The keys are shown before the first save below writes them back.
  const TApiKeys keys = RestoreKeys(*Config, FKeys.get());
  WBApiKey->setText(ToQString(keys.WB));
  OzonAPIKey->setText(ToQString(keys.Ozon));
  OzonSellerID->setText(ToQString(Config->GetAttribute(u"ozon:seller")));
  if (save) SaveConfig();

  ShowGoods();

  // An existing folder is no error, and missing parent folders are made along the way.
  std::filesystem::create_directories(FileNameToPath(Root + u"templates"));
  {
    const QSignalBlocker b(TemplateCombo);
    for (const String& n : ListTemplates(Root + u"templates")) TemplateCombo->addItem(ToQString(n));
    // The reset to -1 makes the choice below a real change. If item 0 were already selected from
    // filling the box, setCurrentIndex(0) would send no signal and the template's size would not
    // be loaded.
    TemplateCombo->setCurrentIndex(-1);
  }
  // Choosing the starting template should load its size, but it is not an edit: the flag keeps the
  // preview from rendering and Save from being enabled.
  DisableUpdate = true;
  try {
    // The first template stands in only when no name was saved. A saved name whose file is gone
    // leaves the box without a choice.
    const String t = Config->GetAttribute(u"template");
    if (!t.empty())
      TemplateCombo->setCurrentIndex(TemplateCombo->findText(ToQString(t), Qt::MatchExactly));
    else if (TemplateCombo->count() > 0)
      TemplateCombo->setCurrentIndex(0);
  } catch (...) {
    DisableUpdate = false;
    throw;
  }
  DisableUpdate = false;
  Edit1->setFocus();

  ScanTotal = THtXMLNode::Create(u"<items/>");
  SupplyTotal = THtXMLNode::Create(u"<items/>");
  PalletIndex = 1;
  BoxIndex = 0;
  // A supply left in progress (the window closed, the program killed, the power
  // gone) goes on where it stood, on its own tab.
  TakeUpSupply(now);
  // An enabled PrintSupply serves as the sign that TakeUpSupply found work to go on with. On a
  // first start the Settings tab chosen above stays open.
  if (load.Existed && PrintSupply->isEnabled()) {
    TabControl1->setCurrentWidget(TabItem2);
    ScanEdit->setFocus();
  }

  // The boxes' own values go in as the starting point, and whatever the array holds after
  // ReadPallet goes back into them. FormDestroy writes the nine values in the same order.
  std::array<double, 9> values;
  for (size_t i = 0; i < 9; ++i) values[i] = PalletBoxes[i]->value();
  ReadPallet(*Config, values);
  for (size_t i = 0; i < 9; ++i) PalletBoxes[i]->setValue(values[i]);
}

// The flag is set before any work, so a save that fails in closeEvent is not tried a second time
// by the destructor.
void TForm4::FormDestroy() {
  FDestroyed = true;
  std::array<double, 9> values;
  for (size_t i = 0; i < 9; ++i) values[i] = PalletBoxes[i]->value();
  WritePallet(*Config, values);
  SaveConfig();
}

// Copies the widgets' state into the tree and writes the whole tree. The goods are part of that
// tree, so callers that changed a label need nothing more than this call. During a download
// nothing is written; DownloadFinished clears the flag and saves.
void TForm4::SaveConfig() {
  if (IsLoading || !Config) return;
  // Boxes without a choice are skipped, so the last known name stays in the config instead of
  // being replaced by an empty one.
  if (LabelPrinterCombo->currentIndex() >= 0)
    Config->SetAttr(u"printer", FromQString(LabelPrinterCombo->currentText()));
  if (DocPrinterCombo->currentIndex() >= 0)
    Config->SetAttr(u"docprinter", FromQString(DocPrinterCombo->currentText()));
  if (TemplateCombo->currentIndex() >= 0)
    Config->SetAttr(u"template", FromQString(TemplateCombo->currentText()));
  StoreKeys(*Config, FKeys.get(),
            {FromQString(WBApiKey->text()), Trim(FromQString(OzonAPIKey->text()))});
  Config->SetAttr(u"ozon:seller", FromQString(OzonSellerID->text()));
  WriteConfig(*Config, Root);
}

void TForm4::ShowGoods() {
  // Each marketplace has its own node, "wb:goods" or "ozon:goods", made on first use. Goods points
  // into the Config tree and does not own it, so it has to be set anew whenever Config is
  // replaced.
  Goods = Config->GetCreateNode(Marketplace + u":goods");
  Labels->Load(Goods);
  // An empty list says where the goods come from.
  if (Goods->Count() == 0)
    Labels->SetHTML(u"<div class=\"empty\">Загрузите товары на вкладке Настройки</div>");
}

// The click may land on an element inside a link or on the space between the links, so the handler
// climbs to the nearest "a" and gives up when there is none.
void TForm4::HtPanel2ElementClick(TElement* Sender) {
  TElement* a = Sender;
  while (a && a->Tag() != u"a") a = a->Parent();
  if (!a) return;
  // Walks all elements of the panel in document order and clears the mark wherever it stands, so
  // no earlier choice has to be remembered.
  for (TElement* e = HtPanel2->Doc(); e; e = e->NextElement())
    if (e->HasClass(u"selected")) e->RemoveClass(u"selected");
  a->AddClass(u"selected");
  HtPanel2->Doc()->Refresh();
  Marketplace = a->GetAttribute(u"id");
  ShowGoods();
}

TBytes TForm4::LabelsOldGetImage(StringView URL) {
  const std::string b = LoadPicture(Root, URL);
  return TBytes(b.begin(), b.end());
}

// Shared by the link labels of the Settings and Templates tabs. It climbs to the nearest element
// with an address, so a click on text nested in a link works, and an address that LinkAllowed
// turns down is dropped without a message.
void TForm4::HtLabel1UrlClick(TElement* Sender) {
  if (!Sender) return;
  TElement* a = Sender;
  while (a && a->GetAttribute(u"href").empty()) a = a->Parent();
  if (!a) return;
  const String href = a->GetAttribute(u"href");
  if (LinkAllowed(href)) FOpenUrl(href);
}

// --- the goods list and the label editor

void TForm4::Edit1ChangeTracking() {
  // Each keystroke starts the wait over. Typing three letters 200 ms apart filters the list once,
  // 500 ms after the third.
  SearchTimer->stop();
  SearchTimer->start();
}

void TForm4::SearchTimerTimer() {
  SearchTimer->stop();
  Labels->SetFilter(Trim(FromQString(Edit1->text())));
}

// Copies the selected label into the fields. DisableUpdate is held over the whole copy, otherwise
// each setText would render a half-filled label and enable Save; one render follows at the end.
void TForm4::LabelsChange() {
  THtXMLNode* n = Labels->SelectedNode();
  if (!n) return;
  DelBtn->setEnabled(true);
  DisableUpdate = true;
  NameEdit->setText(ToQString(n->GetAttribute(u"name")));
  BarcodeEdit->setText(ToQString(n->GetAttribute(u"barcode")));
  SizeEdit->setText(ToQString(n->GetAttribute(u"size")));
  VendorCodeEdit->setText(ToQString(n->GetAttribute(u"vendorcode")));
  ColorEdit->setText(ToQString(n->GetAttribute(u"color")));
  // A long name shows its beginning, not its end (setText leaves the cursor there).
  for (QLineEdit* e : {NameEdit, BarcodeEdit, SizeEdit, VendorCodeEdit, ColorEdit}) e->home(false);
  // A missing or broken orientation reads as horizontal, so the text editor
  // always shows this label's own text (Save then writes it back, not another's).
  OrientationCombo->setCurrentIndex(LabelOrientation(n->GetAttribute(u"orientation")));
  const String text = n->GetAttribute(u"text");
  HtmlEditor1->SetHTML(text.empty() ? String(u"<p>&nbsp;</p>") : text);
  DisableUpdate = false;
  RenderPreview();
  // The fields now equal the stored label, so there is nothing to save or add until the next edit.
  AddBtn->setEnabled(false);
  SaveBtn->setEnabled(false);
}

// The common handler for all edits of the label. The overflow warning goes even while
// DisableUpdate is set, because it described a label that is no longer shown.
void TForm4::NameEditChangeTracking() {
  CalloutPanel1->hide();
  if (DisableUpdate) return;
  RenderPreview();
  SaveBtn->setEnabled(true);
  if (THtXMLNode* n = Labels->SelectedNode())
    AddBtn->setEnabled(FromQString(BarcodeEdit->text()) != n->GetAttribute(u"barcode"));
  else
    AddBtn->setEnabled(false);
}

// Gives the markup of the whole editor document, or an empty string while the editor has none.
static String EditorOuterHtml(THtmlEditor* E) {
  return E->Doc() ? E->Doc()->OuterHTML() : String();
}

void TForm4::SaveBtnClick() {
  // Save becomes enabled by an edit even when no label is selected; then there is no node to write
  // to.
  THtXMLNode* n = Labels->SelectedNode();
  if (!n) return;
  // A name of nothing but spaces counts as missing, yet a valid name is stored as typed. The other
  // fields are trimmed on the way in.
  if (Trim(FromQString(NameEdit->text())).empty()) {
    Dialogs().ShowMessage(this, u"Укажите имя");
    return;
  }
  n->SetAttr(u"name", FromQString(NameEdit->text()));
  n->SetAttr(u"barcode", Trim(FromQString(BarcodeEdit->text())));
  n->SetAttr(u"size", Trim(FromQString(SizeEdit->text())));
  n->SetAttr(u"vendorcode", Trim(FromQString(VendorCodeEdit->text())));
  n->SetAttr(u"color", Trim(FromQString(ColorEdit->text())));
  n->SetAttr(u"orientation", IntToStr(OrientationCombo->currentIndex()));
  n->SetAttr(u"text", EditorOuterHtml(HtmlEditor1));
  SaveConfig();
  // The list still shows the row made from the old attributes, so it is told to rebuild this one.
  Labels->UpdateItem(n);
  SaveBtn->setEnabled(false);
  AddBtn->setEnabled(false);
}

void TForm4::AddBtnClick() {
  const String name = FromQString(NameEdit->text());
  if (Trim(name).empty()) {
    Dialogs().ShowMessage(this, u"Укажите имя");
    return;
  }
  // Names must be unique within the marketplace shown, since Goods holds just that one's labels.
  // The comparison uses the name as typed, which is also how it is stored.
  if (Goods->NodebyAttr(u"name", name)) {
    Dialogs().ShowMessage(this, u"Этикетка с таким именем уже есть");
    return;
  }
  THtXMLNode* n = Goods->Add(u"label");
  n->SetAttr(u"name", name);
  n->SetAttr(u"barcode", Trim(FromQString(BarcodeEdit->text())));
  n->SetAttr(u"size", Trim(FromQString(SizeEdit->text())));
  n->SetAttr(u"vendorcode", Trim(FromQString(VendorCodeEdit->text())));
  n->SetAttr(u"color", Trim(FromQString(ColorEdit->text())));
  n->SetAttr(u"orientation", IntToStr(OrientationCombo->currentIndex()));
  n->SetAttr(u"text", EditorOuterHtml(HtmlEditor1));
  n->SetAttr(u"template", FromQString(TemplateCombo->currentText()));
  if (Labels->Count() == 0) {
    // The first label replaces the heading of the empty list.
    Labels->Load(Goods);
    Labels->SetSelected(Labels->GetItem(Labels->Count() - 1));
  } else {
    Labels->SetSelected(Labels->AddItem(n));
  }
  SaveConfig();
}

void TForm4::DelBtnClick() {
  THtXMLNode* n = Labels->SelectedNode();
  if (!n) return;
  if (!Dialogs().Confirm(this, u"Удалить " + n->GetAttribute(u"name") + u"?")) return;
  // The order matters: the list works on the tree's nodes, so the row goes first and the node
  // after it. The pointer n is taken beforehand, because the selection no longer leads to the node
  // once the row is gone.
  Labels->DeleteItem(Labels->Selected());
  if (THtXMLNode* p = n->Parent()) p->DeleteChild(n);
  SaveConfig();
}

// Loads the template's label size and renders. The current size goes in as the default, and a
// template without a size leaves the boxes as they are.
void TForm4::TemplateComboChange() {
  if (TemplateCombo->currentIndex() < 0) return;
  const String text = LoadTemplateText(
      TemplateFile(Root + u"templates", FromQString(TemplateCombo->currentText())));
  int32_t w = HSize->value(), h = VSize->value();
  if (TemplateLabelSize(text, w, h)) {
    HSize->setValue(w);
    VSize->setValue(h);
  }
  // Needed even though changed sizes already trigger a render: going from one 50 by 40 template to
  // another changes neither box, so no signal would redraw the preview.
  if (!DisableUpdate) RenderPreview();
}

// Takes one snapshot of the editor for both the preview and the print, so what is printed comes
// from the same values as what is shown.
TLabelFields TForm4::CurrentFields() const {
  TLabelFields f;
  f.Name = FromQString(NameEdit->text());
  f.Barcode = FromQString(BarcodeEdit->text());
  f.VendorCode = FromQString(VendorCodeEdit->text());
  f.Color = FromQString(ColorEdit->text());
  f.Size = FromQString(SizeEdit->text());
  if (THtDocument* d = HtmlEditor1->Doc()) {
    const String inner = d->InnerText();
    // An editor with nothing but blanks still has markup around them. Testing the inner text finds
    // this, and EditorHtml then stays empty.
    f.EditorBlank = BlankPChar(inner.c_str());
    if (!f.EditorBlank) f.EditorHtml = d->OuterHTML();
  }
  f.Width = HSize->value();
  f.Height = VSize->value();
  f.Orientation = OrientationCombo->currentIndex();
  f.Selected = Labels->SelectedNode() != nullptr;
  return f;
}

void TForm4::RenderPreview() {
  // Without a template there is nothing to render (a first start has none).
  if (TemplateCombo->currentIndex() < 0) return;
  // The file is read for each render, so a template changed on disk shows at the next edit. This
  // stands outside the try block: a read error goes to the caller, while barcode errors alone
  // become preview text.
  const String text = LoadTemplateText(
      TemplateFile(Root + u"templates", FromQString(TemplateCombo->currentText())));
  try {
    HtPanel1->SetHTML(RenderLabelHtml(text, CurrentFields()));
  } catch (const EBarcodeException& e) {
    // The fields are being typed: the preview says what the code lacks (a
    // print of it is refused with the same message).
    HtPanel1->SetHTML(u"<p style=\"color: red; margin: 10px\">" + HTMLEncode(e.Message()) +
                      u"</p>");
  }
}

}  // namespace app

namespace app {

// --- goods downloads

void TForm4::ReloadbtnClick() {
  // True stands for Wildberries, false for Ozon.
  StartDownload(true);
}

void TForm4::GetOzonGoodsBtnClick() {
  StartDownload(false);
}

// Starts fetching the goods for one marketplace. The work is prepared from the current config, and
// its result comes back as a whole new tree in DownloadFinished.
void TForm4::StartDownload(bool WB) {
  if (FDownload) return;  // one at a time
  const String key = WB ? FromQString(WBApiKey->text()) : FromQString(OzonAPIKey->text());
  if (Trim(key).empty()) {
    Dialogs().ShowError(this, u"Не указан API ключ");
    return;
  }
  // Has to come before IsLoading is set, after which SaveConfig does nothing, and before Prepare,
  // so the config handed over already holds the seller ID just typed.
  SaveConfig();
  FDownload =
      TGoodsDownload::Prepare(WB ? TMarketplaceKind::mkWB : TMarketplaceKind::mkOzon, *Config, Root,
                              key, WB ? String() : FromQString(OzonSellerID->text()));
  FDownload->TimeLimit = DownloadLimit;
  QPushButton* button = WB ? GetWBGoodsBtn : GetOzonGoodsBtn;
  QProgressBar* indicator = WB ? WBIndicator : OzonIndicator;
  // Both buttons are switched off, not just the one pressed, since one download at a time is
  // allowed for the two marketplaces together.
  GetWBGoodsBtn->setEnabled(false);
  GetOzonGoodsBtn->setEnabled(false);
  indicator->show();
  IsLoading = true;
  // The index counts from 0 and the text from 1: index 4 of 20 reads as card 5 of 20.
  FDownload->OnProgress = [button](int32_t Index, int32_t Count) {
    button->setText(ToQString(u"Карточка " + IntToStr(Index + 1) + u" из " + IntToStr(Count)));
  };
  FDownload->OnFinish = [this](TGoodsDownload& D) { DownloadFinished(D); };
  // Set up before Start, so it is in place by the time the worker has something to report.
  InstallQtMainThreadDispatcher();
  FDownload->Start();
}

void TForm4::DownloadFinished(TGoodsDownload& D) {
  // D lives in the object FDownload points to. Moving the pointer into a local keeps D valid to
  // the end of this method and at the same time leaves FDownload empty, which lets a new download
  // start.
  const std::shared_ptr<TGoodsDownload> keep = std::move(FDownload);
  const bool wb = D.Kind == TMarketplaceKind::mkWB;
  (wb ? GetWBGoodsBtn : GetOzonGoodsBtn)->setText(QStringLiteral("Обновить список товаров"));
  (wb ? WBIndicator : OzonIndicator)->hide();
  GetWBGoodsBtn->setEnabled(true);
  GetOzonGoodsBtn->setEnabled(true);
  // Cleared before the SaveConfig below, which would otherwise skip the write.
  IsLoading = false;
  D.Drop();
  // On failure the copy is not used, so the config and the list stay as they were before the
  // download.
  if (D.Failed) {
    Dialogs().ShowError(this, D.Error);
    return;
  }
  // The list shows nodes of the tree about to go: it is emptied first.
  Goods = nullptr;
  Labels->Load(nullptr);
  // The new tree replaces the old one whole. SaveConfig then puts the printers, the template and
  // the keys from the widgets into it, and ShowGoods points Goods and the list at its nodes.
  Config = std::move(D.Copy);
  SaveConfig();
  ShowGoods();
  LastNotice = u"Товары загружены успешно";
  ShowInfoNotification(LastNotice, FEngine);
}

// Ends a running download without taking its result. Wait blocks until the worker is done, so the
// caller may destroy the window afterwards; with no download running the call does nothing.
void TForm4::StopDownload() {
  if (!FDownload) return;
  const std::shared_ptr<TGoodsDownload> d = std::move(FDownload);
  d->Drop();
  d->Cancel = true;
  d->Wait();
  IsLoading = false;
}

}  // namespace app

namespace app {

// --- the template library

void TForm4::BuildTemplatesTab() {
  auto* v = new QVBoxLayout(TabItem4);
  v->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  auto* search = new QWidget(TabItem4);
  search->setObjectName(QStringLiteral("SearchBox"));
  search->setStyleSheet(QStringLiteral("#SearchBox{background:white;border-radius:8px}"));
  auto* sh = new QHBoxLayout(search);
  sh->setContentsMargins(6, 2, 6, 2);
  Edit3 = NewEdit(search, "Edit3");
  Edit3->setPlaceholderText(QStringLiteral("Поиск"));
  Edit3->setFrame(false);
  sh->addWidget(Edit3, 1);
  auto* searchButton = NewButton(search, "SearchEditButton1", u"⌕");
  searchButton->setFlat(true);
  sh->addWidget(searchButton);
  top->addWidget(search, 1);
  Button6 = NewButton(TabItem4, "Button6", u"Добавить в библиотеку");
  top->addWidget(Button6);
  top->addStretch(1);
  HtLabel5 = new ht::THtLabel(TabItem4, FEngine);
  HtLabel5->setObjectName(QStringLiteral("HtLabel5"));
  HtLabel5->AutoSize = true;
  HtLabel5->SetText(
      u"Нет нужного шаблона? Пишите "
      u"<a href=\"mailto:support@quorvine.example\">support@quorvine.example</a>");
  HtLabel5->OnUrlClick = [this](TElement* E) { HtLabel1UrlClick(E); };
  // The row's layout knows no size of the label's own: it is given the size its
  // text was laid out to (else a few pixels, one letter, at the window's edge).
  HtLabel5->setMinimumSize(HtLabel5->size());
  top->addWidget(HtLabel5);
  v->addLayout(top);

  TemplatesPanel = new THtListview(TabItem4, FEngine);
  TemplatesPanel->setObjectName(QStringLiteral("TemplatesPanel"));
  TemplatesPanel->SetStyles(kGalleryStyles);
  TemplatesPanel->SetTemplate(kGalleryTemplate);
  TemplatesPanel->SetEnableSelection(false);
  TemplatesPanel->AllowScaling = false;
  // The samples come from the library server: their documents run no script
  // and load nothing, neither from the network nor from files.
  TemplatesPanel->DocumentClass = [](const THtCanvasClass* C, THtEngineConfig* E) {
    auto d = std::make_unique<THtDocument>(C, false, E);
    d->SetScriptAdapter(&NoScriptAdapter());
    return d;
  };
  TemplatesPanel->OnGetImage = [](THtDocument*, StringView, TElement*) { return TBytes(); };
  TemplatesPanel->OnGetURL = [](THtDocument*, StringView, TElement*) { return String(); };
  // The gallery and the indicator share one grid cell, so the indicator lies centred over the
  // gallery instead of taking a row of its own.
  auto* stack = new QGridLayout;
  stack->addWidget(TemplatesPanel, 0, 0);
  TemplatesIndicator = new QProgressBar(TabItem4);
  TemplatesIndicator->setObjectName(QStringLiteral("TemplatesIndicator"));
  // With a range of 0 to 0 the bar would be in its busy state from the start; LoadTemplates sets
  // that range when a fetch begins and TemplatesFetched takes it back.
  TemplatesIndicator->setRange(0, 1);  // still until a fetch runs
  TemplatesIndicator->setValue(0);
  TemplatesIndicator->setTextVisible(false);
  TemplatesIndicator->setFixedSize(120, 12);
  TemplatesIndicator->hide();  // shown while a fetch runs, over the empty gallery
  stack->addWidget(TemplatesIndicator, 0, 0, Qt::AlignCenter);
  v->addLayout(stack, 1);
  connect(Edit3, &QLineEdit::textChanged, this, [this] { Guard([this] { Edit3ChangeTracking(); }); });
}

void TForm4::Edit3ChangeTracking() {
  // Applied at each keystroke, without the pause the goods list uses.
  TemplatesPanel->SetFilter(Trim(FromQString(Edit3->text())));
}

// Fills the gallery in one of three ways: a fetch already running is left to finish, a list
// fetched earlier in this session is shown again, and otherwise the library is asked in the
// background.
void TForm4::LoadTemplates() {
  if (FTemplateFetch) return;  // the running fetch fills the gallery
  TemplatesPanel->Clear();
  const String folder = Root + u"templates";
  if (LabelTemplates) {
    // The marks are worked out anew at each visit, since templates may have been added to or
    // removed from the folder in the meantime.
    MarkLocalTemplates(*LabelTemplates, folder);
    TemplatesPanel->Load(LabelTemplates.get());
    return;
  }
  const String url = TemplateLibraryURL();
  if (url.empty()) return;  // no library set: nothing is asked for
  TemplatesIndicator->setRange(0, 0);
  TemplatesIndicator->show();
  FTemplateFetch = std::make_shared<TTemplateFetch>();
  FTemplateFetch->URL = url;
  // The handler is guarded because parsing the fetched list may throw. F is captured by reference,
  // which holds because Guard runs the handler before it returns.
  FTemplateFetch->OnFinish = [this](TTemplateFetch& F) { Guard([&] { TemplatesFetched(F); }); };
  InstallQtMainThreadDispatcher();
  FTemplateFetch->Start();
}

void TForm4::TemplatesFetched(TTemplateFetch& F) {
  // As with the download, the local pointer keeps F alive during this method and the empty member
  // lets the next visit start a fetch.
  const std::shared_ptr<TTemplateFetch> keep = std::move(FTemplateFetch);
  F.Drop();
  TemplatesIndicator->setRange(0, 1);
  TemplatesIndicator->hide();
  // An empty text means the fetch failed. LabelTemplates stays unset, so opening the gallery again
  // makes a new attempt.
  if (F.Text.empty()) {
    Dialogs().ShowError(this, F.Error);
    return;
  }
  // A list that does not parse raises here, and the next visit asks again.
  LabelTemplates = THtXMLNode::Create(F.Text);
  // Marked before loading, so the rows are built from nodes that already carry the marks.
  MarkLocalTemplates(*LabelTemplates, Root + u"templates");
  TemplatesPanel->Load(LabelTemplates.get());
}

// The counterpart of StopDownload for the template list: it returns once the worker has ended, so
// no callback can reach a destroyed window.
void TForm4::StopTemplateFetch() {
  if (!FTemplateFetch) return;
  const std::shared_ptr<TTemplateFetch> f = std::move(FTemplateFetch);
  f->Drop();
  f->Cancel = true;
  f->Wait();
}

}  // namespace app
