/*
 * Shows HTML in a frameless popup that sizes itself to its content, can fade in and can hide
 * itself when the pointer leaves. Show builds a new form and panel each time, Place measures the
 * document and sets the geometry, and the popup is shown at once or after a delay. The state field
 * drives the rest: Show, Hide, the panel's Enter and Leave events and the timers read and change
 * it. The single timer ST serves both the delay before showing and the one before hiding, and the
 * state tells which is meant.
 */
#include "controls/windows/float_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/panel/panel.h"
#include "core/base/math.h"
#include "core/html/html_colors.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace ht {

namespace {

int32_t Round(double X) {
  // Converting a non-finite or out-of-range double to an integer is undefined, so such values
  // become 0 or are limited to a range that fits in 32 bits.
  if (!std::isfinite(X)) return 0;
  return int32_t(RoundHalfEven(std::clamp(X, -1.0e9, 1.0e9)));
}

constexpr char16_t kPopupStyles[] =
    u"body {font-family: 'Segoe UI'; font-size: 10pt; padding: 10px 10px; }  table "
    u"{border-collapse: collapse}";

}  // namespace

// ---------------------------------------------------------------------------
// The form

THtFloatForm::THtFloatForm(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Keeps the active window active when the popup appears, so typing isn't interrupted.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(false);
}

void THtFloatForm::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  if (OnHide) OnHide();
}

void THtFloatForm::closeEvent(QCloseEvent* Event) {
  // A handler returning false keeps the form open; without a handler it closes.
  if (OnCloseQuery && !OnCloseQuery()) {
    Event->ignore();
    return;
  }
  QWidget::closeEvent(Event);
}

void THtFloatForm::moveEvent(QMoveEvent* Event) {
  QWidget::moveEvent(Event);
  if (OnBoundsChanged) OnBoundsChanged();
}

void THtFloatForm::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  if (OnBoundsChanged) OnBoundsChanged();
}

// ---------------------------------------------------------------------------
// The popup

THtFloatWindow::THtFloatWindow(QObject* AOwner, THtEngineConfig* Config)
    : QObject(AOwner), FConfig(Config), ST(new QTimer(this)), Ani(new QTimer(this)) {
  // Milliseconds: 300 before a delayed show or hide, and 20 between fade steps.
  ST->setInterval(300);
  Ani->setInterval(20);
  connect(ST, &QTimer::timeout, this, [this] { DelayTimerStep(); });
  connect(Ani, &QTimer::timeout, this, [this] { FadeTimerStep(); });
}

THtFloatWindow::~THtFloatWindow() {
  ST->stop();
  Ani->stop();
  if (F) {
    // Cleared first, because setParent hides a visible widget, and the hide event would otherwise
    // call back into this object while it is being destroyed.
    F->OnHide = nullptr;
    F->setParent(nullptr);
    delete F.data();
  }
  // The panels of replaced forms belong to our engine configuration, which may
  // go right after us: they go now.
  for (QPointer<THtFloatForm>& old : FOldForms) delete old.data();
}

THtPanel* THtFloatWindow::Panel() const {
  return P.data();
}

// Rounds up and then scales from 96 DPI: 19.4 becomes 20, which is 30 when FDPI is 144.
int32_t THtFloatWindow::Scale(double V) const {
  if (!std::isfinite(V)) return 0;
  return MulDiv(int32_t(std::clamp(std::ceil(V), -1.0e8, 1.0e8)), FDPI, 96);
}

QPoint THtFloatWindow::Pointer() const {
  // A CursorPos handler, when set, replaces the real cursor for placement, fading and hiding
  // alike.
  return CursorPos ? CursorPos() : QCursor::pos();
}

bool THtFloatWindow::PointerNear(int32_t Distance) const {
  if (!F) return false;
  // Both the form's geometry and the pointer are in screen coordinates. With a distance of 30, a
  // form whose left edge is at 100 counts the pointer as near from 70 on.
  return F->geometry().adjusted(-Distance, -Distance, Distance, Distance).contains(Pointer());
}

