/*
 * Answers the layout engine's requests for widgets, cursors, bitmaps, colours and deferred work
 * with Qt objects. The engine passes hosts as void pointers that the methods cast back to QWidget
 * unchecked, so a host must be a QWidget or null. A scroll bar is a wrapper around a QScrollBar
 * that the host may free first, and changes of its value come back through OnChange.
 * InstallQtLayoutBinding hands a new binding to a configuration, and the registered control
 * classes live inside that binding.
 */
#include "platform/qt/qt_layout_binding.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/html/html_colors.h"
#include "core/system/main_thread.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_drawing_objects.h"
#include "platform/qt/qt_layout_services.h"

namespace ht {

namespace {

// hcDefault, and a value without a case, end at the arrow below the switch.
Qt::CursorShape CursorShape(THtCursor C) {
  switch (C) {
    case THtCursor::hcPointer:
      return Qt::PointingHandCursor;
    case THtCursor::hcText:
      return Qt::IBeamCursor;
    case THtCursor::hcMove:
      return Qt::SizeAllCursor;
    case THtCursor::hcWait:
      return Qt::WaitCursor;
    case THtCursor::hcHelp:
      return Qt::WhatsThisCursor;
    case THtCursor::hcCrosshair:
      return Qt::CrossCursor;
    case THtCursor::hcNotAllowed:
      return Qt::ForbiddenCursor;
    case THtCursor::hcSizeWE:
      return Qt::SizeHorCursor;
    case THtCursor::hcSizeNS:
      return Qt::SizeVerCursor;
    case THtCursor::hcSizeNWSE:
      return Qt::SizeFDiagCursor;
    case THtCursor::hcSizeNESW:
      return Qt::SizeBDiagCursor;
    case THtCursor::hcHSplit:
      return Qt::SplitHCursor;
    case THtCursor::hcVSplit:
      return Qt::SplitVCursor;
    case THtCursor::hcDefault:
      break;
  }
  return Qt::ArrowCursor;
}

// The palette needs a QGuiApplication; under a plain QCoreApplication, or none, Fallback is the
// answer. Both are in the form 0xAARRGGBB.
uint32_t PaletteColor(QPalette::ColorRole Role, uint32_t Fallback) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Fallback;
  return QGuiApplication::palette().color(Role).rgba();
}

// Rounds to the nearest integer for Qt. NaN, the one value unequal to itself, becomes 0, and the
// clamp comes before the cast because converting an out-of-range double to int is undefined;
// infinity ends at 1e9.
int BarInt(float V) {
  if (!(V == V)) return 0;
  return int(std::clamp<double>(std::nearbyint(double(V)), -1e9, 1e9));
}

// A QScrollBar child of the host widget. The engine's range (view size and
// whole extent) becomes Qt's: values 0 .. Max - ViewportSize, a page step of
// the view size.
class TQtScrollBar : public IHtScrollBar {
 public:
  // The bar starts hidden with the range 0 .. 0, so it cannot move until SetRange is called. Only
  // its size across the scrolling direction is set here; the length waits for SetBounds.
  TQtScrollBar(QWidget* Host, bool Vertical)
      : FBar(new QScrollBar(Vertical ? Qt::Vertical : Qt::Horizontal, Host)) {
    FBar->hide();
    FBar->setFocusPolicy(Qt::NoFocus);
    FBar->setRange(0, 0);
    const int extent = FBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FBar);
    FThickness = extent > 0 ? float(extent) : 15.0f;
    if (Vertical)
      FBar->resize(extent, FBar->height());
    else
      FBar->resize(FBar->width(), extent);
    // The lambda holds this, so the destructor must disconnect before the wrapper goes, as the
    // QScrollBar itself lives a little longer. The signal also fires when code changes the value,
    // so SetPosition can run OnChange.
    QObject::connect(FBar, &QScrollBar::valueChanged, FBar, [this](int) {
      // A copy: the handler may free this bar.
      if (std::function<void()> fn = OnChange) fn();
    });
  }
  ~TQtScrollBar() override {
    if (!FBar) return;
    // The bar may be the sender of the signal being handled: it goes once
    // control is back in the event loop.
    QObject::disconnect(FBar, nullptr, nullptr, nullptr);
    // Hidden at once, because the deletion waits for the event loop.
    FBar->hide();
    FBar->deleteLater();
  }
  // A view of 200 in an extent of 1000 gives a page step of 200, a single step of 20 and values 0
  // .. 800. An extent smaller than the view is raised to it, which leaves 0 .. 0.
  void SetRange(float ViewportSize, float Max) override {
    FViewportSize = std::max(0.0f, ViewportSize);
    FMax = std::max(FViewportSize, Max);
    if (!FBar) return;
    FBar->setPageStep(std::max(1, BarInt(FViewportSize)));
    FBar->setSingleStep(std::max(1, BarInt(FViewportSize / 10)));
    // Stays last: a shrinking range can clamp the value and so run OnChange, which may read the
    // new sizes or free this object.
    FBar->setRange(0, std::max(0, BarInt(FMax - FViewportSize)));
  }
  float ViewportSize() const override { return FViewportSize; }
  float Max() const override { return FMax; }
  float Position() const override { return FBar ? float(FBar->value()) : 0.0f; }
  void SetPosition(float Value) override {
    if (FBar) FBar->setValue(BarInt(Value));
  }
  void SetVisible(bool Value) override {
    if (FBar) FBar->setVisible(Value);
  }
  // Asks for the bar's own hidden flag, so a bar that was shown counts as visible even while its
  // host is not on screen.
  bool Visible() const override { return FBar && !FBar->isHidden(); }
  void SetBounds(const TRect& R) override {
    if (FBar) FBar->setGeometry(R.Left, R.Top, std::max(0, R.Width()), std::max(0, R.Height()));
  }
  TRect Bounds() const override {
    if (!FBar) return TRect{};
    // Right and bottom are computed as position plus size, since QRect's right() and bottom() lie
    // one pixel short of that.
    const QRect g = FBar->geometry();
    return TRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
  }
  float Thickness() const override { return FThickness; }
  QScrollBar* Widget() const { return FBar; }

