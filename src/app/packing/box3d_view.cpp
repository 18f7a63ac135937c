#include "app/packing/box3d_view.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "app/packing/box3d_renderer.h"
#include "platform/qt/qt_strings.h"

#ifndef QUORVINE_BOX3D_MODULE
#define QUORVINE_BOX3D_MODULE ""
#endif

namespace app {

namespace {

// 673 pixels wide and as high as its tab lets it, up to 434: the tab's page is
// a little lower than that in this window (its tab bar and frame take more), and
// a view taller than its page is cut at the bottom.
void FixSize(QWidget* W) {
  W->setFixedWidth(673);
  W->setMinimumHeight(380);
  W->setMaximumHeight(434);
  W->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

bool PlatformDraws() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

// The module's entry, opened once: quorvine_box3d.so beside the program, else the
// one of the build; null (said once on stderr) when neither loads.
TCreateBox3dRenderer RendererFactory() {
  static const TCreateBox3dRenderer create = []() -> TCreateBox3dRenderer {
    std::string beside;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      beside.assign(exe, size_t(n));
      beside = beside.substr(0, beside.rfind('/') + 1) + "quorvine_box3d.so";
    }
    void* lib = beside.empty() ? nullptr : dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib && *QUORVINE_BOX3D_MODULE) lib = dlopen(QUORVINE_BOX3D_MODULE, RTLD_NOW | RTLD_LOCAL);
    void* entry = lib ? dlsym(lib, kCreateBox3dRenderer) : nullptr;
    if (!entry) std::fprintf(stderr, "quorvine: the 3D view did not load: %s\n", dlerror());
    return reinterpret_cast<TCreateBox3dRenderer>(entry);
  }();
  return create;
}

}  // namespace

TBox3dView::TBox3dView(const TCameraRig& ARig, float BoxShininess, QWidget* Parent)
    : QObject(Parent), Rig(ARig), FBoxShininess(BoxShininess), FDraws(PlatformDraws()) {
  FWidget = new QWidget(Parent);
  FixSize(FWidget);
  if (!FDraws) return;
  // The Qt 3D window (its OpenGL context, shaders and render threads) is made when
  // the view is first shown or used: a window opened on another tab never pays for it.
  auto* layout = new QVBoxLayout(FWidget);
  layout->setContentsMargins(0, 0, 0, 0);
  FWidget->installEventFilter(this);
}

TBox3dView::~TBox3dView() {
  if (FWindow) FWindow->removeEventFilter(this);
  FRenderer.reset();
}

void TBox3dView::Realize() {
  if (!FDraws || FRenderer) return;
  const TCreateBox3dRenderer create = RendererFactory();
  if (!create) {
    FDraws = false;
    return;
  }
  FRenderer.reset(create(FWidget, Rig.AngleOfView, FBoxShininess));
  QWidget* container = FRenderer->Container();
  FWidget->layout()->addWidget(container);
  if (FWidget->isVisible()) container->show();
  FWindow = FRenderer->Surface();
  FWindow->installEventFilter(this);
  UpdateCamera();
  if (FPending) {
    std::vector<TSceneCube> cubes = std::move(Scene);
    const ht::String picture = std::move(FPendingPicture);
    Show(std::move(cubes), picture);
  }
}

QWindow* TBox3dView::Surface() {
  Realize();
  return FWindow;
}

void TBox3dView::UpdateCamera() {
  if (FRenderer) FRenderer->SetCamera(Rig.View());
}

void TBox3dView::Clear() {
  if (FRenderer) FRenderer->Clear();
  Scene.clear();
  FTextCount = 0;
  FPending = false;
  FPendingPicture.clear();
}

void TBox3dView::Show(std::vector<TSceneCube> Cubes, const ht::String& GoodsPicture) {
  Clear();
  Scene = std::move(Cubes);
  for (const TSceneCube& c : Scene) FTextCount += int(c.Texts.size());
  // A view not on show keeps the cubes until it is: they are drawn (and drop)
  // when its window is made.
  if (FDraws && !FRenderer && !FWidget->isVisible()) {
    FPending = true;
    FPendingPicture = GoodsPicture;
    return;
  }
  Realize();
  if (FRenderer) FRenderer->Show(Scene, ht::ToQString(GoodsPicture));
}

int TBox3dView::RunningDrops() const {
  return FRenderer ? FRenderer->RunningDrops() : 0;
}

void TBox3dView::Capture(std::function<void(QImage)> Done, std::function<void()> TimedOut) {
  Realize();
  if (!FRenderer) {
    Done(QImage());
    return;
  }
  UpdateCamera();
  // Whichever comes first, the picture or the time limit, ends the capture.
  auto ended = std::make_shared<bool>(false);
  FRenderer->Capture([ended, Done = std::move(Done)](QImage Image) {
    if (*ended) return;
    *ended = true;
    Done(std::move(Image));
  });
  QTimer::singleShot(CaptureTimeoutMs, this, [ended, TimedOut = std::move(TimedOut)] {
    if (*ended) return;
    *ended = true;
    if (TimedOut) TimedOut();
  });
}

bool TBox3dView::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FWidget && Event->type() == QEvent::Show) Realize();
  if (Watched == FWindow && FWindow) {
    switch (Event->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(Event);
        Rig.MouseDown(float(m->position().x()), float(m->position().y()));
        break;
      }
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(Event);
        Rig.MouseMove(float(m->position().x()), float(m->position().y()),
                      m->buttons() & Qt::LeftButton);
        UpdateCamera();
        break;
      }
      case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(Event);
        if (Rig.Wheel(w->angleDelta().y())) UpdateCamera();
        break;
      }
      default:
        break;
    }
  }
  return QObject::eventFilter(Watched, Event);
}

}  // namespace app
