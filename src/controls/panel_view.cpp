// THtPanel: the view over the document: content bounds and scroll bars,
// painting, scrolling, smooth scrolling and zoom.
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "controls/panel.h"
#include "core/base/math.h"
#include "css/animation.h"
#include "layout/document/animation_thread.h"
#include "layout/document/document.h"
#include "layout/document/text_element.h"

namespace ht {

namespace {

// X must be finite and within the int32_t range, since the cast has no guard of its own. Ties go
// to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double X) {
  return int32_t(RoundHalfEven(X));
}

constexpr int32_t kSmoothScrollTime = 200;    // ms of one smooth scroll
constexpr int32_t kVerticalStepSpacing = 11;  // ms between vertical steps

}  // namespace

// ---------------------------------------------------------------------------------
// Sizes

// The document's sizes are in its own pixels, zoomed or not (an adaptive zoom widens
// the root box instead of scaling them): the panel shows them at the surface's scale.
int32_t THtPanel::ScaledDocumentHeight() const {
  if (!FDoc) return 0;
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  return int32_t(std::max<double>(FDoc->DocumentHeight, FDoc->ContentHeight) * s);
}

int32_t THtPanel::ScaledDocumentWidth() const {
  if (!FDoc) return 0;
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  return int32_t(std::max<double>(FDoc->DocumentWidth, FDoc->ContentWidth) * s);
}

// ---------------------------------------------------------------------------------
// Content bounds and the scroll bars

void THtPanel::UpdateContentBounds() {
  if (!FDoc) return;
  const float w = float(viewport()->width());
  const float full = float(width());
  // Layout runs again only when the panel's width, the viewport's width or, with adaptive zoom
  // outside a gesture, the scale has changed; otherwise just the bar ranges are renewed.
  if (full != fLastFullWidth || w != fLastClientWidth ||
      (AdaptiveZoom && !fInGesture && FContentScale != fLastScale)) {
    FDoc->Surface().SetScaleFactor(FContentScale);
    // Recorded before the layout, so that a call with the same sizes from within CalcSize skips
    // this block instead of starting a second layout.
    fLastFullWidth = full;
    fLastClientWidth = w;
    fLastScale = FContentScale;
    FDoc->ClientWidth = Round(w);
    FDoc->ResetCache();
    fInRecalc = true;
    try {
      FDoc->CalcSize(TRect{0, 0, int32_t(w), ViewportHeight()});
    } catch (...) {
      fInRecalc = false;
      throw;
    }
    fInRecalc = false;
  }
  DocOffsetsChanged();
  // The range of the bars: the content less the view.
  const int contentW = std::max(0, Round(double(FDoc->DocumentWidth) * FContentScale) - 1);
  // The keyboard's height is added to the range, so the end of the document can be scrolled up
  // from behind it.
  const int contentH = ScaledDocumentHeight() + VirtualKeyboardOffset;
  // QScrollBar clamps its value to a new range and reports the change; the flag makes OnBarMoved
  // ignore that, so OffsetX and OffsetY are not overwritten.
  FSettingBars = true;
  horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
  verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
  FSettingBars = false;
}

void THtPanel::SetBars() {
  FSettingBars = true;
  horizontalScrollBar()->setValue(Round(OffsetX));
  verticalScrollBar()->setValue(Round(OffsetY));
  FSettingBars = false;
  DocOffsetsChanged();
}

void THtPanel::DocOffsetsChanged() {
  if (!FDoc || FDoc->Destroying) return;
  // The document's offsets have the opposite sign and are in its own pixels: OffsetY 300 at scale
  // 1.5 becomes -200. This must run after a change of an offset or of the scale, or positions
  // worked out from them are stale.
  FDoc->FDocOffsetX = -OffsetX / FContentScale;
  FDoc->FDocOffsetY = -OffsetY / FContentScale;
}

void THtPanel::OnBarMoved(bool Vertical, int Value) {
  if (FSettingBars) return;
  if (!ScrollLocked) {
    if (Vertical && ScrollingDirections.contains(THtScrollingDirection::hsdVertical))
      OffsetY = float(Value);
    if (!Vertical && ScrollingDirections.contains(THtScrollingDirection::hsdHorizontal))
      OffsetX = float(Value);
  }
  if (FDoc && !FDoc->Destroying) {
    DocOffsetsChanged();
    FDoc->RunImmediateEvent(u"scroll");
  }
  viewport()->update();
}