// Replaces the popup with a new one. A call while one is still waiting to appear is ignored; one
// that is visible or hiding is hidden first, and its OnHide is reported then.
void THtFloatWindow::Show(int32_t X, int32_t Y, int32_t Width, int32_t Height, StringView HTML,
                          THtDocument* MainDoc, THtFloatWindowAnimation Animation) {
  if (fState == THtFloatWindowState::fwsShowing) return;
  ST->stop();
  if (fState != THtFloatWindowState::fwsHidden) Hide(true);
  // The old form may be inside one of its own events (a click that opens the
  // popup again): it goes once that event is over.
  if (F) {
    // The old form outlives this call, so its callbacks are cut before it is hidden again and
    // queued for deletion.
    F->OnHide = nullptr;
    F->OnCloseQuery = nullptr;
    F->OnBoundsChanged = nullptr;
    F->hide();
    F->deleteLater();
    // Entries whose form has been deleted meanwhile are removed, so the list doesn't grow with
    // each popup.
    std::erase_if(FOldForms, [](const QPointer<THtFloatForm>& f) { return f.isNull(); });
    FOldForms.push_back(F);
    F = nullptr;
  }
  P = nullptr;
  auto* form = new THtFloatForm(qobject_cast<QWidget*>(parent()));
  F = form;
  form->OnHide = [this] {
    if (OnHide) OnHide(this);
  };
  // Set early, so that a nested Show made while the popup is being built returns at once.
  fState = THtFloatWindowState::fwsShowing;
  FAnimation = Animation;
  form->resize(1000, 1000);
  fAlpha = 20;
  UserX = X;
  UserY = Y;
  UserWidth = Width;
  UserHeight = Height;

  auto* panel = new THtPanel(form, FConfig);
  P = panel;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  // The form's size is the placement's, not the scroll area's size hints.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  panel->setMinimumSize(0, 0);
  panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  layout->addWidget(panel);
  panel->setFrameShape(QFrame::NoFrame);
  panel->setFocusPolicy(Qt::NoFocus);
  // The filter sees the panel's Enter and Leave, which brighten the popup and start or cancel its
  // hiding.
  panel->installEventFilter(this);
  panel->OnUrlClick = [this](TElement* E) {
    if (OnUrlClick) OnUrlClick(E);
  };
  // Images in the popup are then resolved by the same handlers as in the main document. They are
  // assigned before SetHTML, so they are in place when the content is parsed.
  if (MainDoc) {
    panel->OnGetImage = MainDoc->OnGetImage;
    panel->OnGetImageObject = MainDoc->OnGetImageObject;
    panel->TagObject = MainDoc->TagObject;
  }
  panel->SetWebLoading(WebLoading);
  panel->BackgroundImageLoading = BackgroundImageLoading;
  // No blur behind the popup here: the "window" colour, opaque.
  IsAcrylic = false;
  panel->SetBackgroundColor(SystemColorByName(u"window") | 0xFF000000u);
  panel->SetStyles(kPopupStyles);
  panel->SetHTML(HTML);
  // Needs the document that SetHTML made. The pointer is not considered for a first placement.
  Place(false);
  // Dragging to scroll is pointless when the whole document fits in the viewport.
  if (THtDocument* d = panel->Doc())
    if (double(panel->viewport()->height()) >= double(d->DocumentHeight) * panel->ContentScale())
      panel->TouchScroll = false;
  // The form stays hidden and the state stays fwsShowing until DelayTimerStep shows it and starts
  // the fade. Other animations show it right away, fully opaque.
  if (Animation == THtFloatWindowAnimation::fwaBlend) {
    ST->start();
    return;
  }
  fState = THtFloatWindowState::fwsVisible;
  SetAlphaBlend(255);
  fAlpha = 255;
  form->show();
}

