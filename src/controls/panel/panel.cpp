/*
 * Sets up and tears down the Qt panel and gives the core what it asks of its shell: loading,
 * resources, the popup menu and screenshots. Loading stores the current file first and then the
 * HTML text, whose change lets the core rebuild the document; the document then asks DoGetURL and
 * DoGetImage for style sheets and pictures. Picture requests may come from the loader thread, so
 * web clients are kept per thread and pictures read from widgets are posted to the GUI thread.
 * Posted work holds weak tokens of the panel and the document and does nothing once either is
 * gone.
 */
#include "controls/panel/panel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "canvas/canvas.h"
#include "controls/panel/panel_resources.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_node.h"
#include "core/html/html_parser.h"
#include "core/io/files.h"
#include "core/io/inet_client.h"
#include "core/system/clipboard.h"
#include "css/animation.h"
#include "css/css_enums.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/text_words.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_layout_services.h"

namespace ht {

namespace {

int32_t Round(double X) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  return int32_t(RoundHalfEven(X));
}

bool IsGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  // Without an application object no thread counts as the GUI thread.
  return app && QThread::currentThread() == app->thread();
}

// System colours follow the application palette.
uint32_t PaletteThemeColor(int32_t Index) {
  return ColorRefToArgb(QtSysColor(Index));
}

void RegisterPanelUnit() {
  static std::once_flag once;
  // The colour hook is static and shared by all documents, so the first panel sets it for the
  // whole process.
  std::call_once(once, [] { THtmlNode::SetThemeColorPrc(&PaletteThemeColor); });
}

// A picture as PNG bytes; empty for a null picture.
TBytes PngBytes(const QImage& Image) {
  if (Image.isNull()) return {};
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  if (!Image.save(&out, "PNG")) return {};
  return TBytes(png.begin(), png.end());
}

// A whole decimal number without sign.
bool IsListNumber(StringView S, int32_t& N) {
  // Nine digits at most: 999999999 still fits an int32_t, so the sum below cannot overflow.
  if (S.empty() || S.size() > 9) return false;
  int32_t n = 0;
  for (Char c : S) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + int32_t(c - u'0');
  }
  // N is written only on success; a refused string leaves the caller's value alone.
  N = n;
  return true;
}

// Web fetches of background loads use a client of the loader thread.
THtInetClient& LoaderThreadClient() {
  thread_local std::unique_ptr<THtInetClient> client;
  if (!client) client = std::make_unique<THtInetClient>();
  return *client;
}

// A web answer counts only with a success status.
bool WebSuccess(const THtInetClient& C) {
  return C.ResponseCode >= 200 && C.ResponseCode < 300;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Construction

THtPanel::THtPanel(QWidget* Parent, THtEngineConfig* Config)
    : QAbstractScrollArea(Parent),
      THtPanelCore(Config),
      FAlive(std::make_shared<THtPanel*>(this)) {
  RegisterPanelUnit();
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking Qt reports moves only while a button is held, and hovering over elements
  // would go unnoticed.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the viewport before a paint, so painting has to cover the whole exposed
  // area itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->grabGesture(Qt::PinchGesture);
  viewport()->grabGesture(Qt::PanGesture);
  viewport()->grabGesture(Qt::TapAndHoldGesture);
  FScrollCalculations = std::make_unique<THtScrollCalculations>(*this);
  // System colours follow the palette from here on.
  FBackground = HTMLColorToAlphaColor(u"window");
  SW.start();
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int v) { OnBarMoved(false, v); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int v) { OnBarMoved(true, v); });
}

