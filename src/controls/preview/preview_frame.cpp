/*
 * Builds the print preview window: a dialog holding a frame with thumbnail and search tabs beside
 * the page view, and a toolbar floating above it. The entry points at the end create the dialog
 * and hand HTML to Prepare, which parses it into a document on a recording canvas, pages it and
 * gives it to the controller. Keys, timers, scroll bars and tabs then call the controller, which
 * reaches back into the frame for the toolbar label, dialogs and tabs. The controller takes its
 * panel pointers from the frame, so the panels must exist before it and outlive it.
 */
#include "controls/preview/preview_frame.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "canvas/meta_canvas.h"
#include "controls/panel/panel.h"
#include "controls/preview/preview_items.h"
#include "controls/preview/preview_service.h"
#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/paper_sizes.h"
#include "platform/qt/qt_canvas.h"

namespace ht {

// When set, this runs in place of the modal loop. The form is destroyed soon after the call
// returns, so a runner must not keep the reference.
std::function<void(THackForm& Form)> PreviewWindowRunner;

namespace {

// NaN and infinities give 0, and the clamp to one thousand million keeps the cast inside int32_t,
// where an out-of-range conversion would be undefined.
int32_t Round(double X) {
  if (!std::isfinite(X)) return 0;
  return int32_t(RoundHalfEven(std::clamp(X, -1.0e9, 1.0e9)));
}

const char16_t* const kThumbStyles[] = {
    u"body {background: appworkspace }",
    u".page {",
    u" border: solid #888 1px;",
    u" display: inline-block;",
    u" background: white;",
    u" position: relative;",
    u" font-family: Arial;",
    u" margin: 5px 5px!important;",
    u"}",
    u" .page:hover {border-color: #ea5; }",
    u" .pagenum {text-align: center; position: absolute; left: 4; top: 4; background: "
    u"#505050b0; afilter: blur(3);",
    u"  color: white; border: solid #888 1px; border-radius: 2px; font-size: 14px; padding: 1 "
    u"6; }",
    u" .selected {box-shadow: 0 0 5 #fa5; border: solid #fa5 1px!important;}",
    u" .selected .pagenum {background: #ffee90; border-color: red; color: red !important;}",
    u"#title {position:fixed; top:10px; right: 5px; width:30px}",
    u"",
};

const char16_t* const kSearchStyles[] = {
    u"body {",
    u" background: btnface;",
    u" Color: windowtext;",
    u" font-size: 12px;",
    u" font-face: Arial;",
    u" padding: 5 5;",
    u"}",
    u"a {color: windowtext; text-decoration: none; display: block; padding-bottom: 4px; "
    u"padding-top: 4px; border-bottom: solid btnface 1px}",
    u"a:last-child {border-bottom: none}",
    u"a:hover {text-decoration: underline}",
    u"h3 {text-align: center; color: #aaa; margin: 8 0 4 0; }",
    u".page {background: window; border-radius: 5px; padding: 5px 5px}",
    u"span {color: orange}",
    u"",
};

// The ".row .page" rule closes after its shadow: what follows stands outside
// any rule, as the sheet has always been.
const char16_t* const kPreviewStyles[] = {
    u"html, body {background: appworkspace}",
    u"",
    u"body.column {",
    u"  background: white!important;",
    u"  height: 100%;",
    u"  padding: 0px 0px !important;",
    u" }",
    u"",
    u".page {",
    u"  display: inline-block;",
    u"  background: white;",
    u"  position: relative;",
    u"  left: 0px;",
    u"  top: 0px;",
    u"}",
    u"",
    u".column .page {",
    u"  border-right: solid silver 1px;",
    u"  margin: 10 10 10 10;",
    u"  text-align: center;",
    u"}",
    u"",
    u".column #container {",
    u"  white-space: nowrap;",
    u"  height: 100%;",
    u"  line-height:100%;",
    u"  vertical-align: middle;",
    u"  display: table-cell;",
    u" }",
    u"",
    u".row .page {",
    u"  box-shadow: 5px 5px 6px #777;}",
    u"  transition: box-shadow 0.3s ease, left 0.3s ease, top 0.3s ease;",
    u"  draggable: true;",
    u"}",
    u"",
    u".row .page:hover {box-shadow: 5px 5px 8px #666; }",
    u"",
    u".pagenum {",
    u"  text-align: center;",
    u"  position: absolute!important;",
    u"  right: 2%;",
    u"  top: 1.5%;",
    u"  color: gray;",
    u"  border: solid #aaa 1px;",
    u"  border-radius: 5px;",
    u"  font-size: 26px; padding: 5 10;",
    u"  opacity: 0.5;",
    u"  background-color: #eee;",
    u"  transition: opacity 0.2s",
    u"}",
    u".page:hover .pagenum {opacity: 1; }",
    u".blended {",
    u"  opacity: 0.3!important;",
    u"  box-shadow: none!important",
    u"}",
    u"",
};

// N is deduced from the array, so a sheet can gain or lose lines without a count to maintain.
// Lines already in S are dropped first.
template <size_t N>
void SetLines(THtStrings& S, const char16_t* const (&Lines)[N]) {
  S.Clear();
  for (const char16_t* l : Lines) S.Add(l);
}

// The panel belongs to Parent through Qt's object tree, so callers keep plain pointers and never
// delete it.
THtPanel* NewPanel(QWidget* Parent, THtEngineConfig* Config, bool AdaptiveZoom) {
  auto* p = new THtPanel(Parent, Config);
  p->setFrameShape(QFrame::NoFrame);
  p->SetAutoHeight(false);
  p->Active = true;
  p->TouchScroll = true;
  p->SetContentScale(1.0f);
  p->AdaptiveZoom = AdaptiveZoom;
  p->SetEnableSelection(false);
  p->SetWebLoading(false);
  p->ScaleMin = 0.1f;
  p->ScaleMax = 100.0f;
  return p;
}

// Drops the alpha byte and pads to six digits, as a style sheet colour needs: 0xFF0000FF becomes
// #0000ff, where an unpadded number would give the invalid #ff.
QString Rgb(uint32_t Argb) {
  return QString("#%1").arg(Argb & 0xFFFFFF, 6, 16, QChar('0'));
}

// A private folder (mode 0700) of this process for the pages opened in a
// browser; removed when the program ends.
const std::string& BrowserFolder() {
  static std::string dir;
  static std::once_flag once;
  // If the lambda throws, the flag stays unset and the next call tries again. The folder is thus
  // made on first use, not at program start.
  std::call_once(once, [] {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorvine_preview_XXXXXX";
    // mkdtemp replaces the six X characters in the buffer itself, so tmpl holds the real name
    // afterwards.
    if (!::mkdtemp(tmpl.data())) throw EInOutError(u"Cannot create a temporary folder");
    dir = tmpl + "/";
    // A forked child inherits the exit handler. Comparing process ids keeps it from deleting the
    // folder while the parent still uses it.
    static const pid_t owner = ::getpid();
    // Registered after dir was constructed, so it runs before dir is destroyed and can still read
    // the path.
    std::atexit([] {
      if (::getpid() != owner) return;
      // With an error code remove_all reports failure without throwing; an exception leaving an
      // exit handler would terminate the program.
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
  });
  return dir;
}

// Adapter that lets code holding only the IHtPreview interface open the window; both overloads
// block for as long as the window runs.
class THtPreview : public IHtPreview {
 public:
  void Show(THtDocument* Document, StringView Styles, StringView Caption, int32_t Width,
            int32_t Height) override {
    ShowDocumentPreview(Document, Styles, Caption, Width, Height);
  }
  void Show(StringView Report, StringView Styles, StringView Caption, int32_t Width,
            int32_t Height) override {
    ShowPrintPreview(Report, Styles, Caption, Width, Height);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// The controller's window operations

THtFMXPreviewController::THtFMXPreviewController(THtPreviewFrameFMX* AOwner)
    : THtPreviewController(AOwner->PreviewPanel, AOwner->ThumbPanel, AOwner->SearchPanel),
      FOwner(AOwner) {}

// The time is stamped before the base call because scrolling to the page fires the scroll bar
// handler, which ignores movement within a second of the stamp. Stamped afterwards, a jump would
// look like the user's own scrolling. Page() is 0-based and the label 1-based, so page 0 shows as
// 1.
void THtFMXPreviewController::ChangePage(int32_t Value, bool ChangeRow) {
  FOwner->FPositionSetTime = FOwner->FStopWatch.elapsed();
  THtPreviewController::ChangePage(Value, ChangeRow);
  SetPageLabel(IntToStr(Page() + 1));
}

// Does nothing until the toolbar and its document exist, so pages may be changed before the window
// is first shown.
void THtFMXPreviewController::SetPageLabel(StringView PageLabel) {
  THtEditContextPanel* t = FOwner->Toolbar.get();
  THtDocument* d = t ? t->Document() : nullptr;
  if (!d) return;
  if (TElement* e = d->GetElementbyId(u"page")) {
    e->SetInnerText(PageLabel);
    d->Refresh();
    if (THtPanel* p = t->Panel()) p->viewport()->update();
  }
}

// The base class step comes first, then the pages are sent with the frame's own print dialog;
// without a document nothing is sent.
void THtFMXPreviewController::Print() {
  THtPreviewController::Print();
  if (PrintDoc()) PrintPages(&FOwner->PrintDialog1);
}

void THtFMXPreviewController::PageSetup() {
  FOwner->PageSetupBtnClick();
}

void THtFMXPreviewController::SaveAs(StringView AFormat) {
  if (!PrintDoc() || AsciiLower(AFormat) == u"e-mail") return;
  const String f = AsciiUpper(AFormat);
  // A 1-based position in the filter list below, or 0 for a format without an entry. PDF gives 3
  // and so filters[2]; an unknown format gives 0, which max raises to 1, selecting filters[0].
  // OnSaveDialog receives the raw value, 0 included.
  const int32_t index = f == u"PDF" ? 3 : f == u"CSV" ? 4 : f == u"TXT" ? 5 : 0;
  String file;
  if (FOwner->OnSaveDialog) {
    file = FOwner->OnSaveDialog(index);
  } else {
    const QStringList filters = {"*.* (*.*)", "HTML (*.htm)", "PDF (*.pdf)", "CSV (*.csv)",
                                 "TXT (*.txt)"};
    QFileDialog dlg(FOwner);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters[std::max(index, 1) - 1]);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      file = dlg.selectedFiles().front().toStdU16String();
  }
  // A cancelled dialog leaves the name empty, and so may the hook; either way nothing is written.
  if (file.empty()) return;
  ExportToFile(AFormat, file, FOwner->Reports.empty() ? String() : FOwner->Reports[0]);
}

void THtFMXPreviewController::OpenBrowser() {
  if (!PrintDoc()) return;
  // A new name of our own in a folder only we can enter: nothing another user
  // placed there is opened or overwritten.
  std::string name = BrowserFolder() + "previewXXXXXX.htm";
  // The 4 is the length of the .htm suffix that follows the X characters. The call creates the
  // file as well as naming it, so the name is already taken when the document is saved to it.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) throw EInOutError(u"Cannot create a temporary file");
  ::close(fd);
  const String file = Utf8ToString(name);
  // Saving goes by name, after the descriptor is closed; the mode is then set to owner-only
  // whatever the save left behind.
  PrintDoc()->SavetoFileUnicode(file);
  ::chmod(name.c_str(), 0600);
  // The file is not deleted here, because the browser may read it long after this method returns.
  // It goes with its folder at program exit.
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(name));
  if (FOwner->OnOpenUrl)
    FOwner->OnOpenUrl(url);
  else
    QDesktopServices::openUrl(url);
}

void THtFMXPreviewController::ShowSearch() {
  if (FOwner->TabControl1->isHidden()) FOwner->TabControl1->show();
  FOwner->TabControl1->setCurrentWidget(FOwner->SearchPage);
  // Lets pending events run so that a tab control shown just now is laid out before the edit takes
  // the focus. Timers and other handlers can run inside this call too.
  QCoreApplication::processEvents();
  FOwner->SearchEdit->setFocus();
}

void THtFMXPreviewController::ShowThumbnails() {
  if (FOwner->TabControl1->isHidden()) FOwner->TabControl1->show();
  FOwner->TabControl1->setCurrentWidget(FOwner->ThumbnailsPage);
}

// ---------------------------------------------------------------------------
// The frame

THtPreviewFrameFMX::THtPreviewFrameFMX(QWidget* AOwner, THtEngineConfig* Config)
    : QWidget(AOwner), FConfig(Config ? Config : &MainEngineConfig()) {
  resize(1129, 804);
  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  // Widgets created with the splitter as parent are taken in by it at once; the later addWidget
  // calls settle their order.
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setHandleWidth(8);
  Splitter1->setChildrenCollapsible(false);
  main->addWidget(Splitter1);

  TabControl1 = new QTabWidget(Splitter1);
  TabControl1->setTabPosition(QTabWidget::North);
  TabControl1->setMinimumWidth(20);
  TabControl1->resize(241, TabControl1->height());
  ThumbnailsPage = new QWidget;
  ThumbnailsPage->setObjectName("ThumbnailsPage");
  auto* thumbLayout = new QVBoxLayout(ThumbnailsPage);
  thumbLayout->setContentsMargins(0, 0, 0, 0);
  ThumbPanel = NewPanel(ThumbnailsPage, FConfig, true);
  thumbLayout->addWidget(ThumbPanel);
  TabControl1->addTab(ThumbnailsPage, "Thumbnails");

  SearchPage = new QWidget;
  SearchPage->setObjectName("SearchPage");
  // The page itself takes no focus, leaving it to the edit field, whose focus decides how
  // FormKeyDown treats a key.
  SearchPage->setFocusPolicy(Qt::NoFocus);
  auto* searchLayout = new QVBoxLayout(SearchPage);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->setSpacing(0);
  SearchRect = new QFrame(SearchPage);
  SearchRect->setFixedHeight(35);
  SearchRect->setStyleSheet("QFrame {background: " + Rgb(SystemColorByName(u"btnface")) +
                            "; border: none}");
  RoundRect1 = new QFrame(SearchRect);
  RoundRect1->setGeometry(5, 5, 235, 25);
  RoundRect1->setStyleSheet("QFrame {background: " + Rgb(SystemColorByName(u"window")) +
                            "; border: 1px solid silver; border-radius: 6px}");
  SearchEdit = new QLineEdit(RoundRect1);
  SearchEdit->setObjectName("SearchEdit");
  SearchEdit->setGeometry(10, 3, 217, 19);
  SearchEdit->setFrame(false);
  SearchEdit->setStyleSheet("QLineEdit {background: transparent; border: none}");
  searchLayout->addWidget(SearchRect);
  SearchPanel = NewPanel(SearchPage, FConfig, false);
  searchLayout->addWidget(SearchPanel);
  TabControl1->addTab(SearchPage, "Search");
  TabControl1->setCurrentIndex(0);

  PreviewPanel = NewPanel(Splitter1, FConfig, true);
  // Tabs first, preview second: the stretch factor below addresses index 1, so extra window width
  // goes to the preview while the tabs keep theirs.
  Splitter1->addWidget(TabControl1);
  Splitter1->addWidget(PreviewPanel);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({241, 880});

  SetLines(ThumbPanel->Styles(), kThumbStyles);
  SetLines(SearchPanel->Styles(), kSearchStyles);
  SetLines(PreviewPanel->Styles(), kPreviewStyles);

  // The timeout handler stops the timer, so it fires once per start. Each further scroll restarts
  // it, and the page label follows 500 ms after the last movement.
  ScrollTimer = new QTimer(this);
  ScrollTimer->setInterval(500);
  connect(ScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerTimer(); });
  // Same one-shot pattern: the search runs 800 ms after the last keystroke rather than on each
  // one.
  SearchTimer = new QTimer(this);
  SearchTimer->setInterval(800);
  connect(SearchTimer, &QTimer::timeout, this, [this] { SearchTimerTimer(); });
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchEditChange(); });
  // Connected after the tabs were added, since adding the first tab already emits currentChanged
  // and the handler uses Controller, which is still null at that point.
  connect(TabControl1, &QTabWidget::currentChanged, this, [this] { TabControl1Change(); });
  for (QScrollBar* bar : {PreviewPanel->verticalScrollBar(), PreviewPanel->horizontalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] { PreviewPanelViewportPositionChange(); });