 private:
  // Cleared when the host widget frees its children first.
  QPointer<QScrollBar> FBar;
  float FViewportSize = 0, FMax = 0, FThickness = 15;
};

}  // namespace

// Form kinds are tried first, so a registered class with the name of a form kind is not reached
// from here. kind is read only after QtControlKindByName has answered true.
std::unique_ptr<IHtHostedControl> THtQtBinding::CreateControl(void* Host, StringView Kind) {
  auto* host = static_cast<QWidget*>(Host);
  if (!host) return nullptr;
  THtQtControlKind kind;
  bool transparent = false;
  if (QtControlKindByName(Kind, kind, transparent))
    return CreateQtFormControl(host, kind, transparent);
  THtQtControlClass c;
  if (!FClasses.Find(Kind, c)) return nullptr;
  return CreateQtClassControl(host, c);
}

std::unique_ptr<IHtHostedControl> THtQtBinding::FindControl(void* Host, StringView Name) {
  return FindQtControl(static_cast<QWidget*>(Host), Name);
}

void THtQtBinding::RegisterControlClass(StringView Name,
                                        std::function<QWidget*(QWidget* Parent)> Factory,
                                        std::vector<String> AllowedProperties) {
  FClasses.Register(Name, std::move(Factory), std::move(AllowedProperties));
}

