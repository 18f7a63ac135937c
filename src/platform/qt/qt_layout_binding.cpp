#include "platform/qt/qt_layout_binding.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "core/html/html_colors.h"
#include "core/system/main_thread.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_drawing_objects.h"

namespace ht {

namespace {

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

uint32_t PaletteColor(QPalette::ColorRole Role, uint32_t Fallback) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Fallback;
  return QGuiApplication::palette().color(Role).rgba();
}

}  // namespace

std::unique_ptr<IHtHostedControl> THtQtBinding::CreateControl(void*, StringView) {
  return nullptr;
}

std::unique_ptr<IHtScrollBar> THtQtBinding::CreateScrollBar(void*, bool) {
  return nullptr;
}

void THtQtBinding::SetCursor(void* Host, THtCursor Cursor) {
  if (auto* w = static_cast<QWidget*>(Host)) w->setCursor(QCursor(CursorShape(Cursor)));
}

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
  return qb && qb->Bitmap.save(QString::fromStdU16String(String(FileName)));
}

uint32_t THtQtBinding::SystemColor(StringView Name, bool& Found) const {
  // The core's system colours come from the application palette (installed by
  // the Qt layer).
  const uint32_t c = SystemColorByName(Name);
  Found = c != 0;
  return c;
}

uint32_t THtQtBinding::HighlightColor() const {
  return PaletteColor(QPalette::Highlight, 0xFF3399FFu);
}

uint32_t THtQtBinding::HighlightTextColor() const {
  return PaletteColor(QPalette::HighlightedText, 0xFFFFFFFFu);
}

bool THtQtBinding::HostClosing(void*) const {
  return false;
}

bool THtQtBinding::HostInDesignMode(void* Host) const {
  auto* w = static_cast<QWidget*>(Host);
  return w && w->property("designMode").toBool();
}

void THtQtBinding::PostToMainThread(std::function<void()> Fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    MainThread::Post(std::move(Fn));
    return;
  }
  QMetaObject::invokeMethod(app, std::move(Fn), Qt::QueuedConnection);
}

void InstallQtLayoutBinding(THtEngineConfig& Config) {
  Config.SetBinding(std::make_unique<THtQtBinding>());
  Config.SetDefaultCanvasClass(&CanvasFMXClass());
}

}  // namespace ht