THtPanel::~THtPanel() {
  // From here on the documents see a closing host (no new hosted controls).
  MarkQtHostClosing(this);
  // The clock never steps a freed panel: unsubscribing waits for a tick in
  // flight.
  UnsubscribeClock();
  // Released while the viewport still exists: the base class destroys it only after this body has
  // run.
  FScrollCalculations.reset();
  delete FPaintTimer;
  FPaintTimer = nullptr;
  // Picture jobs still queued on the GUI thread find the token expired and return without touching
  // the panel.
  FAlive.reset();
  FHTML.OnChange = nullptr;
  FStyles.OnChange = nullptr;
  FScript.OnChange = nullptr;
  // Freeing the document waits for its background load in flight.
  std::unique_ptr<THtDocument> doc = std::move(FDoc);
  // The document was moved out first, so FDoc is already null for anything its destructor calls
  // back into.
  doc.reset();
  fInetClient.reset();
  fUrlClickList.clear();
  FScreenshot.reset();
}

// ---------------------------------------------------------------------------------
// Settings

void THtPanel::SetImages(const std::vector<QImage>* Value) {
  std::lock_guard<std::mutex> g(FSettingsLock);
  FImageList = Value;
}

String THtPanel::Location() const {
  const String f = CurrentFile();
  if (IsWebAddress(f) || (f.size() >= 5 && SameTextAscii(StringView(f).substr(0, 5), u"file:")))
    return f;
  return u"file://" + f;
}

int32_t THtPanel::InnerWidth() const {
  return viewport()->width();
}
int32_t THtPanel::InnerHeight() const {
  return viewport()->height();
}

TSize THtPanel::ViewportSize() const {
  return {viewport()->width(), viewport()->height()};
}

void THtPanel::Invalidate() {
  viewport()->update();
}

void THtPanel::CloseWindow() {
  // The walk starts at the parent and ends at the nearest window, so a dialog holding the panel
  // closes and not the window behind it. A panel that is itself a top-level window without a
  // parent stays open.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (w->isWindow()) {
      w->close();
      return;
    }
}

// ---------------------------------------------------------------------------------
// The core's shell

const THtCanvasClass& THtPanel::ShellCanvasClass() const {
  return CanvasFMXClass();
}

std::optional<int32_t> THtPanel::ScreenWidth() const {
  if (const QScreen* s = screen()) return Round(s->geometry().width());
  return std::nullopt;
}

void THtPanel::DocumentBuilt() {
  // No real width equals -1, so the width measured for the previous document cannot pass for that
  // of the new one.
  fLastFullWidth = -1;
  UpdateContentBounds();
  SetBars();
}

void THtPanel::DocumentSizeChanged() {
  // While fInRecalc is set the report is dropped, so it cannot start another measuring pass from
  // inside one.
  if (!fInRecalc) UpdateContentBounds();
}

void THtPanel::StartImagePolling() {
  EnsurePaintTimer();
  // The timer is shared with the smooth scroll, whose own interval must stay while it runs;
  // otherwise pictures are polled every 200 ms, five times a second.
  if (!FInSmoothScroll) FPaintTimer->setInterval(200);
  FPaintTimer->start();
}

void THtPanel::LoadFromFile(StringView FileName) {
  if (IsWebAddress(FileName)) {
    LoadFromURL(FileName);
    return;
  }
  // Set before the text: the text's change can rebuild the document, and relative addresses are
  // resolved against this name.
  SetCurrentFile(FileName);
  String text;
  bool known = false;
  try {
    const std::string raw = LoadFileToRaw(FileName);
    THtmlEncoding enc = THtmlEncoding::heDefault;
    uint32_t cp = 0;
    text = DecodeHtmlBytes(raw, enc, cp);
    known = cp != 0;
  } catch (...) {
    // A file that cannot be read or decoded shows as an empty page; the error goes no further, and
    // CurrentFile keeps the name.
    text.clear();
  }
  // Whether a code page was found has to be stored before SetText, whose change notice may already
  // use it.
  FHTML.HasEncoding = known;
  FHTML.SetText(text);
}

