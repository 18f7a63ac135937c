#include "controls/windows/notify_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <unordered_map>

#include "controls/panel/icon_fonts.h"
#include "core/base/math.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"

namespace ht {

namespace {

constexpr StringView kNotifyStyles =
    u".htnotifywindow {position: relative; height: 80%; width: 95%; font-family: 'Segoe UI'; "
    u"background-color: #888; border: solid silver 1px; border-radius: 20px; text-align: center; "
    u"color: #fefefe; font-size: 20px; padding: 10 10 10 10;} td {text-align: center; color: "
    u"#fefefe; padding: 2 5 }";

constexpr int32_t kMaxAlfa = 230;

// The live toasts by number: the clock finds a toast here or not at all. The
// lock is held while a toast steps, so leaving the registry waits for a step.
std::mutex& ToastsLock() {
  static std::mutex m;
  return m;
}
std::unordered_map<uintptr_t, THtNotifyWindow*>& Toasts() {
  static std::unordered_map<uintptr_t, THtNotifyWindow*> m;
  return m;
}
std::atomic<uintptr_t> gNextToast{1};

// The toast's panel: it paints its document at the toast's opacity.
class TNotifyPanel : public THtPanel {
 public:
  using THtPanel::THtPanel;
  float Opacity = 0;
  float PaintOpacity() const override { return Opacity; }
};

int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

// The event a step posts to its toast.
QEvent::Type ApplyEventType() {
  static const auto t = QEvent::Type(QEvent::registerEventType());
  return t;
}

}  // namespace

THtNotifyWindow::THtNotifyWindow(THtEngineConfig* Config)
    : FConfig(Config ? Config : &MainEngineConfig()) {
  InstallControlsUnit();
  fStyles.Add(kNotifyStyles);
  auto* f = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  f->setAttribute(Qt::WA_TranslucentBackground);
  f->setAttribute(Qt::WA_ShowWithoutActivating);
  f->resize(600, 150);
  FForm = f;
}

THtNotifyWindow::~THtNotifyWindow() {
  // The clock steps this toast no more once it has left the registry.
  {
    std::lock_guard<std::mutex> g(ToastsLock());
    if (FId) Toasts().erase(FId);
  }
  Unsubscribe();
  delete FForm.data();
}

void THtNotifyWindow::Unsubscribe() {
  if (!FSubscribed || !FClock) return;
  FClock->Unsubscribe({reinterpret_cast<void*>(FId), &THtNotifyWindow::ClockStep});
  FSubscribed = false;
}

int32_t THtNotifyWindow::Alfa() const {
  std::lock_guard<std::mutex> g(FLock);
  return FAlfa;
}
TAniStage THtNotifyWindow::Stage() const {
  std::lock_guard<std::mutex> g(FLock);
  return FStage;
}
int32_t THtNotifyWindow::WaitTime() const {
  std::lock_guard<std::mutex> g(FLock);
  return FWaitTime;
}

void THtNotifyWindow::AnimatedShow(int32_t ALeft, int32_t ATop) {
  if (!FForm) return;
  if (!FPanel) {
    FPanel = new TNotifyPanel(FForm, FConfig);
    FPanel->setGeometry(0, 0, FForm->width(), FForm->height());
    FPanel->SetBackgroundColor(0);
    FPanel->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    FPanel->viewport()->setAutoFillBackground(false);
    FPanel->setAttribute(Qt::WA_TranslucentBackground);
    FPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPanel->SetStyles(fStyles.Text());
    FPanel->SetHTML(
        u"<div class=\"htnotifywindow\"><table width=\"100%\" height=\"100%\"><tr><td "
        u"width=\"100%\" style=\"vertical-align: middle\">" +
        HTML + u"</td></tr></table></div>");
  }
  int32_t left = ALeft, top = ATop;
  const QScreen* s = QGuiApplication::primaryScreen();
  const QRect sr = s ? s->geometry() : QRect(0, 0, 1024, 768);
  if (left == -1) left = Round((sr.width() - FForm->width()) / 2.0);
  if (top == -1) top = Round((sr.height() - FForm->height()) / 2.0);
  FForm->move(left, top);
  {
    std::lock_guard<std::mutex> g(FLock);
    FAlfa = 10;
    FStage = TAniStage::asShow;
    FStepping = true;
  }
  Apply(10, false);
  FForm->show();
  if (!FSubscribed) {
    {
      std::lock_guard<std::mutex> g(ToastsLock());
      if (!FId) {
        FId = gNextToast++;
        Toasts()[FId] = this;
      }
    }
    FClock = &FConfig->AnimationThread();
    FClock->Subscribe({reinterpret_cast<void*>(FId), &THtNotifyWindow::ClockStep});
    FSubscribed = true;
  }
}

void THtNotifyWindow::AnimatedHide() {
  std::lock_guard<std::mutex> g(FLock);
  FStage = TAniStage::asHide;
  FAlfa = kMaxAlfa;
}

void THtNotifyWindow::ClockStep(void* Id, int32_t Elapsed) {
  std::lock_guard<std::mutex> g(ToastsLock());
  auto it = Toasts().find(reinterpret_cast<uintptr_t>(Id));
  if (it != Toasts().end()) it->second->Step(Elapsed);
}

void THtNotifyWindow::Step(int32_t Elapsed) {
  const int32_t e = std::max(Elapsed, 1);
  int32_t alfa = 0;
  bool close = false;
  {
    std::lock_guard<std::mutex> g(FLock);
    if (!FStepping) return;
    // The whole range in one step when the step is longer than the fade.
    const int32_t at = AnimationTime;
    const int32_t d = e > at || at / e <= 0 ? kMaxAlfa : kMaxAlfa / (at / e);
    switch (FStage) {
      case TAniStage::asShow:
        FAlfa += d;
        if (FAlfa > kMaxAlfa) {
          FAlfa = kMaxAlfa;
          FStage = TAniStage::asWait;
          FWaitTime = ShowTime;
        }
        break;
      case TAniStage::asWait:
        FWaitTime -= e;
        if (FWaitTime <= 0) {
          FStage = TAniStage::asHide;
          FAlfa = kMaxAlfa;
          return;
        }
        break;
      case TAniStage::asHide:
        FAlfa -= d;
        if (FAlfa <= 0) {
          FAlfa = 0;
          FStepping = false;
          close = true;
        }
        break;
    }
    alfa = FAlfa;
    FPendingAlfa = alfa;
    FPendingClose = FPendingClose || close;
  }
  // Window work belongs to the GUI thread; a toast freed before the event runs
  // drops it with its queue.
  QCoreApplication::postEvent(this, new QEvent(ApplyEventType()));
}

// The only custom event a toast gets is its step's. The event is not read: it
// was made on the clock thread, and what orders that before this call is Qt's
// queue, which the thread checks of the tests cannot see into.
void THtNotifyWindow::customEvent(QEvent*) {
  int32_t alfa = 0;
  bool close = false;
  {
    std::lock_guard<std::mutex> g(FLock);
    alfa = FPendingAlfa;
    close = FPendingClose;
  }
  Apply(alfa, close);
}

void THtNotifyWindow::Apply(int32_t A, bool Close) {
  FApplied = A;
  if (FPanel) {
    if (THtDocument* d = FPanel->Doc()) {
      d->Opacity = float(A) / 255.0f;
      d->RecalcStyles();
    }
    static_cast<TNotifyPanel*>(FPanel)->Opacity = float(A) / 255.0f;
    FPanel->viewport()->update();
  }
  // The window fades too where the platform can (a compositor); the off-screen
  // platform cannot and says so at every call.
  if (FForm && QGuiApplication::platformName() != u"offscreen"_qs)
    FForm->setWindowOpacity(double(A) / 255.0);
  if (Close && !FClosed) {
    FClosed = true;
    Unsubscribe();
    if (FForm) FForm->close();
    deleteLater();
  }
}

THtNotifyWindow* ShowNotification(StringView HTML, int32_t ShowTime, int32_t Width, int32_t Height,
                                  int32_t Left, int32_t Top, StringView ExtraStyle,
                                  THtEngineConfig* Config) {
  auto* n = new THtNotifyWindow(Config);
  n->Form()->resize(Width, Height);
  if (!ExtraStyle.empty()) n->Styles().Add(ExtraStyle);
  n->HTML = String(HTML);
  n->ShowTime = ShowTime;
  n->AnimatedShow(Left, Top);
  return n;
}

THtNotifyWindow* ShowInfoNotification(StringView Text, THtEngineConfig* Config) {
  return ShowNotification(
      u"<i class=\"fa-solid fa-circle-info\" style=\"font-size:20px;vertical-align: middle; "
      u"position: relative; left: -10px\" ></i> " +
          String(Text),
      2000, 600, 150, -1, -1, u".htnotifywindow {background: green}", Config);
}

}  // namespace ht