// Measures the document and derives the form's position and size. Without a form, panel or
// document it does nothing.
void THtFloatWindow::Place(bool PointerCheck) {
  if (!F || !P || !P->Doc()) return;
  THtDocument* d = P->Doc();
  // The measuring tells the panel the size it finds (the panel's handler the
  // document got when it was made); once placed, the document's size changes
  // reach nobody, so that later ones leave the popup as it is.
  struct TSwitchOff {
    THtDocument* D;
    ~TSwitchOff() { D->OnSizeChanged = nullptr; }
  } switchOff{d};
  d->CalcSize(UserWidth, 1);
  const TElement* body = d->Body();
  const double deltas = body ? double(body->OuterDeltaX()) + double(body->InnerDeltaX()) : 0.0;
  // The content's width; at least as wide as its laid-out boxes reach (the
  // measured maximum content width can fall a few pixels short of them, and
  // the last button of a toolbar would then wrap).
  double reach = 0;
  for (TElement* el = d->NextElement(); el; el = el->NextElement())
    if (el != body && !el->IsBlock() && el->LineBlocks.Count() > 0)
      reach = std::max(reach, double(el->PageX()) + double(el->CalcWidth()));
  // Takes the larger of the measured width with the body's own horizontal extras and the reach of
  // the inline boxes.
  const int32_t c = std::max(Round(double(d->ContentWidth) + deltas),
                             int32_t(std::ceil(std::min(reach, 1.0e8))));
  const int32_t e = int32_t(std::ceil(double(d->DocumentHeight)));
  int32_t w, h;
  if (fAutoSize) {
    w = Scale(double(std::min(c, d->DocumentWidth)) + 2);
    h = Scale(double(e) + 4);
  } else {
    w = Scale(double(std::min(c, UserWidth)) + 2);
    // A height below 1 means that the document's own height is used. h serves only to decide
    // whether the popup fits below; the form's height is v.
    h = UserHeight < 1 ? Scale(double(e) + 2) : UserHeight + 2;
  }
  QScreen* screen = QGuiApplication::screenAt(QPoint(UserX, UserY));
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect D = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  int32_t x = UserX, y = UserY;
  const int32_t first = Round(std::min(double(h), D.height() * 0.5));
  // Opens upwards when the point is in the lower half and the popup would pass the bottom. On a
  // 1080 pixel screen at 96 DPI, with UserY 900 and h 300, y becomes 900 - (24 + 300) = 576.
  if (UserY > D.height() / 2.0 && UserY + first >= D.height()) {
    y = std::max(0, UserY - (Scale(24) + first));
    if (FAnimation == THtFloatWindowAnimation::fwaSlideDown)
      FAnimation = THtFloatWindowAnimation::fwaSlideUp;
  }
  // The height is limited to half the screen. At 96 DPI a document 800 high on a 1080 screen gives
  // 540, so it scrolls and the form gets 20 pixels more width.
  const int32_t v =
      Round(std::min(D.height() * 0.5, double(Scale(double(d->DocumentHeight) + 2))));
  const bool scrolls = v < Scale(double(d->DocumentHeight));
  const int32_t C = scrolls ? w + 20 : w;
  // A scroll bar only where the content is taller than the popup (the 20
  // pixels above are its room); the popup is as wide as its content.
  P->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  P->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (PointerCheck) {
    const QPoint p = Pointer();
    if (p.x() < x + 10)
      x = Round(p.x() - 10.0);
    else if (p.x() > x + C - 1)
      x = Round(double(p.x()) - C);
    // Moves the popup vertically so that the pointer lies at least 10 pixels inside: with y at 200
    // and the pointer at 205, y becomes 195.
    if (p.y() < y + 10)
      y = Round(p.y() - 10.0);
    else if (p.y() > y + v - 10)
      y = Round(double(p.y()) - v + 10);
  }
  const int32_t right = D.x() + D.width();
  // Shifts a popup that would pass the right edge: 300 wide at 1700 on a screen ending at 1920, it
  // moves to 1620.
  if (x + C > right) x = right - C;
  F->setGeometry(x, y, std::max(C, 1), std::max(v, 1));
}