  FStopWatch.start();
  // Must follow the creation of all three panels, whose pointers the constructor reads from this
  // frame.
  Controller = std::make_unique<THtFMXPreviewController>(this);
  TabControl1->hide();
  // On the application object the filter sees events for every widget in the program; eventFilter
  // narrows them to this window.
  qApp->installEventFilter(this);
}

// The order matters. The filter goes first so that no key reaches a half-destroyed frame, then the
// toolbar, which refers to the controller, then the controller. The panels are Qt children and are
// deleted after this body, so the controller still finds them alive.
THtPreviewFrameFMX::~THtPreviewFrameFMX() {
  qApp->removeEventFilter(this);
  Toolbar.reset();
  Controller.reset();
}

void THtPreviewFrameFMX::Prepare(StringView AReport, THtDocument* ASourceDoc,
                                 StringView AAdditionalStyle) {
  Prepare(std::vector<String>{String(AReport)}, ASourceDoc, AAdditionalStyle);
}

// Replaces whatever was previewed before. Each report is parsed and paged as a document of its
// own, and the pages of later ones are appended to the first. An empty list previews an empty
// document.
void THtPreviewFrameFMX::Prepare(const std::vector<String>& AReports, THtDocument* ASourceDoc,
                                 StringView AAdditionalStyle) {
  const std::vector<String> reports = AReports;  // the source may be our own list
  Reports = reports;
  AdditionalStyle = String(AAdditionalStyle);
  // Starts from the preview panel's canvas class, or the default one, then switches to that
  // class's print canvas if it names one.
  const THtCanvasClass* cls = PreviewPanel->CanvasClass ? PreviewPanel->CanvasClass
                                                        : &CanvasFMXClass();
  if (const THtCanvasClass* pc = cls->PrintCanvasClass()) cls = pc;
  auto doc = std::make_unique<THtDocument>(cls, false, FConfig);
  // The hooks are copied out of the source document, which is not needed once parsing and paging
  // are done.
  if (ASourceDoc) {
    doc->OnGetUrl = ASourceDoc->OnGetUrl;
    doc->OnGetImage = ASourceDoc->OnGetImage;
    doc->Control = ASourceDoc->Control;
    doc->CurrentFile = ASourceDoc->CurrentFile;
  } else {
    THtPanel* panel = PreviewPanel;
    // The panel is captured by pointer. That holds because the controller owns this document and
    // is destroyed before the panel.
    doc->OnGetUrl = [panel](THtDocument* S, StringView U, TElement* E) {
      return panel->DoGetURL(S, U, E);
    };
  }
  // GetPageBounds must come first: it turns the orientation and paper name into the millimetre
  // sizes read below. A width of 0 is passed on with a height of 0, so the two are never mixed.
  auto paginate = [this](THtDocument& D) {
    D.GetPageBounds(Controller->Orientation, Controller->PageSize, 1.0f);
    const float w = D.PageWidthMM;
    D.GeneratePagesForPrint(w, w == 0 ? 0 : D.PageHeightMM, Controller->ScaletoFit, 0);
  };
  doc->ParseStyles(AdditionalStyle);
  doc->Parse(reports.empty() ? String() : reports[0]);
  paginate(*doc);
  // Null when the surface is not a recording canvas; further reports then add no pages.
  auto* target = dynamic_cast<THtMetaCanvas*>(&doc->Surface());
  // Starts at 1 because report 0 is already the main document. Paging each report separately makes
  // it begin on a new page.
  for (size_t i = 1; i < reports.size(); ++i) {
    auto next = std::make_unique<THtDocument>(cls, false, FConfig);
    next->OnGetUrl = doc->OnGetUrl;
    next->OnGetImage = doc->OnGetImage;
    next->Control = doc->Control;
    next->CurrentFile = doc->CurrentFile;
    next->ParseStyles(AdditionalStyle);
    next->Parse(reports[i]);
    paginate(*next);
    if (auto* source = dynamic_cast<THtMetaCanvas*>(&next->Surface()); source && target)
      target->AddPages(*source);
  }
  // This frees the previous print document, which is ASourceDoc itself when page setup calls here,
  // so ASourceDoc must not be touched from this point on. The preview HTML is built from the new
  // pages, hence after this call.
  Controller->SetPrintDoc(std::move(doc));
  Controller->GeneratePreview();
  Controller->SetZoom(100);
}

// Returns true when the key is used up. That includes keys without an action, so outside the
// search field no key press travels on to other widgets. In the field only Escape is taken and the
// rest is left for typing.
bool THtPreviewFrameFMX::FormKeyDown(int Key, const QString& Text, Qt::KeyboardModifiers) {
  // Closes only a THackForm parent. In a frame embedded elsewhere Escape does nothing, yet still
  // counts as handled.
  auto closeWindow = [this] {
    if (auto* form = dynamic_cast<THackForm*>(parentWidget())) form->close();
  };
  if (SearchEdit->hasFocus()) {
    if (Key != Qt::Key_Escape) return false;
    closeWindow();
    return true;
  }
  // Arrow keys and the like carry no text, which gives a null character and lets them fall through
  // to the switch on Key.
  const QChar ch = Text.size() == 1 ? Text[0] : QChar();
  THtFMXPreviewController& c = *Controller;
  if (ch == u'+' || ch == u'-') {
    const TSize area = c.PreviewArea();
    THtDocument* pd = c.PrintDoc();
    const float scale = PreviewPanel->Doc() ? PreviewPanel->Doc()->Surface().ScaleFactor() : 1.0f;
    const double pageWidth = pd ? double(pd->PageWidthPixels) : 0.0;
    int32_t n = 1;
    const double across = double(scale) * (pageWidth + 30);
    // Counts the pages that fit across, each with 30 units of spacing; the 0.1 lets a page that
    // almost fits count. With an area of 1700, scale 1 and a page width of 794, 1700 / 824 + 0.1
    // is 2.16, so n is 2. The cap of a million keeps the cast in range.
    if (across > 0) n = int32_t(std::trunc(std::min(area.cx / across + 0.1, 1.0e6)));
    n = std::clamp(n, 1, 10);
    // Negative zoom means pages across. With n at 2, minus asks for three (-3) and plus for one
    // (-1); plus at n = 1 would give 0, so it is held at -1.
    if (ch == u'-')
      c.SetZoom(-1 - n);
    else
      c.SetZoom(std::min(1 - n, -1));
  } else if (ch >= u'1' && ch <= u'9') {
    // A digit is the number of pages across: 3 sets -3.
    c.SetZoom(-(ch.unicode() - u'0'));
  } else if (ch == u'f') {
    c.ShowSearch();
  } else if (ch == u'p') {
    c.Print();
  } else if (ch == u's') {
    c.SaveAs(u"PDF");
  } else {
    // Zero without a document, in which case End passes -1. Left on page 0 does the same, so
    // SetPage is called with values outside the page range.
    const int32_t count = c.PrintDoc() ? c.PrintDoc()->Surface().PageCount() : 0;
    switch (Key) {
      case Qt::Key_Escape:
        closeWindow();
        break;
      case Qt::Key_End:
        c.SetPage(count - 1);
        break;
      case Qt::Key_Home:
        c.SetPage(0);
        break;
      case Qt::Key_Left:
      case Qt::Key_Up:
        c.SetPage(c.Page() - 1);
        break;
      case Qt::Key_Right:
      case Qt::Key_Down:
        c.SetPage(c.Page() + 1);
        break;
      default:
        break;
    }
  }
  return true;
}

bool THtPreviewFrameFMX::eventFilter(QObject* Watched, QEvent* Event) {
  // Key events also pass through window objects that are not widgets; the type check skips them
  // and makes the cast below valid.
  if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(Watched);
    QWidget* focus = QApplication::focusWidget();
    // Once per key: at the widget it is sent to, in this frame's window.
    if (w->window() == window() && (w == focus || (!focus && w == window())) &&
        (w == this || isAncestorOf(w) || w == window())) {
      auto* k = static_cast<QKeyEvent*>(Event);
      if (FormKeyDown(k->key(), k->text(), k->modifiers())) return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

// Sizes are kept in hundredths of a millimetre, so A4 is 21000 by 29700. A cancelled dialog leaves
// the stored size, the orientation and the preview unchanged.
void THtPreviewFrameFMX::PageSetupBtnClick() {
  int32_t w = PageSetupWidth, h = PageSetupHeight;
  bool ok;
  if (OnPageSetup) {
    ok = OnPageSetup(w, h);
  } else {
    QPageSetupDialog dlg(&Printer().Device(), this);
    ok = dlg.exec() == QDialog::Accepted;
    if (ok) {
      const QRectF r = Printer().Device().pageLayout().fullRect(QPageLayout::Millimeter);
      w = Round(r.width() * 100);
      h = Round(r.height() * 100);
    }
  }
  if (!ok) return;
  PageSetupWidth = w;
  PageSetupHeight = h;
  int32_t shortSide, longSide;
  // The name lookup takes the short side first, in whole millimetres: 29700 by 21000 becomes
  // landscape with 210 and 297. A square sheet counts as portrait.
  if (w > h) {
    Controller->Orientation = TCSSOrientation::coLandscape;
    shortSide = Round(h / 100.0);
    longSide = Round(w / 100.0);
  } else {
    Controller->Orientation = TCSSOrientation::coPortrait;
    shortSide = Round(w / 100.0);
    longSide = Round(h / 100.0);
  }
  const String name = NamedPaperSize(shortSide, longSide);
  // A size without a known name keeps the previous PageSize.
  if (!name.empty()) Controller->PageSize = name;
  // The current print document serves as the source of the hooks, which Prepare copies before
  // replacing it.
  Prepare(Reports.empty() ? String() : Reports[0], Controller->PrintDoc(), AdditionalStyle);
}

// Fewer than two characters clear the search at once, and stopping the timer keeps a pending
// search from bringing the marks back.
void THtPreviewFrameFMX::SearchEditChange() {
  if (SearchEdit->text().size() < 2) {
    SearchTimer->stop();
    Controller->SetSearchText(u"");
    return;
  }
  SearchTimer->stop();
  SearchTimer->start();
}

void THtPreviewFrameFMX::SearchTimerTimer() {
  SearchTimer->stop();
  Controller->SetSearchText(SearchEdit->text().toStdU16String());
}

// Selection and search each dim the preview pages by their own rule, so changing tabs swaps one
// dimming for the other.
void THtPreviewFrameFMX::TabControl1Change() {
  if (TabControl1->currentWidget() == ThumbnailsPage) {
    Controller->BlendPagesforSelection();
  } else if (TabControl1->currentWidget() == SearchPage) {
    Controller->BlendPagesforSearch();
    SearchEdit->setFocus();
  }
}

// Movement within a second of ChangePage is taken as its own scrolling. After a jump at 5000 ms, a
// change at 5400 is ignored and one at 6200 starts the timer.
void THtPreviewFrameFMX::PreviewPanelViewportPositionChange() {
  if (FStopWatch.elapsed() - FPositionSetTime > 1000) ScrollTimer->start();
}

void THtPreviewFrameFMX::ScrollTimerTimer() {
  ScrollTimer->stop();
  THtDocument* d = PreviewPanel->Doc();
  if (!d) return;
  // The page under the point (100, 100) of the view counts as current. Between pages or over other
  // elements the number and label stay as they were.
  TElement* e = d->GetElementAt(100, 100, u"div", u"");
  if (!e || !e->HasClass(u"page")) return;
  int32_t page = 0;
  // The page is stored rather than set through ChangePage, which would scroll it into view and
  // move the pages under the user.
  if (TryStrToInt(e->GetAttribute(u"page"), page)) Controller->StorePage(page);
  // The label comes from the element id, such as page12, by cutting the first four characters; an
  // id no longer than that gives an empty label.
  const String id = e->GetAttribute(u"id");
  Controller->SetPageLabel(id.size() > 4 ? id.substr(4) : String());
}

void THtPreviewFrameFMX::CreateToolbar() {
  Toolbar.reset();
  // The cast hands over the base class pointer, so the toolbar works on any preview controller. It
  // keeps referring to this one and must go first.
  Toolbar = std::make_unique<THtEditContextPanel>(
      THtEditorRef(static_cast<THtPreviewController*>(Controller.get())), nullptr, FConfig);
  Toolbar->Shadow = false;
  Toolbar->Opacity = 200;
  Toolbar->Add(THtPreviewThumb::Class())
      .Add(THtPreviewFind::Class())
      .Add(THtPreviewPrint::Class())
      .Add(THtPreviewPageSize::Class())
      .Add(THtPreviewMerge::Class())
      .Add(THtPreviewPageFirst::Class())
      .Add(THtPreviewItemPrevious::Class())
      .Add(THtPreviewPageNum::Class())
      .Add(THtPreviewItemNext::Class())
      .Add(THtPreviewPageLast::Class())
      .Add(THtPreviewBrowser::Class())
      .Add(THtPreviewSave::Class())
      .Add(THtPreviewColumnMode::Class())
      .Add(THtPreviewZoom::Class());
  Toolbar->Show(0, 0, window());
  // The toolbar's document is filled in after Show; the page count reads 0 without a print
  // document.
  if (THtDocument* d = Toolbar->Document()) {
    if (TElement* e = d->GetElementbyId(u"pagecount"))
      e->SetInnerText(IntToStr(Controller->PrintDoc() ? Controller->PrintDoc()->Surface().PageCount()
                                                      : 0));
    d->Refresh();
  }
  PositionToolbar();
  // Refusing the close query keeps the user from closing the toolbar apart from the preview.
  if (THtFloatWindow* w = Toolbar->Window())
    if (THtFloatForm* f = w->Form()) f->OnCloseQuery = [] { return false; };
}

// Centres the toolbar near the lower edge, with a gap of a thirtieth of the height: in a frame 804
// high, a toolbar of 40 sits at 738. It is a separate window, hence the global coordinates. Move
// and resize events can arrive before the toolbar exists, so each link is checked.
void THtPreviewFrameFMX::PositionToolbar() {
  if (!Toolbar || !Toolbar->Window() || !Toolbar->Window()->Form()) return;
  THtFloatForm* f = Toolbar->Window()->Form();
  const int left = width() / 2 - f->width() / 2;
  const int top = height() - f->height() - height() / 30;
  f->move(mapToGlobal(QPoint(left, top)));
}

// ---------------------------------------------------------------------------
// The window and the entry points

THackForm::THackForm(QWidget* AOwner, int32_t AWidth, int32_t AHeight, StringView ACaption,
                     THtEngineConfig* Config)
    : QDialog(AOwner) {
  setWindowTitle(QString::fromStdU16String(String(ACaption)));
  resize(AWidth, AHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  PF = new THtPreviewFrameFMX(this, Config);
  layout->addWidget(PF);
  PF->PreviewPanel->setFocus();
  // Centres within the part of the screen that task bars leave free.
  if (const QScreen* s = screen()) {
    const QRect g = s->availableGeometry();
    move(g.x() + (g.width() - AWidth) / 2, g.y() + (g.height() - AHeight) / 2);
  }
}

// The toolbar is created on the first show and reused later, when only its position is refreshed.
void THackForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (!PF->Toolbar) PF->CreateToolbar();
  PF->PositionToolbar();
}

void THackForm::moveEvent(QMoveEvent* Event) {
  QDialog::moveEvent(Event);
  PF->PositionToolbar();
}

void THackForm::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  PF->PositionToolbar();
}

namespace {

// Returns when the window is finished, which lets the callers own the form in a local pointer.
void RunWindow(THackForm& Form) {
  if (PreviewWindowRunner)
    PreviewWindowRunner(Form);
  else
    Form.exec();
}

}  // namespace

void ShowPrintPreview(StringView AReport, StringView AAdditionalStyle, StringView ACaption,
                      int32_t AWidth, int32_t AHeight) {
  auto form = std::make_unique<THackForm>(nullptr, AWidth, AHeight, ACaption);
  form->PF->Prepare(AReport, nullptr, AAdditionalStyle);
  RunWindow(*form);
}

void ShowDocumentPreview(THtDocument* ADocument, StringView AAdditionalStyle,
                         StringView ACaption, int32_t AWidth, int32_t AHeight) {
  auto form = std::make_unique<THackForm>(nullptr, AWidth, AHeight, ACaption);
  if (ADocument) {
    const THtmlEncoding saved = ADocument->Encoding;
    // Puts the encoding back at the end of this block even if building the HTML or preparing
    // throws, and before the window starts running.
    struct TRestore {
      THtDocument* D;
      THtmlEncoding E;
      ~TRestore() { D->Encoding = E; }
    } restore{ADocument, saved};
    ADocument->Encoding = THtmlEncoding::heDefault;
    // The preview works on a copy made through HTML, so paging never touches the caller's
    // document.
    const String html = ADocument->GetOuterHTML();
    form->PF->Prepare(html, ADocument, AAdditionalStyle);
  } else {
    form->PF->Prepare(u"", nullptr, AAdditionalStyle);
  }
  RunWindow(*form);
}

// Only the first call installs the service; later calls leave in place whatever has been put there
// since.
void InstallPreviewService() {
  static bool done = false;
  if (done) return;
  done = true;
  PreviewService() = std::make_shared<THtPreview>();
}

}  // namespace ht