void THtPanel::scrollContentsBy(int, int) {
  // The document is drawn at the offsets; nothing is moved.
  viewport()->update();
}

void THtPanel::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // setFixedHeight below can bring another resizeEvent while this one is running; FInResize keeps
  // that one from laying out again, and it goes straight to UpdateContentBounds.
  if (FDoc && !FInResize) {
    FDoc->NeedRecalc = true;
    if (const QScreen* s = screen()) FDoc->DeviceWidth = s->geometry().width();
    FDoc->ClientWidth = viewport()->width();
    if (FAutoHeight) {
      FInResize = true;
      // Layout takes the width in document pixels: a viewport of 900 at scale 1.5 gives 600. The
      // height found is scaled back and rounded up, so a last partial pixel row is not cut off.
      FDoc->CalcSize(Round(double(viewport()->width()) / FContentScale), ViewportHeight());
      const int h = int(std::ceil(double(FDoc->DocumentHeight) * FContentScale));
      if (h != height()) setFixedHeight(h);
      FInResize = false;
    }
  }
  UpdateContentBounds();
}

void THtPanel::showEvent(QShowEvent* Event) {
  QAbstractScrollArea::showEvent(Event);
  // The panel's "loaded" moment: the first document is built.
  if (!FDoc) HTMLChanged();
}

// ---------------------------------------------------------------------------------
// Painting

void THtPanel::paintEvent(QPaintEvent*) {
  QElapsedTimer clock;
  clock.start();
  QPainter p(viewport());
  const int w = viewport()->width(), h = viewport()->height();
  if (!FDoc || FDoc->Destroying) {
    p.fillRect(0, 0, w, h, QColor::fromRgba(FBackground));
    return;
  }
  if (FScreenshotMode && FScreenshot) {
    p.drawImage(QRect(0, 0, w, h), *FScreenshot);
    return;
  }
  if (verticalScrollBar()->maximum() + h < ScaledDocumentHeight() + VirtualKeyboardOffset ||
      FDoc->NeedRecalc)
    UpdateContentBounds();
  // Offsets snapped to device pixels.
  const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  // At a device ratio of 1.5 an offset of 10.5 is 15.75 device pixels, becomes 16 and goes back as
  // 10.667. The fields themselves are changed, so later scrolls start from the snapped place.
  OffsetX = float(RoundHalfEven(double(OffsetX) * dpr) / dpr);
  OffsetY = float(RoundHalfEven(double(OffsetY) * dpr) / dpr);
  THtCanvas& surface = FDoc->Surface();
  // The scene gets the distance moved since the last paint, such as 30 for a move from 100 to 130.
  // It has a meaning only between two paints at one scale, so after a zoom it is zero.
  if (surface.ScaleFactor() == FLastPaintScale) {
    FDoc->Scene.ScrollX = OffsetX - FLastPaintX;
    FDoc->Scene.ScrollY = OffsetY - FLastPaintY;
  } else {
    FDoc->Scene.ScrollX = 0;
    FDoc->Scene.ScrollY = 0;
  }
  FLastPaintX = OffsetX;
  FLastPaintY = OffsetY;
  FLastPaintScale = surface.ScaleFactor();
  const TRect vp{0, 0, w, h};
  p.save();
  // The destructor puts the scene and the painter back even when an exception ends the paint. The
  // object is declared after the painter and so goes first, while restore can still be called.
  struct TRestore {
    QPainter& P;
    THtDocument& D;
    int32_t Height;
    ~TRestore() {
      D.Scene.ViewPort.Bottom = Height + D.Scene.ViewPort.Top;
      D.Scene.ScrollX = 0;
      D.Scene.ScrollY = 0;
      P.restore();
    }
  } restore{p, *FDoc, ViewportHeight()};
  p.setClipRect(0, 0, w, h);
  surface.SetScaleFactor(FContentScale);
  FDoc->Opacity = PaintOpacity();
  try {
    DrawDocument(p, vp, OffsetX, OffsetY);
  } catch (...) {
    // A failed paint leaves the view as it is; the next one tries again.
  }
  LastPaintTime = clock.elapsed();
}

void THtPanel::DrawDocument(QPainter& P, const TRect& ViewPort, float AOffsetX, float AOffsetY) {
  FDoc->Draw(&P, ViewPort, ViewPort, -AOffsetX / FContentScale, -AOffsetY / FContentScale, 0);
}