void THtPanel::LoadFromURL(StringView AURL) {
  SetCurrentFile(AURL);
  String text;
  try {
    // The fetch runs on the calling thread, which waits for it. The status is not tested here as
    // WebText does, so whatever text Get returns becomes the page.
    text = InetClient().Get(String(AURL));
  } catch (...) {
    text.clear();
  }
  FHTML.HasEncoding = false;
  FHTML.SetText(text);
}

void THtPanel::Print(void* PrintDialog) {
  if (!FDoc) return;
  const THtCanvasClass* pc = FDoc->CanvasClass()->PrintCanvasClass();
  // A canvas class without a print counterpart prints through itself.
  if (!pc) pc = FDoc->CanvasClass();
  auto tmp = std::make_unique<THtDocument>(pc, false, FConfig);
  // The temporary document gets the same handlers and file name, so that its addresses lead to the
  // same pictures and style sheets as on screen.
  tmp->OnGetUrl = FDoc->OnGetUrl;
  tmp->OnGetImage = FDoc->OnGetImage;
  tmp->CurrentFile = FDoc->CurrentFile;
  if (FStyles.Count() > 0) tmp->ParseStyles(FStyles.Text());
  // The HTML travels as a String and is parsed again with the default encoding, so it is also
  // written out with that one. The shown document gets its own encoding back on both the normal
  // and the throwing path.
  const THtmlEncoding saved = FDoc->Encoding;
  FDoc->Encoding = THtmlEncoding::heDefault;
  String html;
  try {
    html = FDoc->GetOuterHTML();
  } catch (...) {
    FDoc->Encoding = saved;
    throw;
  }
  FDoc->Encoding = saved;
  tmp->Parse(html, THtmlEncoding::heDefault, 0);
  tmp->GeneratePagesForPrint(0, 0, false, 0);
  tmp->Surface().Print(PrintDialog, u"");
}

void THtPanel::CopySelectiontoClipboard() {
  // Without a clipboard the command is refused.
  if (!FDoc || FDoc->Selection.Empty() || !THtClipboard::Backend()) return;
  THtClipboard::SetHTML(FDoc->GetSelectedHTML(), FDoc->GetSelectedText(), Location());
}

TPoint THtPanel::Screen2Doc(float X, float Y) const {
  if (!FDoc) return TPoint{0, 0};
  // A scale that is zero or negative counts as 1, which keeps the division valid. With X 100,
  // OffsetX 50 and scale 1.5 the result is 100.
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  return TPoint{Round((X + OffsetX) / s), Round((Y + OffsetY) / s)};
}

String THtPanel::DoGetParam(TElement* Element, StringView Param) {
  return OnGetParam ? OnGetParam(Element, Param) : String();
}

// ---------------------------------------------------------------------------------
// Resources

THtInetClient& THtPanel::InetClient() {
  // The panel's own client serves the GUI thread only; any other thread gets a client of its own,
  // so a request and its ResponseCode are never mixed with those of another thread.
  if (!IsGuiThread()) return LoaderThreadClient();
  if (!fInetClient) fInetClient = std::make_unique<THtInetClient>();
  return *fInetClient;
}

String THtPanel::WebText(StringView Url, StringView Base) {
  THtInetClient& c = InetClient();
  String text = c.Get(PanelWebAddress(Url, Base));
  // The status belongs to the client's last request, so it is read right after the fetch. An error
  // page's text is dropped, since it would otherwise be taken for a style sheet.
  return WebSuccess(c) ? text : String();
}

TBytes THtPanel::WebBytes(StringView Url, StringView Base) {
  THtInetClient& c = InetClient();
  TBytes bytes = c.GetBytes(PanelWebAddress(Url, Base));
  return WebSuccess(c) ? bytes : TBytes();
}