// With Force the popup goes at once and pending timers stop. Otherwise hiding is a request, which
// may wait for the pointer to leave or for the delay to end.
void THtFloatWindow::Hide(bool Force) {
  if (Force) {
    ST->stop();
    Ani->stop();
    if (F) F->hide();
    // The form stays until the next Show, but without P the popup counts as empty: HTML returns an
    // empty text and SetHTML does nothing.
    P = nullptr;
    fState = THtFloatWindowState::fwsHidden;
    return;
  }
  if (!F) {
    fState = THtFloatWindowState::fwsHidden;
    return;
  }
  if (PointerNear(30) || !AutoHide) {
    // The popup stays for now. With AutoHide on, the panel's Leave event is allowed to hide it
    // later.
    HideOnLeave = AutoHide;
    return;
  }
  // Starts the delay, after which DelayTimerStep hides by force. A popup still waiting to be shown
  // is cancelled this way, since the restarted timer finds fwsHiding.
  if (fState == THtFloatWindowState::fwsVisible || fState == THtFloatWindowState::fwsShowing) {
    fState = THtFloatWindowState::fwsHiding;
    ST->start();
  }
}

TPoint THtFloatWindow::ClienttoScreen(TPoint Pt) const {
  if (!F) return Pt;
  const QPoint g = F->mapToGlobal(QPoint(Pt.X, Pt.Y));
  return {g.x(), g.y()};
}

String THtFloatWindow::HTML() const {
  return P ? P->HTML().Text() : String();
}

void THtFloatWindow::SetHTML(StringView Value) {
  if (!P) return;
  P->SetHTML(Value);
  // New content may change the size, so the popup is placed again and kept under the pointer.
  Place(true);
}

int32_t THtFloatWindow::AlphaBlend() const {
  if (!F || !P) return 255;
  return Round(FOpacity * 255);
}

void THtFloatWindow::SetAlphaBlend(int32_t Value) {
  if (P) {
    FOpacity = std::clamp(Value, 0, 255) / 255.0;
    if (F) F->setWindowOpacity(FOpacity);
  }
  if (Value == 1 && F) F->setAttribute(Qt::WA_TranslucentBackground, false);
}

void THtFloatWindow::DelayTimerStep() {
  // The timer repeats by default, so it is stopped to act once per start.
  ST->stop();
  if (fState == THtFloatWindowState::fwsShowing && F) {
    fState = THtFloatWindowState::fwsVisible;
    SetAlphaBlend(20);
    fAlpha = 20;
    F->show();
    Ani->start();
  } else if (fState == THtFloatWindowState::fwsHiding) {
    Hide(true);
  }
}

// Raises the opacity by 20 per tick, from 20 to 200. The next tick reaches 220 and ends the fade,
// leaving 200 of 255 unless the pointer is over the popup, which makes it opaque.
void THtFloatWindow::FadeTimerStep() {
  fAlpha += 20;
  if (fAlpha > 200) {
    Ani->stop();
    if (F && F->rect().contains(F->mapFromGlobal(Pointer()))) SetAlphaBlend(255);
    return;
  }
  SetAlphaBlend(fAlpha);
}

bool THtFloatWindow::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == P.data()) {
    if (Event->type() == QEvent::Enter) {
      // A running fade is left to finish; it makes the popup opaque itself if the pointer is still
      // there.
      if (!Ani->isActive() && AlphaBlend() != 255) SetAlphaBlend(255);
      // Coming back during the delay cancels the hiding.
      if (fState == THtFloatWindowState::fwsHiding) {
        ST->stop();
        fState = THtFloatWindowState::fwsVisible;
      }
    } else if (Event->type() == QEvent::Leave && HideOnLeave) {
      // A pointer that leaves but stays within 30 pixels does not start the hiding.
      if (fState == THtFloatWindowState::fwsVisible && !PointerNear(30)) {
        fState = THtFloatWindowState::fwsHiding;
        ST->start();
      } else if (fState == THtFloatWindowState::fwsShowing) {
        fState = THtFloatWindowState::fwsHiding;
        ST->start();
      }
    }
  }
  // The events are only observed, and the panel still receives them.
  return QObject::eventFilter(Watched, Event);
}

}  // namespace ht