// ---------------------------------------------------------------------------------
// Scrolling

void THtPanel::Scroll(float DX, float DY, bool) {
  if (!FDoc) return;
  const float usableH = float(viewport()->height() - VirtualKeyboardOffset);
  const float clientW = float(viewport()->width());
  const float docH = float(ScaledDocumentHeight());
  const float docW = float(ScaledDocumentWidth());
  if (usableH >= docH) DY = 0;
  if (clientW >= float(FDoc->DocumentWidth) * FContentScale) DX = 0;
  if (DX == 0 && DY == 0) return;
  float x = OffsetX + DX, y = OffsetY + DY;
  // The far end is applied first and zero last, so a document smaller than the view ends at 0 and
  // not at a negative offset. With 500 usable pixels, a height of 1200 and an offset of 600, a DY
  // of 300 asks for 900 and gets 700.
  if (clientW > docW - x) x = docW - clientW;
  if (usableH > docH - y) y = docH - usableH;
  x = std::max(0.0f, x);
  y = std::max(0.0f, y);
  OffsetX = x;
  OffsetY = y;
  FSettingBars = true;
  horizontalScrollBar()->setValue(Round(x));
  verticalScrollBar()->setValue(Round(y));
  FSettingBars = false;
  if (!FDoc->Destroying) {
    DocOffsetsChanged();
    FDoc->RunImmediateEvent(u"scroll");
  }
  viewport()->update();
}

void THtPanel::PageDown() {
  Scroll(0, float(Round(viewport()->height())));
}
void THtPanel::PageUp() {
  Scroll(0, -float(Round(viewport()->height())));
}

namespace {

// The border box of E in document pixels.
TRectF DocumentBox(const TElement& E) {
  const TRectF b = E.BorderRect();
  const float x = E.GetRealLeft(), y = E.GetRealTop();
  return TRectF{b.Left + x, b.Top + y, b.Right + x, b.Bottom + y};
}

}  // namespace

void THtPanel::ScrollIntoView(TElement* E) {
  if (!FDoc || !E) return;
  const TRectF r = DocumentBox(*E);
  // DocOffsetY is the negated offset, so adding it to a document position gives the position in
  // the view. An element at 100 with an offset of -300 lies 200 above the view and scrolls it up
  // by 200 at scale 1.
  const float dy = float(FDoc->DocOffsetY());
  const float h = float(viewport()->height()) / FContentScale;
  // The top is tested first, so an element cut off at both ends is shown from its top. One that is
  // wholly visible causes no scroll.
  if (r.Top + dy < 0)
    Scroll(0, float(Round((r.Top + dy) * FContentScale)));
  else if (h < dy + r.Bottom)
    Scroll(0, float(Round((r.Bottom + dy - h) * FContentScale)));
}

void THtPanel::ScrollIntoTop(TElement* E) {
  if (!FDoc || !E) return;
  Scroll(0, float(Round((DocumentBox(*E).Top + float(FDoc->DocOffsetY())) * FContentScale)));
}

void THtPanel::ScrollRectIntoView(const TRect& R) {
  if (!FDoc) return;
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  const float usableH = float(viewport()->height() - VirtualKeyboardOffset);
  const float clientW = float(viewport()->width());
  const float dy = float(FDoc->DocOffsetY()), dx = float(FDoc->DocOffsetX());
  // Tests are made in document pixels, the scroll in control pixels. With Bottom 900, dy -100, s 2
  // and 600 usable pixels, 800 exceeds 300 and the view moves by 1600 - 600 = 1000.
  if (float(R.Top) + dy < 0)
    Scroll(0, float(Round((float(R.Top) + dy) * s)));
  else if (dy + float(R.Bottom) > usableH / s)
    Scroll(0, float(Round((dy + float(R.Bottom)) * s - usableH)));
  if (float(R.Left) + dx < 0)
    ScrollX(float(Round((float(R.Left) + dx) * s)));
  else if (dx + float(R.Right) > clientW / s)
    Scroll(float(Round((dx + float(R.Right)) * s - clientW)), 0);
}