String THtPanel::DoGetURL(THtDocument* Sender, StringView Url, TElement* Element) {
  const String base = Sender && !Sender->CurrentFile.empty() ? Sender->CurrentFile : CurrentFile();
  // The panel's handler has the last word: even an empty answer ends the search, and since the
  // call stands outside the try block its exceptions reach the caller.
  if (OnGetURL) return OnGetURL(Sender, Url, Element);
  try {
    String text = FConfig->Global().GetURL(Sender, Url, Element);
    // Here, by contrast, an empty answer means that the configuration has nothing, and the search
    // goes on.
    if (!text.empty()) return text;
    // A relative address below a web page is a web address too. With web loading off or in design
    // mode it gives nothing and is not tried as a local file.
    if (IsWebAddress(Url) || IsWebAddress(base)) {
      const bool designer = Sender && FConfig->Binding().HostInDesignMode(Sender->Control);
      if (!WebLoading() || designer) return {};
      return WebText(Url, base);
    }
    return ReadPanelTextFile(PanelTextFileName(Url, base, ProgramFolder()));
  } catch (...) {
    return {};
  }
}

bool THtPanel::IsGuiImageUrl(StringView Url) const {
  int32_t n = 0;
  return Url.starts_with(u"/form/") || IsListNumber(Url, n);
}

// True means that the address is answered. A "/form/" address is answered even when Bytes stays
// empty; a number without a usable picture returns false, so the caller can go on to the web or a
// file.
bool THtPanel::GuiImage(StringView Url, TBytes& Bytes) {
  int32_t n = 0;
  if (IsListNumber(Url, n)) {
    const std::vector<QImage>* list = Images();
    if (list && n < int32_t(list->size())) {
      Bytes = PngBytes((*list)[size_t(n)]);
      if (!Bytes.empty()) return true;
    }
  }
  if (Url.starts_with(u"/form/")) {
    // Six characters, the length of "/form/", are skipped: "/form/Logo" looks for the label named
    // "Logo".
    const QString name = QString::fromUtf16(Url.data() + 6, qsizetype(Url.size() - 6));
    QWidget* owner = window();
    const QLabel* label = owner ? owner->findChild<QLabel*>(name) : nullptr;
    if (label && owner->objectName() != name) {
      const QPixmap pm = label->pixmap();
      Bytes = pm.isNull() ? TBytes() : PngBytes(pm.toImage());
    } else {
      Bytes.clear();
    }
    return true;
  }
  return false;
}

TBytes THtPanel::DoGetImage(THtDocument* Sender, StringView Url, TElement* Element) {
  if (OnGetImage) return OnGetImage(Sender, Url, Element);
  return DefaultGetImage(Sender, Url, Element);
}

void THtPanel::DeliverGuiImage(std::weak_ptr<THtDocument*> Alive, String Url, int32_t Attempt) {
  std::weak_ptr<THtPanel*> panel = FAlive;
  auto job = [panel, Alive, Url, Attempt] {
    // The lock keeps the pointer cell alive, not the panel itself. The pointer stays good because
    // this job runs on the GUI thread, where widgets are also destroyed.
    auto p = panel.lock();
    auto d = Alive.lock();
    if (!p || !d) return;
    THtDocument* doc = *d;
    THtImage* im = doc->ImageCache() ? doc->ImageCache()->FindImage(Url) : nullptr;
    if (!im) return;
    // The loader marks the picture failed once the fetch returned; fill it
    // after that (a loader that stops leaves it loading: give up after 10 s).
    if (im->LoadState == 1) {
      if (Attempt < 2000) (*p)->DeliverGuiImage(Alive, Url, Attempt + 1);
      return;
    }
    TBytes bytes;
    (*p)->GuiImage(Url, bytes);
    if (bytes.empty()) return;
    {
      // Data and state change under one lock, so a thread holding it cannot see the loaded state
      // with the old data.
      std::lock_guard<std::recursive_mutex> g(doc->AnimationLock);
      im->SetData(bytes, false);
      im->LoadState = 2;
    }
    // The picture's size is known only now and may move what surrounds it, so a repaint alone
    // would not do.
    doc->NeedRecalc = true;
    (*p)->viewport()->update();
  };
  // The first attempt may come from the loader thread and is queued to the GUI thread. Later ones
  // already run there and can use a timer: 2000 waits of 5 ms make the 10 s.
  if (Attempt == 0)
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
  else
    QTimer::singleShot(5, QCoreApplication::instance(), std::move(job));
}