std::unique_ptr<IHtScrollBar> THtQtBinding::CreateScrollBar(void* Host, bool Vertical) {
  // Widgets need a widget application and a host widget.
  if (!Host || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_unique<TQtScrollBar>(static_cast<QWidget*>(Host), Vertical);
}

// Also nullptr once the host has freed the QScrollBar, though the wrapper still exists.
QScrollBar* QtScrollBarWidget(IHtScrollBar* Bar) {
  auto* b = dynamic_cast<TQtScrollBar*>(Bar);
  return b ? b->Widget() : nullptr;
}

void THtQtBinding::SetCursor(void* Host, THtCursor Cursor) {
  if (auto* w = static_cast<QWidget*>(Host)) w->setCursor(QCursor(CursorShape(Cursor)));
}

// The canvas class makes the bitmap and the loaded image then replaces its pixels, converted to
// the format that bitmap was made with, so drawing code meets the same pixel layout as in a new
// one.
std::unique_ptr<THtBitmap> THtQtBinding::LoadBitmapFile(const THtCanvasClass& CanvasClass,
                                                        StringView FileName) {
  QImage image;
  if (!image.load(QString::fromStdU16String(String(FileName)))) return nullptr;
  std::unique_ptr<THtBitmap> b = CanvasClass.CreateBitmap(image.width(), image.height(), false);
  auto* qb = dynamic_cast<THtBitmapFMX*>(b.get());
  if (!qb) return nullptr;
  qb->Bitmap = image.convertToFormat(qb->Bitmap.format());
  return b;
}

bool THtQtBinding::SaveBitmapFile(THtBitmap& Bitmap, StringView FileName) {
  auto* qb = dynamic_cast<THtBitmapFMX*>(&Bitmap);
  // With no format given, QImage picks one from the file name's suffix; an unknown suffix fails.
  return qb && qb->Bitmap.save(QString::fromStdU16String(String(FileName)));
}

uint32_t THtQtBinding::SystemColor(StringView Name, bool& Found) const {
  // The core's system colours come from the application palette (installed by
  // the Qt layer).
  const uint32_t c = SystemColorByName(Name);
  // 0 means that there is no such colour, so a name cannot both be found and give 0.
  Found = c != 0;
  return c;
}

uint32_t THtQtBinding::HighlightColor() const {
  return PaletteColor(QPalette::Highlight, 0xFF3399FFu);
}

uint32_t THtQtBinding::HighlightTextColor() const {
  return PaletteColor(QPalette::HighlightedText, 0xFFFFFFFFu);
}

uint32_t THtQtBinding::SysColor(int32_t Index) const { return QtSysColor(Index); }

namespace {

// MarkQtHostClosing sets this dynamic property and HostClosing reads it; both must use the same
// name.
constexpr const char* kClosingProperty = "htHostClosing";

}  // namespace

void MarkQtHostClosing(QWidget* Widget) {
  if (Widget) Widget->setProperty(kClosingProperty, true);
}

// Walks from the host up through its parents, so marking one widget covers everything below it. A
// widget without the property reads as false, and so does a null host.
bool THtQtBinding::HostClosing(void* Host) const {
  for (const QWidget* w = static_cast<QWidget*>(Host); w; w = w->parentWidget())
    if (w->property(kClosingProperty).toBool()) return true;
  return false;
}

bool THtQtBinding::HostInDesignMode(void* Host) const {
  auto* w = static_cast<QWidget*>(Host);
  return w && w->property("designMode").toBool();
}

// Widgets may be touched only on their own thread, hence the two ways. update() merely schedules a
// paint, so several calls before the next paint merge into one.
bool THtQtBinding::InvalidateHost(void* Host) {
  auto* w = static_cast<QWidget*>(Host);
  if (!w) return false;
  if (QThread::currentThread() == w->thread())
    w->update();
  else
    // An event posted to the widget is dropped when the widget goes first.
    QMetaObject::invokeMethod(w, [w] { w->update(); }, Qt::QueuedConnection);
  return true;
}

// Queued even when called on the application's own thread, so Fn never runs inside this call and
// the caller can finish its work first.
void THtQtBinding::PostToMainThread(std::function<void()> Fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    MainThread::Post(std::move(Fn));
    return;
  }
  QMetaObject::invokeMethod(app, std::move(Fn), Qt::QueuedConnection);
}

// Each call makes a new binding with an empty class list: control classes registered on an earlier
// binding do not carry over and have to be registered again.
void InstallQtLayoutBinding(THtEngineConfig& Config) {
  Config.SetBinding(std::make_unique<THtQtBinding>());
  Config.SetDefaultCanvasClass(&CanvasFMXClass());
}

}  // namespace ht