void THtPanel::ScrollSelectionIntoView() {
  if (!FDoc || FDoc->Selection.Empty()) return;
  TElement* first = FDoc->Selection.RealStartElement();
  TElement* last = FDoc->Selection.RealEndElement();
  if (!first || !last) return;
  const auto corner = [](TElement* E, int32_t Pos, bool End) {
    if (E->IsText()) {
      TPointF p = E->CharPoint(Pos, false);
      return p;
    }
    const TRectF b = DocumentBox(*E);
    return End ? TPointF{b.Right, b.Bottom} : TPointF{b.Left, b.Top};
  };
  TPointF tl = corner(first, FDoc->Selection.RealStartPos(), false);
  TPointF br = corner(last, FDoc->Selection.RealEndPos(), true);
  if (auto* t = dynamic_cast<TTextElement*>(last)) br.Y += std::ceil(t->LineHeight());
  // On a selection over several lines the end may lie left of the start; the rectangle then
  // becomes one pixel wide at the start, so it stays valid.
  if (tl.X > br.X) br.X = tl.X + 1;
  ScrollRectIntoView(TRect{Round(tl.X), Round(tl.Y), Round(br.X), Round(br.Y)});
}

namespace {

// The document rectangle of the run of text element T that holds character Pos.
bool CharBlockRect(const TTextElement& T, int32_t Pos, TRectF& R) {
  const THtLineBlock* b = T.CharBlock(Pos);
  if (!b) return false;
  R = b->R();
  const float x = T.GetRealLeft(), y = T.GetRealTop();
  R = TRectF{R.Left + x, R.Top + y, R.Right + x, R.Bottom + y};
  return true;
}

}  // namespace

void THtPanel::ScrollSelectionIntoCenter() {
  if (!FDoc || FDoc->Selection.Empty()) return;
  TElement* first = FDoc->Selection.RealStartElement();
  TElement* last = FDoc->Selection.RealEndElement();
  if (!first || !last) return;
  TRectF r;
  float top = first->PageY();
  if (auto* t = dynamic_cast<TTextElement*>(first);
      t && CharBlockRect(*t, FDoc->Selection.RealStartPos(), r))
    top = r.Top;
  float from = top, to = last->PageY();
  if (auto* t = dynamic_cast<TTextElement*>(last)) {
    // An end character without a block shrinks the span to its top. Taking the minimum and maximum
    // afterwards keeps from above to when the end lies higher than the start.
    to = CharBlockRect(*t, FDoc->Selection.RealEndPos(), r) ? r.Bottom : top;
    from = std::min(top, to);
    to = std::max(top, to);
  }
  const float s = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  const float middle = (from + to) / 2;
  // Scroll takes a distance, so the current offset comes off the wanted one. A span from 1000 to
  // 1100 at scale 1 in a view of 600 wants 1050 - 300 = 750; from 200 that is a scroll of 550.
  Scroll(0, float(Round(double(middle) * s - double(viewport()->height()) / 2)) - OffsetY);
}

// ---------------------------------------------------------------------------------
// Smooth scrolling

void THtPanel::SetTargetPosition(float TargetX, float TargetY) {
  if (!FDoc) return;
  const auto axis = [this](float Target, float Limit, float Offset, float& TargetField,
                           float& Initial) {
    Target = std::max(0.0f, std::min(Target, Limit));
    // Equal start and target mark an axis as idle for DoPaintTimer.
    if (Target == Offset) {
      TargetField = Offset;
      Initial = Offset;
      return;
    }
    // Repeating the target under way must not restart the easing, or repeated calls would hold the
    // view back.
    if (FInSmoothScroll && TargetField == Target) return;
    Initial = Offset;
    // The counters are reset before StartSmoothScroll raises the flag, since from then on
    // AnimationTick may add time from another thread.
    FScrollTimeCounter = 0;
    FLastScrollCounter = 0;
    TargetField = Target;
    if (!FInSmoothScroll) StartSmoothScroll();
    if (!FSubscribedtoAnimation) {
      FClock = &AnimationClock();
      FClock->Subscribe(TAnimationProc::Of<THtPanel, &THtPanel::AnimationTick>(this));
      FSubscribedtoAnimation = true;
    }
  };
  axis(TargetY, float(ScaledDocumentHeight() - viewport()->height()), OffsetY, FTargetYOffset,
       FInitialYOffset);
  axis(TargetX, float(ScaledDocumentWidth() - viewport()->width()), OffsetX, FTargetXOffset,
       FInitialXOffset);
  if (FTargetYOffset == FInitialYOffset && FTargetXOffset == FInitialXOffset) StopSmoothScroll();
}