TBytes THtPanel::DefaultGetImage(THtDocument* Sender, StringView Url, TElement* Element) {
  (void)Element;
  try {
    const String base =
        Sender && !Sender->CurrentFile.empty() ? Sender->CurrentFile : CurrentFile();
    if (IsGuiImageUrl(Url)) {
      if (!IsGuiThread()) {
        // Widgets are read on the GUI thread only: the picture is filled there.
        if (Sender) DeliverGuiImage(Sender->AliveToken(), String(Url), 0);
        // A "/form/" address has no other source, so the loader gets an empty answer now and the
        // queued job fills the picture. A number goes on, since it may also name a web or local
        // picture.
        if (Url.starts_with(u"/form/")) return {};
      } else {
        TBytes bytes;
        if (GuiImage(Url, bytes) && (Url.starts_with(u"/form/") || !bytes.empty())) return bytes;
      }
    }
    if (IsWebAddress(Url) || IsWebAddress(base)) {
      if (!WebLoading()) return {};
      return WebBytes(Url, base);
    }
    // The host's rule for what a page may open, as documents keep it: where the
    // configuration has a URL handler, the handler answers for local files too
    // (a host that gives no leave answers nothing); without one the file is read.
    if (const TGetUrlEvent handler = FConfig->Global().OnGetUrl()) {
      // The handler answers with text, which is passed on as UTF-8 bytes; an empty answer gives no
      // picture, and the file is not tried.
      const std::string text = StringToUtf8(handler(Sender, Url, Element));
      return TBytes(text.begin(), text.end());
    }
    return ReadPanelImageFile(PanelImageFileName(Url, base, ProgramFolder()));
  } catch (...) {
    return {};
  }
}

// ---------------------------------------------------------------------------------
// Click list and hints

void THtPanel::RemoveClickedElement(TElement* E) {
  THtPanelCore::RemoveClickedElement(E);
  // The menu may still be open when its element goes. With the origin cleared, a later choice runs
  // nothing instead of reaching a freed element.
  if (FPopupMenuOrigin == E) FPopupMenuOrigin = nullptr;
}

void THtPanel::DoElementEnter(TElement* E) {
  THtPanelCore::DoElementEnter(E);
  if (!E) return;
  const String title = E->GetAttribute(u"title");
  // A tool tip needs a panel on screen, inside a window that already has its native handle.
  if (!title.empty() && isVisible() && window()->windowHandle())
    QToolTip::showText(QCursor::pos(), QString::fromStdU16String(title), viewport());
}

void THtPanel::DoElementExit(TElement* E) {
  THtPanelCore::DoElementExit(E);
  // Leaving an element without a title does not touch a tip that something else shows.
  if (E && !E->GetAttribute(u"title").empty()) QToolTip::hideText();
}

// ---------------------------------------------------------------------------------
// Popup menu