void THtPanel::EnsurePaintTimer() {
  if (FPaintTimer) return;
  FPaintTimer = new QTimer(this);
  connect(FPaintTimer, &QTimer::timeout, this, [this] { DoPaintTimer(); });
}

void THtPanel::StartSmoothScroll() {
  EnsurePaintTimer();
  FPaintTimer->setInterval(5);
  FPaintTimer->start();
  FInSmoothScroll = true;
}

void THtPanel::StopSmoothScroll() {
  // With the flag down AnimationTick drops its time. The timer lives on at 200 ms while images are
  // pending, because DoPaintTimer is what turns NeedRepaint into an update.
  FInSmoothScroll = false;
  if (!FPaintTimer) return;
  if (FDoc && (!FDoc->AllImagesLoaded() || FDoc->LazyImageLoading))
    FPaintTimer->setInterval(200);
  else
    FPaintTimer->stop();
}

void THtPanel::AnimationTick(int32_t StepTime) {
  if (!FInSmoothScroll) return;
  // The time is added before FScrollPaint is raised, so the GUI thread that sees the flag sees the
  // time as well.
  FScrollTimeCounter += StepTime;
  FScrollPaint = true;
}

void THtPanel::DoPaintTimer() {
  if (!FDoc) {
    if (FPaintTimer) FPaintTimer->stop();
    return;
  }
  if (FInSmoothScroll && FScrollPaint) {
    // Cleared before the counter is read: a tick that comes in between is counted now or raises
    // the flag again for the next timeout, so none is lost.
    FScrollPaint = false;
    const int32_t counter = FScrollTimeCounter;
    // The counter can run past the duration, so 213 is taken as 200 and the curve ends on its
    // target.
    const float t = float(std::min(counter, kSmoothScrollTime));
    if (counter - FLastScrollCounter >= kVerticalStepSpacing && FTargetYOffset != FInitialYOffset) {
      float y = EasingValue(t, FInitialYOffset, FTargetYOffset - FInitialYOffset,
                            float(kSmoothScrollTime), TCSSTiming::tmEaseOut);
      if (std::fabs(y - FTargetYOffset) < 1) {
        y = FTargetYOffset;
        StopSmoothScroll();
        if (FSubscribedtoAnimation && !FInSmoothZoom) UnsubscribeClock();
      }
      FLastScrollCounter = counter;
      Scroll(0, y - OffsetY);
    }
    if (FTargetXOffset != FInitialXOffset) {
      float x = EasingValue(t, FInitialXOffset, FTargetXOffset - FInitialXOffset,
                            float(kSmoothScrollTime), TCSSTiming::tmEaseOut);
      if (std::fabs(x - FTargetXOffset) < 1) {
        x = FTargetXOffset;
        StopSmoothScroll();
        if (FSubscribedtoAnimation && !FInSmoothZoom) UnsubscribeClock();
      }
      Scroll(x - OffsetX, 0);
    }
    return;
  }
  if (FDoc->NeedRepaint) viewport()->update();
  if (FDoc->AllImagesLoaded() && !FDoc->LazyImageLoading && !FInSmoothScroll) FPaintTimer->stop();
}

// ---------------------------------------------------------------------------------
// Zoom

void THtPanel::SetContentScale(float Value) {
  ZoomTo(Value);
}

void THtPanel::ZoomTo(float Value, QPointF) {
  const float a = std::min(std::max(Value, ScaleMin), ScaleMax);
  if (!FDoc) {
    FContentScale = a;
    return;
  }
  const float b = FDoc->Surface().ScaleFactor() > 0 ? FDoc->Surface().ScaleFactor() : 1.0f;
  if (a == b) return;
  // The offsets are scaled by the same ratio as the document, so the point at the view's top left
  // stays there: 300 at scale 1 becomes 450 at 1.5.
  OffsetX = std::max(0.0f, float(Round(double(OffsetX) * a / b)));
  OffsetY = std::max(0.0f, float(Round(double(OffsetY) * a / b)));
  FContentScale = a;
  FDoc->Surface().SetScaleFactor(a);
  // The ranges must be renewed before SetBars, because a scroll bar cuts a value down to its
  // current range.
  UpdateContentBounds();
  SetBars();
  if (FAutoHeight) {
    FDoc->CalcSize(Round(double(viewport()->width()) / FContentScale), ViewportHeight());
    setFixedHeight(int(std::ceil(double(FDoc->DocumentHeight) * FContentScale)));
  }
  viewport()->update();
}

}  // namespace ht