void THtPanel::DoPopupMenu(QPoint Pos) {
  QMenu* menu = FPopupMenu;
  if (!menu) return;
  QList<QAction*> items = menu->actions();
  // The panel's items stand at the end, so removal runs backwards and stops at the first item
  // without the tag; the host's own items stay.
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    if (items[i]->property("Tag").toInt() != kPanelPopupTag) break;
    menu->removeAction(items[i]);
    delete items[i];
  }
  FPopupMenuOrigin = nullptr;
  if (!FDoc) return;
  FPopupMenuOrigin = FDoc->GetElementAt(Pos.x(), Pos.y(), u"", u"");
  THtNode* popup = nullptr;
  // The search starts at the element under the pointer and climbs; the first popup-menu that is a
  // direct child on the way wins, and outer ones are ignored.
  for (THtNode* e = FPopupMenuOrigin; e && !popup; e = e->Parent())
    for (int32_t i = 0; i < e->Count() && !popup; ++i)
      if (SameTextAscii(e->GetNode(i)->Tag(), u"popup-menu")) popup = e->GetNode(i);
  if (!popup) return;
  const auto add = [menu](QAction* a) {
    a->setProperty("Tag", kPanelPopupTag);
    menu->addAction(a);
  };
  // Only a menu with items of the host needs a separator. It carries the tag too, so the next call
  // removes it with the rest.
  if (!menu->actions().isEmpty()) {
    auto* sep = new QAction(menu);
    sep->setSeparator(true);
    sep->setText(u"-"_qs);
    add(sep);
  }
  for (int32_t i = 0; i < popup->Count(); ++i) {
    THtNode* c = popup->GetNode(i);
    // Nodes without a tag name, such as the text between the items, make no menu entry.
    if (c->Tag().empty()) continue;
    auto* a = new QAction(QString::fromStdU16String(c->GetAttribute(u"caption")), menu);
    a->setObjectName(QString::fromStdU16String(c->GetAttribute(u"name")));
    a->setProperty("HelpKeyword", QString::fromStdU16String(c->GetAttribute(u"onclick")));
    connect(a, &QAction::triggered, this, [this, a] { DoPopupMenuItemClick(a); });
    add(a);
  }
}

void THtPanel::DoPopupMenuItemClick(QAction* Item) {
  if (!FDoc || !Item) return;
  const QString code = Item->property("HelpKeyword").toString();
  THtScriptAdapter* a = FDoc->ScriptAdapter();
  // The script runs on the element that was under the pointer when the menu was built, not on the
  // menu item's node. Without a script adapter, code or origin the click does nothing.
  if (!a || code.isEmpty() || !FPopupMenuOrigin) return;
  a->Run(FPopupMenuOrigin, u"click", code.toStdU16String());
}

void THtPanel::contextMenuEvent(QContextMenuEvent* Event) {
  if (!FPopupMenu) {
    QAbstractScrollArea::contextMenuEvent(Event);
    return;
  }
  DoPopupMenu(viewport()->mapFrom(this, Event->pos()));
  // popup() returns at once and the choice arrives later through the triggered signal, which is
  // why the origin is kept in a field.
  FPopupMenu->popup(Event->globalPos());
  Event->accept();
}

// ---------------------------------------------------------------------------------
// Screenshot mode

void THtPanel::SetScreenshotMode(bool Value) {
  // Setting the mode again while it is on keeps the first picture; a fresh one needs switching off
  // and on.
  if (Value == FScreenshotMode) return;
  if (Value) TakeScreenshot();
  FScreenshotMode = Value;
  viewport()->update();
}

void THtPanel::TakeScreenshot() {
  FScreenshotTop = OffsetY;
  // An image with a side of zero would be a null image that no painter can draw on.
  const int w = std::max(1, viewport()->width()), h = std::max(1, viewport()->height());
  FScreenshot = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
  FScreenshot->fill(Qt::white);
  if (FDoc) {
    // The top byte of the colour is its alpha. At zero the picture starts out fully transparent
    // instead of opaque white, so the document's transparent background is kept.
    if ((FDoc->DefaultBackgroundColor >> 24) == 0) FScreenshot->fill(QColor(255, 255, 255, 0));
    QPainter p(FScreenshot.get());
    // The surface has to carry the panel's current zoom before it draws, so that the picture
    // matches the view.
    FDoc->Surface().SetScaleFactor(FContentScale);
    DrawDocument(p, TRect{0, 0, w, h}, OffsetX, FScreenshotTop);
  }
  FScreenshotLeft = OffsetX;
}

}  // namespace ht
